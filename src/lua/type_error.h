// The errors of converting Lua values: a value of the wrong kind, a bad argument, a destroyed object.
#pragma once

#include <lua.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lua {

// A Lua value is not what the host expected ("number expected, got string"); the invalid cast.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A TypeError of argument `Arg()` of a bound function. Lua sees
// "bad argument #2 to 'WriteAllBytes' (string expected, got nil)".
class ArgError : public TypeError {
 public:
  ArgError(int arg, const std::string& detail);
  int Arg() const { return arg_; }
  const std::string& Detail() const { return detail_; }

 private:
  int arg_;
  std::string detail_;
};

// A member of an engine object was used after the object was destroyed.
class DestroyedError : public std::runtime_error {
 public:
  explicit DestroyedError(std::string_view typeName);
};

// The name of the value at `idx` for messages: the exported type name of userdata, else the Lua type
// ("no value" past the top of the stack).
std::string TypeNameAt(lua_State* L, int idx);

// "<expected> expected, got <type of the value at idx>".
std::string Expected(lua_State* L, int idx, std::string_view expected);

}  // namespace lua
