/*
 * Range-checks Lua numbers for the integer conversions, and guards container conversions against
 * sparse tables and a full Lua stack; failures leave as C++ exceptions.
 */
#include "lua/convert.h"

#include <fmt/format.h>

namespace lua::detail {

std::string IntegerTypeName(bool isSigned, std::size_t size) {
  return fmt::format("{}int{}", isSigned ? "" : "u", size * 8);
}

lua_Integer CheckInteger(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TNUMBER) throw TypeError(Expected(L, idx, "number"));
  int isInteger = 0;
  lua_Integer value = lua_tointegerx(L, idx, &isInteger);
  // A float with an integral value, such as 3.0, converts; 1.5, infinities, NaN and 2^63 end up
  // here.
  if (!isInteger) {
    lua_Number number = lua_tonumber(L, idx);
    if (std::isfinite(number) && std::floor(number) == number) {
      throw TypeError(fmt::format("number {} is out of the integer range", number));
    }
    throw TypeError(fmt::format("number has no integer representation (got {})", number));
  }
  return value;
}

std::uint64_t CheckUnsigned64(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TNUMBER && !lua_isinteger(L, idx)) {
    // Floats are the only way Lua carries values from 2^63 up.
    lua_Number number = lua_tonumber(L, idx);
    // 2^64 is excluded because casting it would be undefined; smaller floats, fractions and NaN
    // fall through to CheckInteger.
    if (std::floor(number) == number && number >= 0x1p63 && number < 0x1p64) {
      return static_cast<std::uint64_t>(number);
    }
  }
  lua_Integer value = CheckInteger(L, idx);
  if (value < 0) ThrowOutOfRange(L, idx, false, sizeof(std::uint64_t));
  return static_cast<std::uint64_t>(value);
}

void ThrowOutOfRange(lua_State* L, int idx, bool isSigned, std::size_t size) {
  throw TypeError(fmt::format("number {} is out of range for {}", lua_tointeger(L, idx),
                              IntegerTypeName(isSigned, size)));
}

void CheckListHoles(lua_State* L, int idx, lua_Unsigned length) {
  if (length <= kListReserveLimit) return;
  EnsureStack(L, 3);
  lua_Unsigned values = 0;
  lua_pushnil(L);
  // The walk costs time per stored entry, not per unit of length. A relative idx would shift with
  // the pushes, so callers pass an absolute one.
  while (lua_next(L, idx) != 0) {
    ++values;
    lua_pop(L, 1);
  }
  // All keys count, not just list positions: length 5000 needs 2500 values.
  if (values < length / 2) {
    throw TypeError(
        fmt::format("sequence expected, got a table with holes (length {}, {} values)", length, values));
  }
}

void EnsureStack(lua_State* L, int n) {
  if (!lua_checkstack(L, n)) throw std::runtime_error("Lua stack overflow while converting a nested value");
}

}  // namespace lua::detail
