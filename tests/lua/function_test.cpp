// Typed Lua functions: calls, results, equality, and the host's std::function callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lua/binding.h"

namespace {

// Wraps Lua functions in typed lua::Function objects and std::function callbacks, and checks
// calls, errors, equality and ownership. Tests define functions in a Lua chunk, fetch them by
// global name through the fixture and call them from C++. Several tests also check that the Lua
// stack is empty afterwards, since a leftover slot would upset later code that uses the same
// state.
class FunctionTest : public ::testing::Test {
 protected:
  template <class Sig>
  lua::Function<Sig> Global(const char* name) {
    lua_getglobal(state_, name);
    // The typed function holds its own reference to the Lua function, so it stays valid after the
    // stack slot is popped.
    lua::Function<Sig> function = lua::Convert<lua::Function<Sig>>::Check(state_, -1);
    lua_pop(state_, 1);
    return function;
  }

  lua::State state_;
};

TEST_F(FunctionTest, ConvertsArgumentsAndResult) {
  lua::DoString(state_,
                "function join(a, b, flag) return a .. ':' .. b .. ':' .. tostring(flag) end\n"
                "function count(list) return #list end\n"
                "function none() end");
  // The extra parentheses keep the commas in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((Global<std::string(std::string, int, bool)>("join")("x", 3, true)), "x:3:true");
  EXPECT_EQ((Global<int(std::vector<int>)>("count")({1, 2, 3})), 3);
  // A function that returns nothing gives nullopt for an optional result; the same function asked
  // for a plain int throws below.
  EXPECT_EQ(Global<std::optional<int>()>("none")(), std::nullopt);
  try {
    Global<int()>("none")();
    FAIL();
  } catch (const lua::TypeError& e) {
    EXPECT_STREQ(e.what(), "result of a Lua function: number expected, got nil");
  }
  EXPECT_EQ(lua_gettop(state_), 0);
}

TEST_F(FunctionTest, ErrorsThrowLuaErrorAndLeaveTheStackClean) {
  // The leading = makes Lua use the rest of the chunk name as it stands, which gives the
  // "script:1:" prefix expected below.
  lua::DoString(state_, "function fail(x) error('bad ' .. x) end", "=script");
  auto fail = Global<void(std::string)>("fail");
  try {
    fail("input");
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_EQ(e.Message(), "script:1: bad input");
    EXPECT_NE(e.Traceback().find("in function 'fail'"), std::string::npos) << e.Traceback();
  }
  EXPECT_EQ(lua_gettop(state_), 0);
  // An empty typed function throws the same exception as an empty std::function.
  EXPECT_THROW(lua::Function<void()>()(), std::bad_function_call);
}

TEST_F(FunctionTest, EqualWhenTheyReferToTheSameLuaFunction) {
  lua::DoString(state_, "function a() end function b() end alias = a");
  auto a = Global<void(float)>("a");
  // A separate wrapper fetched under another name still equals the first, because equality looks
  // at the Lua function behind it.
  auto alias = Global<void(float)>("alias");
  auto b = Global<void(float)>("b");
  EXPECT_EQ(a, alias);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(lua::Function<void(float)>(), lua::Function<void(float)>());

  // The update list removes the first equal entry.
  std::vector<std::function<void(float)>> updates{a, b, alias};
  // std::function has no equality between two callbacks, so the search compares the wrapped Lua
  // functions with SameLuaFunction.
  auto first = std::find_if(updates.begin(), updates.end(), [&](const std::function<void(float)>& entry) {
    return lua::SameLuaFunction(entry, std::function<void(float)>(alias));
  });
  // The entries for a and alias both match, and the earlier one must be found. Erasing it leaves b
  // and then alias, which still counts as a.
  ASSERT_EQ(first, updates.begin());
  updates.erase(first);
  EXPECT_TRUE(lua::SameLuaFunction(updates[0], std::function<void(float)>(b)));
  EXPECT_TRUE(lua::SameLuaFunction(updates[1], std::function<void(float)>(a)));
  // A callback that wraps no Lua function never matches one that does.
  EXPECT_FALSE(lua::SameLuaFunction(std::function<void(float)>([](float) {}), updates[0]));
}

TEST_F(FunctionTest, CopiesShareOneReference) {
  lua::DoString(state_, "calls = 0 function tick(dt) calls = calls + dt end");
  std::function<void(double)> callback = Global<void(double)>("tick");
  std::function<void(double)> copy = callback;
  // With the global gone, only the C++ callbacks keep the function alive. Both still work, and the
  // calls add 1 and 2 to make 3.
  lua::DoString(state_, "tick = nil collectgarbage()");
  callback(1);
  copy(2);
  lua_getglobal(state_, "calls");
  EXPECT_EQ(lua_tonumber(state_, -1), 3);
  lua_pop(state_, 1);
}

TEST_F(FunctionTest, StdFunctionCrossesBothWays) {
  // nil gives an empty callback.
  lua_pushnil(state_);
  EXPECT_FALSE(lua::Convert<std::function<void()>>::Check(state_, -1));
  lua_pop(state_, 1);

  // A C++ callback becomes a Lua function, owned by Lua.
  int total = 0;
  // Captures total by reference, so Lua may call add only while this test body is running.
  std::function<int(int)> add = [&total](int x) { return total += x; };
  lua::Convert<std::function<int(int)>>::Push(state_, add);
  lua_setglobal(state_, "add");
  lua::DoString(state_, "add(2) add(3)");
  EXPECT_EQ(total, 5);
  lua::DoString(state_, "ok, message = pcall(add, 'x')");
  lua_getglobal(state_, "message");
  // pcall calls the function directly from C, so the message has no chunk name or line in front.
  EXPECT_STREQ(lua_tostring(state_, -1), "bad argument #1 to 'add' (number expected, got string)");
  lua_pop(state_, 1);

  // A callback that wraps a Lua function goes back as that very function.
  lua::DoString(state_, "function same() end");
  std::function<void()> wrapped = Global<void()>("same");
  lua::Convert<std::function<void()>>::Push(state_, wrapped);
  lua_getglobal(state_, "same");
  // rawequal shows that the original function came back and not a new wrapper around it.
  EXPECT_TRUE(lua_rawequal(state_, -1, -2));
  lua_pop(state_, 2);

  // Non-functions are refused; tables with __call are callable.
  lua_pushinteger(state_, 1);
  EXPECT_THROW(lua::Convert<std::function<void()>>::Check(state_, -1), lua::TypeError);
  lua_pop(state_, 1);
  lua::DoString(state_, "return setmetatable({}, {__call = function(self, x) return x * 2 end})", "=t", 1);
  // The call passes 4 after the table itself, which __call receives as self, and gets 8 back.
  EXPECT_EQ(lua::Convert<lua::Function<int(int)>>::Check(state_, -1)(4), 8);
  lua_pop(state_, 1);
}

TEST_F(FunctionTest, CalledFromInsideACoroutine) {
  // A bound function running in a coroutine calls back into Lua through the main thread.
  lua::Exports exports;
  // The callback doubles 20 to 40 and C++ adds 1, so 41 proves that the result travelled through
  // both sides.
  exports.StaticClass("Test").Static("Call", [](const lua::Function<int(int)>& f) { return f(20) + 1; });
  lua::InstallHost(state_, exports);
  lua::DoString(
      state_,
      "local co = coroutine.wrap(function() local v = Host.Test.Call(function(x) return x * 2 end)\n"
      "  coroutine.yield(v) end)\n"
      "result = co()");
  lua_getglobal(state_, "result");
  EXPECT_EQ(lua_tointeger(state_, -1), 41);
  lua_pop(state_, 1);
}

}  // namespace
