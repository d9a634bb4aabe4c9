// Errors crossing the Lua boundary in both directions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "lua/binding.h"
#include "support/lua_chunks.h"

namespace {

// Counts live instances, so a test can see that destructors of a failing bound function ran.
struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  Counted(const Counted&) { ++alive; }
  ~Counted() { --alive; }
};

class BoundaryTest : public ::testing::Test {
 protected:
  BoundaryTest() {
    Counted::alive = 0;
    lua::Exports exports;
    exports.StaticClass("Test")
        .Static("Throw",
                [](const std::string& message) {
                  Counted a;
                  std::string held(200, 'x');  // a heap allocation ASan would report if leaked
                  Counted b;
                  throw std::runtime_error(message);
                })
        .Static("ThrowUnknown", []() { throw 42; })
        .Static("CallBack",
                [](const lua::Function<void()>& callback) {
                  Counted a;
                  callback();
                })
        .Static("Twice", [](int value) { return value * 2; });
    lua::InstallHost(state_, exports);
  }

  std::string Eval(const std::string& code) {
    lua::DoString(state_, code, "=test", 1);
    std::string result = lua_tostring(state_, -1) ? lua_tostring(state_, -1) : "(nil)";
    lua_pop(state_, 1);
    return result;
  }

  lua::State state_;
};

TEST_F(BoundaryTest, LuaErrorReachesHostWithMessageAndTraceback) {
  const char* code =
      "local function inner() error('boom') end\n"
      "function outer() inner() end\n"
      "outer()\n";
  try {
    lua::DoString(state_, code, "=script");
    FAIL() << "no error";
  } catch (const lua::Error& e) {
    EXPECT_EQ(e.Message(), "script:1: boom");
    EXPECT_NE(e.Traceback().find("stack traceback:"), std::string::npos);
    EXPECT_NE(e.Traceback().find("in function 'outer'"), std::string::npos) << e.Traceback();
    EXPECT_NE(e.Traceback().find("script:1"), std::string::npos);
    EXPECT_EQ(std::string(e.what()), e.Message() + "\n" + e.Traceback());
  }
  EXPECT_EQ(lua_gettop(state_), 0);
}

TEST_F(BoundaryTest, NonStringErrorValuesAreDescribed) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"error({})", "(error object is a table value)"},
      {"error(setmetatable({}, {__tostring = function() return 'described' end}))", "described"},
      {"error(12)", "12"},
      {"error()", "(error object is a nil value)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test_support::ErrorOf(state_, c.code), c.message) << c.code;
    EXPECT_EQ(lua_gettop(state_), 0);
  }
}

TEST_F(BoundaryTest, SyntaxErrorsAndPrecompiledChunksAreRefused) {
  EXPECT_THROW(lua::DoString(state_, "this is not lua"), lua::Error);
  // A precompiled chunk: the loader accepts text only.
  lua::DoString(state_, "return string.dump(function() return 1 end)", "chunk", 1);
  std::string binary = lua_tostring(state_, -1);
  lua_pop(state_, 1);
  try {
    lua::DoBuffer(state_, binary.data(), binary.size(), "=dumped");
    FAIL() << "binary chunk ran";
  } catch (const lua::Error& e) {
    EXPECT_NE(e.Message().find("binary"), std::string::npos) << e.Message();
  }
  EXPECT_EQ(lua_gettop(state_), 0);
}

TEST_F(BoundaryTest, CppExceptionBecomesLuaErrorAfterDestructorsRan) {
  EXPECT_EQ(Eval("local ok, message = pcall(Host.Test.Throw, 'bad thing')\n"
                 "return tostring(ok) .. ' ' .. message"),
            "false bad thing");  // called by pcall itself: no Lua position to give
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(Eval("local ok, message = pcall(Host.Test.ThrowUnknown) return message"),
            "unknown C++ exception");
}

