// Conversions of C++ values to Lua and back, and the messages for values of the wrong kind.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/binding.h"

namespace {

// Tests conversion in both directions by calling small C++ functions from Lua and comparing the
// text of what comes back. The fixture registers these functions under Host.Echo and defines a Lua
// function show, which turns a result into one line of text. Show runs an expression through it
// and returns either that text or the error message, so good and bad input are tested the same
// way. RoundTrip and the last test skip Lua code and use lua::Convert on the stack directly. The
// tests share one Lua stack per fixture and rely on each helper leaving it as it was found.
enum class Flags : std::int32_t { None = 0, Zip = 2 };

class ConvertTest : public ::testing::Test {
 protected:
  ConvertTest() {
    // The registry is gone when the constructor returns, while the tests call its functions later,
    // so what InstallHost puts into the state has to work without it.
    lua::Exports exports;
    // The parameter type of each lambda selects the conversion under test. Where the argument is
    // simply returned, one call covers both reading it from Lua and pushing it back.
    exports.StaticClass("Echo")
        .Static("Int", [](int v) { return v; })
        .Static("U8", [](std::uint8_t v) { return v; })
        .Static("I64", [](std::int64_t v) { return v; })
        .Static("U64", [](std::uint64_t v) { return v; })
        .Static("Float", [](float v) { return v; })
        .Static("Double", [](double v) { return v; })
        .Static("Bool", [](bool v) { return v; })
        .Static("Str", [](const std::string& v) { return v; })
        .Static("View", [](std::string_view v) { return std::string(v); })
        .Static("CStr", [](const char* v) { return std::string(v); })
        .Static("Bytes", [](const engine::Bytes& v) { return v; })
        .Static("Vec", [](std::vector<int> v) { return v; })
        .Static("VecVec", [](std::vector<std::vector<int>> v) { return v; })
        .Static("Map", [](std::map<std::string, int> v) { return v; })
        .Static("Hash", [](std::unordered_map<int, std::string> v) { return v; })
        .Static("Opt", [](std::optional<int> v) { return v; })
        .Static("Enum", [](Flags v) { return v; })
        .Static("Any", [](lua::Ref v) { return v; })
        .Static(
            "Pair",
            [](int a, const std::optional<std::string>& b) { return std::to_string(a) + b.value_or("-"); })
        .Static("Span",
                [](std::span<const int> v) {
                  // The answer is count and sum, so {1, 2, 3} gives "3:6" and an empty table
                  // "0:0".
                  int sum = 0;
                  for (int x : v) sum += x;
                  return std::to_string(v.size()) + ":" + std::to_string(sum);
                })
        .Static("ByteSpan", [](std::span<const std::uint8_t> v) { return std::string(v.begin(), v.end()); })
        // Bytes are a view of the Lua string, not a copy.
        .Static("ByteView",
                [](lua_State* L, std::span<const char> v) { return v.data() == lua_tostring(L, 1); })
        .Static("Evens",
                [] {
                  // Static, because the returned span only points at the array and is read after
                  // the lambda has returned.
                  static const int evens[] = {2, 4};
                  return std::span<const int>(evens);
                })
        .Static("Optionals", [](const std::vector<std::optional<int>>& v) { return v.size(); });
    lua::InstallHost(state_, exports);
    // Keys are sorted by their text because pairs has no fixed order; without that, {a=1,b=2}
    // could come out either way round. As text, a key 10 would sort before 2. Strings are quoted,
    // which tells "5" from the number 5, and nested tables are shown by recursion, so a table that
    // contains itself would never finish.
    lua::DoString(
        state_,
        "function show(v)\n"
        "  if type(v) ~= 'table' then return type(v) == 'string' and ('%q'):format(v) or tostring(v) end\n"
        "  local keys = {} for k in pairs(v) do keys[#keys + 1] = k end\n"
        "  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)\n"
        "  local parts = {}\n"
        "  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. show(v[k]) end\n"
        "  return '{' .. table.concat(parts, ',') .. '}'\n"
        "end");
  }

