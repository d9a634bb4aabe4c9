#include "lua/boundary.h"

#include <exception>
#include <stdexcept>
#include <string_view>

#include "lua/error.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "lua/type_error.h"

namespace lua::detail {

// The message and traceback of a nested Lua error on its way out through a bound function; the
// message handler takes the traceback from here when it sees the same error value.
extern const char kNestedErrorKey;
const char kNestedErrorKey = 0;

namespace {

constexpr int kRaise = -1;         // the error value as it is
constexpr int kRaiseWhere = -2;    // the message, after the position of the calling Lua code
constexpr int kArgErrorBase = -3;  // code for a bad argument n: kArgErrorBase - n

struct Outgoing {
  explicit Outgoing(std::string_view text, std::string_view trace = {}, bool isNested = false,
                    const Ref* raised = nullptr)
      : message(text), traceback(trace), nested(isNested), value(raised) {}
  std::string_view message;
  std::string_view traceback;
  bool nested;
  const Ref* value;  // the error value as Lua code raised it, when it is not text
};

int PushOutgoing(lua_State* L) {
  const auto* out = static_cast<const Outgoing*>(lua_touserdata(L, 1));
  if (out->value != nullptr) {
    out->value->Push(L);
  } else {
    lua_pushlstring(L, out->message.data(), out->message.size());
  }
  if (out->nested) {
    lua_createtable(L, 2, 0);
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushlstring(L, out->traceback.data(), out->traceback.size());
    lua_rawseti(L, -2, 2);
    // The bound function that raises it; only an error raised right there is this one.
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "f", &ar)) lua_rawseti(L, -2, 3);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kNestedErrorKey);
  }
  return 1;
}

// Pushes the error value from inside a catch block. Pushing may fail for lack of memory, so it runs
// protected: a memory error jumps only within Lua's own frames and leaves its message instead.
void PushProtected(lua_State* L, const Outgoing& out) noexcept {
  if (!lua_checkstack(L, 4)) lua_settop(L, 0);
  lua_pushcfunction(L, &PushOutgoing);
  lua_pushlightuserdata(L, const_cast<Outgoing*>(&out));
  lua_pcall(L, 1, 1, 0);
}

}  // namespace

int Run(lua_State* L, int (*body)(lua_State*, void*), void* data) noexcept {
  try {
    return body(L, data);
  } catch (const ArgError& e) {
    if (e.Arg() <= 0) {
      PushProtected(L, Outgoing(e.what()));
      return kRaiseWhere;
    }
    PushProtected(L, Outgoing(e.Detail()));
    return kArgErrorBase - e.Arg();
  } catch (const Error& e) {
    // A value of another environment (or of one that closed) can only go on as its description.
    const Ref* value = e.Value();
    if (value != nullptr && (value->State() == nullptr || value->Data() != Data(L))) value = nullptr;
    PushProtected(L, Outgoing(e.Message(), e.Traceback(), !e.Traceback().empty(), value));
    return kRaise;
  } catch (const std::exception& e) {
    PushProtected(L, Outgoing(e.what()));
    return kRaiseWhere;
  } catch (...) {
    PushProtected(L, Outgoing("unknown C++ exception"));
    return kRaiseWhere;
  }
}

namespace {
// The job comes through the environment's data rather than as an argument, which saves pushing and
// popping one on every protected push.
int PushJobBody(lua_State* L) {
  StateData* data = Data(L);
  PushJob* job = data != nullptr ? data->pushJob : static_cast<PushJob*>(lua_touserdata(L, 1));
  if (data == nullptr) lua_settop(L, 0);
  // Nothing of this frame needs a destructor, so a memory error may jump over it.
  try {
    return job->push(L, job->data);
  } catch (...) {
    job->failure = std::current_exception();
  }
  lua_settop(L, 0);
  return 0;
}
}  // namespace

int RunPushJob(lua_State* L, PushJob& job) {
  if (!lua_checkstack(L, 2)) throw std::runtime_error("Lua stack overflow");
  StateData* data = Data(L);
  const int top = lua_gettop(L);
  lua_pushcfunction(L, &PushJobBody);
  int status = LUA_OK;
  if (data != nullptr) {
    PushJob* outer = data->pushJob;  // a push may run inside another's
    data->pushJob = &job;
    status = lua_pcall(L, 0, LUA_MULTRET, 0);
    data->pushJob = outer;
  } else {
    lua_pushlightuserdata(L, &job);
    status = lua_pcall(L, 1, LUA_MULTRET, 0);
  }
  if (status != LUA_OK) ThrowCallError(L, status);
  if (job.failure) std::rethrow_exception(job.failure);
  return lua_gettop(L) - top;
}

int Raise(lua_State* L, int code) {
  if (code <= kArgErrorBase - 1) return luaL_argerror(L, kArgErrorBase - code, lua_tostring(L, -1));
  if (code == kRaiseWhere && lua_type(L, -1) == LUA_TSTRING) {
    // As luaL_error does: "file:line: message" of the Lua code that called the bound function.
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

}  // namespace lua::detail
