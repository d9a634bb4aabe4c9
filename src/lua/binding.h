// Everything a subsystem needs to bind its types to Lua (its *_lua.cpp includes this).
#pragma once

#include "lua/boundary.h"
#include "lua/class.h"
#include "lua/convert.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "lua/protected_call.h"
#include "lua/ref.h"
#include "lua/stack_guard.h"
#include "lua/state.h"
#include "lua/table.h"
#include "lua/type_error.h"