  // show(<expression>) or the message of the error it raised.
  std::string Show(const std::string& expression) {
    try {
      lua::DoString(state_, "return show(" + expression + ")", "=test", 1);
    } catch (const lua::Error& e) {
      // Nothing is popped on this path: a failed DoString must leave no value behind, which the
      // stack checks at the end of two tests confirm.
      return e.Message();
    }
    // The text is copied before the pop, since Lua guarantees the pointer only while the value is
    // on the stack. Reading it as a C string loses nothing at zero bytes, because %q writes them
    // as \0.
    std::string result = lua_tostring(state_, -1);
    lua_pop(state_, 1);
    return result;
  }

  // Pushes the value, asks Is about it and reads it back with Check. T has to own its data, as the
  // Lua value is popped before the result is returned.
  template <class T>
  T RoundTrip(const T& value) {
    lua::Convert<T>::Push(state_, value);
    EXPECT_TRUE(lua::Convert<T>::Is(state_, -1));
    T back = lua::Convert<T>::Check(state_, -1);
    lua_pop(state_, 1);
    return back;
  }

  // GoogleTest builds a new fixture for each test, so globals and stack contents do not carry over
  // from one to the next.
  lua::State state_;
};

TEST_F(ConvertTest, ValuesAcceptedFromLua) {
  struct Case {
    const char* expression;
    // The output of show, so a Lua string appears here with its quotes.
    const char* shown;
  };
  // Results holding the byte 255 are compared inside Lua and shown as true, which keeps raw bytes
  // out of the expected text. Double(7) gives 7.0 because the value returns as a Lua float.
  const Case cases[] = {
      {"Host.Echo.Int(3)", "3"},
      {"Host.Echo.Int(3.0)", "3"},  // a float with an integral value
      {"Host.Echo.Int(-2147483648)", "-2147483648"},
      {"Host.Echo.U8(255)", "255"},
      {"Host.Echo.I64(math.maxinteger)", "9223372036854775807"},
      {"Host.Echo.U64(2^63)", "9.2233720368548e+18"},  // beyond the integers Lua has only floats
      {"Host.Echo.Float(0.5)", "0.5"},
      {"Host.Echo.Double(7)", "7.0"},
      {"Host.Echo.Bool(false)", "false"},
      {"Host.Echo.Str('a\\0b')", "\"a\\0b\""},
      {"Host.Echo.View('view')", "\"view\""},
      {"Host.Echo.CStr('c')", "\"c\""},
      {"Host.Echo.Bytes('\\0\\255') == '\\0\\255'", "true"},
      {"Host.Echo.Vec({1, 2, 3})", "{1=1,2=2,3=3}"},
      {"Host.Echo.Vec({})", "{}"},
      {"Host.Echo.VecVec({{1}, {2, 3}})", "{1={1=1},2={1=2,2=3}}"},
      {"Host.Echo.Map({a = 1, b = 2})", "{a=1,b=2}"},
      {"Host.Echo.Hash({[5] = 'five'})", "{5=\"five\"}"},
      {"Host.Echo.Opt(nil)", "nil"},
      {"Host.Echo.Opt()", "nil"},
      {"Host.Echo.Opt(4)", "4"},
      {"Host.Echo.Enum(2)", "2"},
      {"Host.Echo.Any({x = 1})", "{x=1}"},
      {"Host.Echo.Any(nil)", "nil"},
      {"Host.Echo.Pair(1)", "\"1-\""},
      {"Host.Echo.Pair(1, 'x')", "\"1x\""},
      {"Host.Echo.Span({1, 2, 3})", "\"3:6\""},
      {"Host.Echo.Span({})", "\"0:0\""},
      {"Host.Echo.ByteSpan('a\\0\\255') == 'a\\0\\255'", "true"},
      {"Host.Echo.ByteView('abc')", "true"},
      {"Host.Echo.Evens()", "{1=2,2=4}"},
      {"Host.Echo.Optionals({1, nil, 3})", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.expression), c.shown) << c.expression;
}

// Each message gives the argument's position, the function and the reason. Containers put the
// place in front, once per level: the 'x' in {{1}, {2, 'x'}} is element 2 of element 2.
TEST_F(ConvertTest, BadArgumentsSayWhatWasExpected) {
  struct Case {
    const char* expression;
    const char* message;
  };
  // The kind of failure depends on the value: 2^31 is integral but one above the int32 maximum, so
  // it is out of range, while 1.5 and infinity have no integer form at all. Numbers and strings
  // are not turned into each other, so Int('3') and Str(5) both fail.
  const Case cases[] = {
      {"Host.Echo.Int(1.5)", "bad argument #1 to 'Int' (number has no integer representation (got 1.5))"},
      {"Host.Echo.Int('3')", "bad argument #1 to 'Int' (number expected, got string)"},
      {"Host.Echo.Int(2^31)", "bad argument #1 to 'Int' (number 2147483648 is out of range for int32)"},
      {"Host.Echo.Int(1/0)", "bad argument #1 to 'Int' (number has no integer representation (got inf))"},
      {"Host.Echo.U8(256)", "bad argument #1 to 'U8' (number 256 is out of range for uint8)"},
      {"Host.Echo.U8(-1)", "bad argument #1 to 'U8' (number -1 is out of range for uint8)"},
      {"Host.Echo.U64(-1)", "bad argument #1 to 'U64' (number -1 is out of range for uint64)"},
      {"Host.Echo.I64(2^63)",
       "bad argument #1 to 'I64' (number 9.223372036854776e+18 is out of the integer range)"},
      {"Host.Echo.Float('x')", "bad argument #1 to 'Float' (number expected, got string)"},
      {"Host.Echo.Bool(nil)", "bad argument #1 to 'Bool' (boolean expected, got nil)"},
      {"Host.Echo.Bool(0)", "bad argument #1 to 'Bool' (boolean expected, got number)"},
      {"Host.Echo.Str(5)", "bad argument #1 to 'Str' (string expected, got number)"},
      {"Host.Echo.Bytes({})", "bad argument #1 to 'Bytes' (string expected, got table)"},
      {"Host.Echo.Vec(5)", "bad argument #1 to 'Vec' (sequence expected, got number)"},
      {"Host.Echo.Vec({1, 'x'})", "bad argument #1 to 'Vec' (element 2: number expected, got string)"},
      {"Host.Echo.VecVec({{1}, {2, 'x'}})",
       "bad argument #1 to 'VecVec' (element 2: element 2: number expected, got string)"},
      {"Host.Echo.Map({[1] = 2})", "bad argument #1 to 'Map' (key: string expected, got number)"},
      {"Host.Echo.Map({a = 'x'})", "bad argument #1 to 'Map' (value of 'a': number expected, got string)"},
      {"Host.Echo.Opt('x')", "bad argument #1 to 'Opt' (number expected, got string)"},
      {"Host.Echo.Pair(1, 2)", "bad argument #2 to 'Pair' (string expected, got number)"},
      {"Host.Echo.Pair()", "bad argument #1 to 'Pair' (number expected, got no value)"},
      {"Host.Echo.Span({1, 'x'})", "bad argument #1 to 'Span' (element 2: number expected, got string)"},
      {"Host.Echo.Span('12')", "bad argument #1 to 'Span' (sequence expected, got string)"},
      {"Host.Echo.ByteSpan({})", "bad argument #1 to 'ByteSpan' (string expected, got table)"},
  };
  // The prefix comes from the chunk name "=test" that Show passes and the single line of the
  // chunk.
  for (const Case& c : cases)
    EXPECT_EQ(Show(c.expression), std::string("test:1: ") + c.message) << c.expression;
  EXPECT_EQ(lua_gettop(state_), 0);
}

// A table's length is any border of it: holes may put one far beyond what the table holds.
TEST_F(ConvertTest, ListsAreSizedByWhatTheTableHolds) {
  // Written as a constructor, the keys all go to the hash part, where the length search doubles its way
  // up: #sparse is 2^40.
  std::string sparse = "sparse = {";
  // Keys 2^0 to 2^40 make 41 entries. The shift needs 64 bits, as 1 << 40 does not fit a 32-bit
  // int.
  for (int i = 0; i <= 40; ++i)
    sparse.append("[").append(std::to_string(std::int64_t{1} << i)).append("] = 1, ");
  lua::DoString(state_, sparse + "}", "=test");
  // An assertion, because the cases below mean something only if Lua really reports this length.
  ASSERT_EQ(Show("#sparse == 2^40"), "true");
  // Keys 1 and 2 exist and 3 does not, so reading stops there. Reserving room by the length would
  // ask for 2^40 ints first.
  EXPECT_EQ(Show("Host.Echo.Vec(sparse)"),
            "test:1: bad argument #1 to 'Vec' (element 3: number expected, got nil)");
  EXPECT_EQ(Show("Host.Echo.Span(sparse)"),
            "test:1: bad argument #1 to 'Span' (element 3: number expected, got nil)");
  // Optional elements accept nil, so no element would ever stop the loop. The list has to be
  // refused by comparing its length with the 41 values it holds.
  EXPECT_EQ(Show("Host.Echo.Optionals(sparse)"),
            "test:1: bad argument #1 to 'Optionals' (sequence expected, got a table with holes (length "
            "1099511627776, 41 values))");
  EXPECT_EQ(
      Show("Host.Echo.Optionals((function() local t = {} for i = 1, 5000 do t[i] = i end return t end)())"),
      "5000");
  EXPECT_EQ(lua_gettop(state_), 0);
}

TEST_F(ConvertTest, RoundTripsThroughLua) {
  // This is 2^64 - 2048, the largest double below 2^64. It is above the int64 range, so it has to
  // travel as a float.
  EXPECT_EQ(RoundTrip(std::numeric_limits<std::uint64_t>::max() - 2047),
            std::numeric_limits<std::uint64_t>::max() - 2047);  // exact as a float
  EXPECT_EQ(RoundTrip(std::numeric_limits<std::int64_t>::min()), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(RoundTrip<std::uint16_t>(65535), 65535);
  EXPECT_EQ(RoundTrip(0.25f), 0.25f);
  EXPECT_EQ(RoundTrip(engine::Bytes{0, 1, 255, 0}), (engine::Bytes{0, 1, 255, 0}));
  // The explicit length of 9 keeps the zero byte and what follows; without it the string would end
  // after "with".
  EXPECT_EQ(RoundTrip(std::string("with\0zero", 9)), std::string("with\0zero", 9));
  EXPECT_EQ(RoundTrip(std::vector<std::string>{"a", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(RoundTrip(std::map<std::string, std::vector<int>>{{"k", {1, 2}}}),
            (std::map<std::string, std::vector<int>>{{"k", {1, 2}}}));
  EXPECT_EQ(RoundTrip(std::optional<double>()), std::nullopt);
  EXPECT_EQ(RoundTrip(Flags::Zip), Flags::Zip);
  lua::Convert<const char*>::Push(state_, nullptr);
  EXPECT_TRUE(lua_isnil(state_, -1));
  lua_pop(state_, 1);
}

TEST_F(ConvertTest, IsTellsWithoutThrowing) {
  lua_pushnumber(state_, 1.5);
  lua_pushstring(state_, "10");
  EXPECT_FALSE(lua::Convert<int>::Is(state_, 1));
  EXPECT_TRUE(lua::Convert<double>::Is(state_, 1));
  EXPECT_FALSE(lua::Convert<int>::Is(state_, 2));  // numeric strings are strings
  EXPECT_TRUE(lua::Convert<std::string>::Is(state_, 2));
  // Only two values are on the stack, so index 3 is past the top and counts as an absent argument.
  EXPECT_TRUE(lua::Convert<std::optional<int>>::Is(state_, 3));  // no value
  lua_settop(state_, 0);
}

}  // namespace
