// lua::WriteDefinitions: the exported classes as a definition file for the language server of Lua
// editors (---@class, ---@field, ---@param, ---@return), so that an editor completes and checks calls
// into Host.
#pragma once

#include <ostream>

#include "lua/exports.h"

namespace lua {

// Writes a definition file of everything that InstallHost makes of `exports`: a class for every
// exported class, with its bases, its properties and fields, its constructors as overloads of the class,
// and a function stub for every static and method, named and typed as the registry describes them.
// The file is Lua (a language server reads it as a library, never runs it) and starts with ---@meta.
void WriteDefinitions(std::ostream& out, const Exports& exports);

}  // namespace lua