TEST_F(BoundaryTest, CppExceptionUncaughtInLuaReachesHost) {
  try {
    lua::DoString(state_, "Host.Test.Throw('from C++')", "=script");
    FAIL() << "no error";
  } catch (const lua::Error& e) {
    EXPECT_EQ(e.Message(), "script:1: from C++");
    EXPECT_NE(e.Traceback().find("Throw"), std::string::npos) << e.Traceback();
  }
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(BoundaryTest, NestedLuaErrorKeepsItsMessageAndTraceback) {
  // host -> Lua outer -> C++ CallBack -> Lua inner, which fails.
  const char* code =
      "local function inner() error('deep') end\n"
      "function outer() Host.Test.CallBack(inner) end\n"
      "outer()\n";
  try {
    lua::DoString(state_, code, "=script");
    FAIL() << "no error";
  } catch (const lua::Error& e) {
    EXPECT_EQ(e.Message(), "script:1: deep");
    // One traceback from the failing function through the C++ frame back to the host's call.
    EXPECT_NE(e.Traceback().find("script:1: in function <script:1>"), std::string::npos) << e.Traceback();
    EXPECT_NE(e.Traceback().find("CallBack"), std::string::npos) << e.Traceback();
    EXPECT_NE(e.Traceback().find("in function 'outer'"), std::string::npos) << e.Traceback();
    EXPECT_EQ(e.Traceback().find("stack traceback:", 1), std::string::npos) << "traceback repeated";
  }
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(lua_gettop(state_), 0);
}

// Lua code gets back what it raised, whatever crossed in between: a table keeps its identity, a number
// stays a number, nil stays nil, and text gets no traceback added.
TEST_F(BoundaryTest, ErrorValuesCrossHostCallsUnchanged) {
  EXPECT_EQ(Eval("local raised = {code = 7}\n"
                 "local ok, caught = pcall(Host.Test.CallBack, function() error(raised) end)\n"
                 "return tostring(rawequal(caught, raised)) .. ' ' .. caught.code"),
            "true 7");
  EXPECT_EQ(Eval("local ok, caught = pcall(Host.Test.CallBack, function() error(42) end)\n"
                 "return math.type(caught) .. ' ' .. caught"),
            "integer 42");
  EXPECT_EQ(Eval("local ok, caught = pcall(Host.Test.CallBack, function() error() end)\n"
                 "return tostring(ok) .. ' ' .. type(caught)"),
            "false nil");
  EXPECT_EQ(Eval("local ok, caught = pcall(Host.Test.CallBack, function() error('text', 0) end)\n"
                 "return caught"),
            "text");
  // Through two host calls, and with a __tostring of its own.
  EXPECT_EQ(Eval("local raised = setmetatable({}, {__tostring = function() return 'described' end})\n"
                 "local ok, caught = pcall(Host.Test.CallBack, function()\n"
                 "  Host.Test.CallBack(function() error(raised) end)\n"
                 "end)\n"
                 "return tostring(rawequal(caught, raised))"),
            "true");
  EXPECT_EQ(Counted::alive, 0);

  // The host sees a description, the traceback and the value itself.
  try {
    lua::DoString(state_, "Host.Test.CallBack(function() error({code = 9}) end)", "=script");
    FAIL() << "no error";
  } catch (const lua::Error& e) {
    EXPECT_EQ(e.Message(), "(error object is a table value)");
    EXPECT_NE(e.Traceback().find("CallBack"), std::string::npos) << e.Traceback();
    ASSERT_NE(e.Value(), nullptr);
    e.Value()->Push(state_);
    lua_getfield(state_, -1, "code");
    EXPECT_EQ(lua_tointeger(state_, -1), 9);
    lua_pop(state_, 2);
  }
  EXPECT_EQ(lua_gettop(state_), 0);
}

TEST_F(BoundaryTest, NestedLuaErrorIsCatchableInLuaAsItsMessage) {
  EXPECT_EQ(Eval("local ok, message = pcall(Host.Test.CallBack, function() error('inner', 0) end)\n"
                 "return message"),
            "inner");
  EXPECT_EQ(Counted::alive, 0);
  // A later, unrelated error gets its own traceback, not the nested one's.
  try {
    lua::DoString(state_, "local function other() error('inner', 0) end other()", "=later");
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_NE(e.Traceback().find("other"), std::string::npos) << e.Traceback();
  }
}

TEST_F(BoundaryTest, BadArgumentsNameTheFunctionAndWhatWasExpected) {
  // As luaL_argerror words them, after the position of the calling Lua code.
  EXPECT_EQ(Eval("return select(2, pcall(function() Host.Test.Twice('x') end))"),
            "test:1: bad argument #1 to 'Twice' (number expected, got string)");
  EXPECT_EQ(Eval("return select(2, pcall(function() Host.Test.Twice(1.5) end))"),
            "test:1: bad argument #1 to 'Twice' (number has no integer representation (got 1.5))");
  EXPECT_EQ(Eval("return select(2, pcall(function() Host.Test.Twice() end))"),
            "test:1: bad argument #1 to 'Twice' (number expected, got no value)");
  EXPECT_EQ(Eval("return Host.Test.Twice(21)"), "42");
}

// A Lua heap with a ceiling, to run out of memory on purpose.
struct MemoryLimit {
  std::size_t used = 0;
  std::size_t limit = 0;
  static void* Allocate(void* data, void* block, std::size_t oldSize, std::size_t newSize) {
    auto* self = static_cast<MemoryLimit*>(data);
    if (block == nullptr) oldSize = 0;  // then oldSize tells the kind of object, not a size
    if (newSize == 0) {
      std::free(block);
      self->used -= oldSize;
      return nullptr;
    }
    if (newSize > oldSize && self->used + (newSize - oldSize) > self->limit) return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown != nullptr) self->used = self->used + newSize - oldSize;
    return grown;
  }
};

// What a host function answers and the objects that held it, counted.
struct Payload {
  Counted guard;
  std::string text;
};

}  // namespace

template <>
struct lua::Convert<Payload> {
  static void Push(lua_State* L, const Payload& payload) {
    lua_pushlstring(L, payload.text.data(), payload.text.size());
  }
};

namespace {

// Running out of memory while values cross from C++ to Lua (results, arguments of a call into Lua)
// unwinds the C++ frames like any error: every destructor runs, and Lua
// code gets "not enough memory". The leak checker sees the 16 MiB strings too.
TEST(BoundaryMemory, RunningOutWhilePushingRunsEveryDestructor) {
  Counted::alive = 0;
  MemoryLimit memory;
  memory.limit = std::size_t{64} << 20;
  lua::State state(&MemoryLimit::Allocate, &memory);
  lua::Exports exports;
  exports.StaticClass("Test")
      .Static("Payload",
              [](std::size_t size) {
                return Payload{{}, std::string(size, 'x')};
              })
      .Static("Doubled", [](const std::string& text) { return text + text; })
      .Static("Give", [](const lua::Function<void(std::string)>& take, std::size_t size) {
        Counted guard;
        take(std::string(size, 'y'));
      });
  lua::InstallHost(state, exports);
  memory.limit = memory.used + (std::size_t{8} << 20);

  const char* code =
      "local big = 16 << 20\n"
      "local results = {}\n"
      "for i = 1, 3 do\n"
      "  local ok, message = pcall(Host.Test.Payload, big)\n"
      "  results[#results + 1] = tostring(ok) .. ' ' .. tostring(message)\n"
      "end\n"
      "local ok, message = pcall(Host.Test.Give, function() end, big)\n"
      "results[#results + 1] = tostring(ok) .. ' ' .. tostring(message)\n"
      "local ok, message = pcall(Host.Test.Doubled, string.rep('z', 3 << 20))\n"
      "results[#results + 1] = tostring(ok) .. ' ' .. tostring(message)\n"
      "return table.concat(results, '; ')";
  lua::DoString(state, code, "=test", 1);
  EXPECT_STREQ(lua_tostring(state, -1),
               "false not enough memory; false not enough memory; false not enough memory; "
               "false not enough memory; false not enough memory");
  lua_pop(state, 1);
  EXPECT_EQ(Counted::alive, 0);

  // Below the ceiling everything still works.
  lua::DoString(state, "assert(#Host.Test.Payload(100) == 100 and #Host.Test.Doubled('ab') == 4)");
  EXPECT_EQ(Counted::alive, 0);
}

// A bound function written as a raw body follows the same rule.
int RawBody(lua_State* L) {
  lua::StackGuard guard(L, 1);
  Counted held;
  if (lua_gettop(L) == 0) throw std::invalid_argument("raw body needs an argument");
  lua_pushinteger(L, lua_tointeger(L, 1) + 1);
  return 1;
}

TEST_F(BoundaryTest, GuardedRawFunction) {
  lua_pushcfunction(state_, &lua::Guarded<&RawBody>);
  lua_setglobal(state_, "raw");
  EXPECT_EQ(Eval("return raw(1)"), "2");
  EXPECT_EQ(Eval("return select(2, pcall(raw))"),
            "raw body needs an argument");  // called from C: no position
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
