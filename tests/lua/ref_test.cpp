// References held by C++: lifetime across the environment's close, identity, and table access.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/binding.h"

namespace {

// Runs a chunk that must return one value. The Table takes its own reference before the pop, so
// the caller's stack ends level and the table outlives its stack slot.
lua::Table TableFrom(lua_State* L, const char* code) {
  lua::DoString(L, code, "=test", 1);
  lua::Table table(L, -1);
  lua_pop(L, 1);
  return table;
}

TEST(RefTest, ReleasedWhenDroppedAndMovedNotCopied) {
  lua::State state;
  lua_newtable(state);
  lua::Ref ref(state, -1);
  lua_pop(state, 1);
  // The stack slot is gone by now, so the reference alone keeps the table from this full
  // collection.
  lua_gc(state, LUA_GCCOLLECT);
  EXPECT_FALSE(ref.IsNil());
  EXPECT_EQ(ref.State(), state.Get());

  // A move hands the slot over and leaves the source nil, so the table can still be pushed from
  // the new owner and is released once.
  lua::Ref moved = std::move(ref);
  EXPECT_TRUE(ref.IsNil());  // NOLINT(bugprone-use-after-move)
  moved.Push(state);
  EXPECT_TRUE(lua_istable(state, -1));
  lua_pop(state, 1);

  // The registry slot is given back: a weak table sees the value collected once the reference is gone.
  lua::DoString(state, "weak = setmetatable({}, {__mode = 'v'})");
  // Pushing the value puts the weak table at -2. lua_rawseti then pops the value and lua_pop the
  // weak table, so after Reset no strong reference is left to hide a leaked slot.
  lua_getglobal(state, "weak");
  moved.Push(state);
  lua_rawseti(state, -2, 1);
  lua_pop(state, 1);
  moved.Reset();
  lua::DoString(state, "collectgarbage() assert(weak[1] == nil, 'still referenced')");
}

TEST(RefTest, LiveReferencesAreCountedPerEnvironment) {
  lua::State state;
  lua::State other;
  EXPECT_EQ(lua::Ref::LiveCount(state), 0u);
  lua_newtable(state);
  lua::Ref table(state, -1);
  lua_pushnil(state);
  lua::Ref nil(state, -1);  // holds no slot
  // Both values leave the stack, yet the count is 1: the table took a slot and the nil took none.
  lua_pop(state, 2);
  EXPECT_EQ(lua::Ref::LiveCount(state), 1u);
  {
    lua::Ref moved = std::move(table);
    lua::Ref clone = moved.Clone();
    // The move adds nothing and the clone takes a slot of its own, so 1 becomes 2. The other
    // environment keeps its own count.
    EXPECT_EQ(lua::Ref::LiveCount(state), 2u);
    EXPECT_EQ(lua::Ref::LiveCount(other), 0u);
    // Moving back empties `moved`, so the end of the block releases the clone's slot and the count
    // returns to 1.
    table = std::move(moved);
  }
  EXPECT_EQ(lua::Ref::LiveCount(state), 1u);
  // Copies of a Function share one reference.
  lua::DoString(state, "return function() end", "=test", 1);
  // Three copies of one Function raise the count from 1 to 2, not to 4. The slot is given back
  // when the last copy goes.
  std::vector<std::function<void()>> callbacks(3, lua::Function<void()>(state, -1));
  EXPECT_EQ(lua::Ref::LiveCount(state), 2u);
  callbacks.clear();
  lua_pop(state, 1);
  table.Reset();
  EXPECT_EQ(lua::Ref::LiveCount(state), 0u);
}

TEST(RefTest, NilValuesNeedNoSlot) {
  lua::State state;
  lua_pushnil(state);
  lua::Ref ref(state, -1);
  lua_pop(state, 1);
  EXPECT_TRUE(ref.IsNil());
  ref.Push(state);
  EXPECT_TRUE(lua_isnil(state, -1));
  lua_pop(state, 1);
  // A default-made reference belongs to no environment, but it can still be pushed onto one and
  // gives nil.
  lua::Ref empty;
  empty.Push(state);
  EXPECT_TRUE(lua_isnil(state, -1));
  lua_pop(state, 1);
}

TEST(RefTest, EverythingHeldSurvivesTheEnvironmentClosing) {
  std::optional<lua::Ref> ref;
  std::optional<lua::Table> table;
  std::function<void()> callback;
  lua::Function<int(int)> function;
  {
    lua::State state;
    lua::DoString(state, "t = {1} function f(x) return x end");
    lua_getglobal(state, "t");
    // Both holders take the same table from the top of the stack. The function pushed next becomes
    // -1 for the two callable forms.
    ref.emplace(state, -1);
    table.emplace(state, -1);
    lua_getglobal(state, "f");
    function = lua::Function<int(int)>(state, -1);
    callback = lua::Convert<std::function<void()>>::Check(state, -1);
    lua_pop(state, 2);
  }
  // The holders outlive the state declared in the block. After the close the reference reports no
  // environment, and reads and calls throw before any Lua code could run.
  EXPECT_EQ(ref->State(), nullptr);
  EXPECT_THROW(table->Get<int>(1), std::logic_error);
  EXPECT_THROW(function(1), std::logic_error);
  EXPECT_THROW(callback(), std::logic_error);
  // Dropping them after the close touches nothing (ASan would see it).
  ref.reset();
  table.reset();
  callback = nullptr;
  function = {};
}

TEST(RefTest, ReferencesReleasedByFinalizersWhileClosing) {
  // A shared object owned by Lua holds a reference to a Lua table; lua_close finalizes the object,
  // which releases the reference while the environment is still open.
  struct Holder {
    lua::Table table;
  };
  lua::Exports exports;
  exports.Class<Holder>("Holder");
  auto state = std::make_unique<lua::State>();
  lua::InstallHost(*state, exports);
  auto holder = std::make_shared<Holder>();
  holder->table = lua::Table::Create(*state);
  lua::Convert<std::shared_ptr<Holder>>::Push(*state, holder);
  lua_setglobal(*state, "holder");
  // Dropping the C++ share leaves the object to Lua, so its destructor, and the release of the
  // table inside it, runs within the close started by the next reset.
  holder.reset();
  state.reset();
}

TEST(RefTest, PushOntoAnotherEnvironmentIsRefused) {
  lua::State a;
  lua::State b;
  lua::Table table = lua::Table::Create(a);
  // A reference means something in its own environment only. The check comes before anything is
  // pushed, so the refusing stack stays empty.
  EXPECT_THROW(table.Push(b), std::logic_error);
  EXPECT_EQ(lua_gettop(b), 0);
}

TEST(RefTest, RefsFromCoroutinesBelongToTheEnvironment) {
  lua::State state;
  // The new thread sits on the main stack, which anchors it until the pop below. The reference is
  // taken through the thread but has to report the main state.
  lua_State* thread = lua_newthread(state);
  lua_newtable(thread);
  lua::Ref ref(thread, -1);
  lua_pop(thread, 1);
  lua_pop(state, 1);  // the thread may be collected; the reference stays valid
  lua_gc(state, LUA_GCCOLLECT);
  EXPECT_EQ(ref.State(), state.Get());
  ref.Push(state);
  EXPECT_TRUE(lua_istable(state, -1));
  lua_pop(state, 1);
}

TEST(RefTest, HeldValuesAreReadWithoutChangingTheStack) {
  lua::State state;
  lua::DoString(state, "return 42, 'text', {}", "=test", 3);
  // Results come off in reverse: the table was returned last and is on top, then the text, then
  // 42.
  lua::Ref table = lua::Ref::Pop(state);
  lua::Ref text = lua::Ref::Pop(state);
  lua::Ref number = lua::Ref::Pop(state);
  lua_pushinteger(state, 7);  // a caller's value, which every read leaves in place
  EXPECT_EQ(number.Type(state), LUA_TNUMBER);
  EXPECT_EQ(table.Type(state), LUA_TTABLE);
  EXPECT_EQ(lua::Ref().Type(state), LUA_TNIL);
  EXPECT_EQ(number.As<int>(state), 42);
  EXPECT_EQ(text.As<std::string>(state), "text");
  // Inspect lends the callback the value at a stack index and passes the callback's result on, so
  // no stack handling is left to the caller.
  EXPECT_EQ(number.Inspect(state, [](lua_State* L, int idx) { return lua_isinteger(L, idx) != 0; }), true);
  EXPECT_THROW(text.As<int>(state), lua::TypeError);  // popped also when the read throws
  lua::State other;
  EXPECT_THROW(number.Type(other), std::logic_error);
  EXPECT_EQ(lua_gettop(other), 0);
  // The reads above, including the two that threw, must leave just the 7 pushed before them.
  ASSERT_EQ(lua_gettop(state), 1);
  EXPECT_EQ(lua_tointeger(state, 1), 7);
}

TEST(TableTest, IdentityIsEqualForEveryReferenceToOneTable) {
  lua::State state;
  lua::DoString(state, "a = {} b = {}");
  lua_getglobal(state, "a");
  lua::Table first(state, -1);
  lua::Table second(state, -1);
  lua_getglobal(state, "b");
  lua::Table other(state, -1);
  lua_pop(state, 2);
  EXPECT_EQ(first.Identity(), second.Identity());
  // A clone has another slot but the same identity, so identity comes from the table and not from
  // the reference.
  EXPECT_EQ(first.Identity(), first.Clone().Identity());
  EXPECT_NE(first.Identity(), other.Identity());
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first == other);
  EXPECT_EQ(lua::Table().Identity(), 0);
}

TEST(TableTest, FieldsGoThroughMetatables) {
  lua::State state;
  // The instance has one raw field, hp. Other reads fall back to `class`, and writes to absent
  // keys land in the global `written`.
  lua::Table instance = TableFrom(state,
                                  "local class = {Kind = 'enemy', Speed = function() return 3 end}\n"
                                  "written = {}\n"
                                  "return setmetatable({hp = 5}, {__index = class,\n"
                                  "  __newindex = function(t, k, v) written[k] = v end})");
  EXPECT_EQ(instance.Get<int>("hp"), 5);
  EXPECT_EQ(instance.Get<std::string>("Kind"), "enemy");
  EXPECT_TRUE(instance.Has("Speed"));
  EXPECT_FALSE(instance.Has("Missing"));
  EXPECT_EQ(instance.Get<std::optional<int>>("Missing"), std::nullopt);
  EXPECT_EQ(instance.Get<lua::Function<int()>>("Speed")(), 3);

  // armor is absent, so __newindex stores it in `written`. __index looks in `class`, which is why
  // Has still says no.
  instance.Set("armor", 2);
  EXPECT_FALSE(instance.Has("armor"));
  EXPECT_EQ(lua::Table::Globals(state).Get<lua::Table>("written").Get<int>("armor"), 2);
  instance.Set(1, "first");
  EXPECT_EQ(lua_gettop(state), 0);

  lua::Table plain = lua::Table::Create(state);
  plain.Set("k", 1);
  // nullptr is stored as nil, which removes the field.
  plain.Set("k", nullptr);
  EXPECT_FALSE(plain.Has("k"));
}

TEST(TableTest, ErrorsOfFieldAccess) {
  lua::State state;
  lua::Table table = TableFrom(state,
                               "return setmetatable({n = 1, s = 'x'},"
                               " {__index = function(t, k) error('no ' .. k) end})");
  try {
    // n and s are raw fields, so __index stays out of it and the failure is a conversion error
    // that names the field.
    table.Get<lua::Function<void()>>("n");
    FAIL();
  } catch (const lua::TypeError& e) {
    EXPECT_STREQ(e.what(), "field 'n': function expected, got number");
  }
  try {
    table.Get<int>("s");
    FAIL();
  } catch (const lua::TypeError& e) {
    EXPECT_STREQ(e.what(), "field 's': number expected, got string");
  }
  try {
    // An absent key runs __index, whose own error arrives as a Lua error with the chunk position
    // test:1.
    table.Get<int>("other");
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_EQ(e.Message(), "test:1: no other");
  }
  EXPECT_EQ(lua_gettop(state), 0);
  // The comma expression pushes 1 and passes -1 as its index. The refused constructor leaves the
  // value there, hence the pop below.
  EXPECT_THROW(lua::Table(state, (lua_pushinteger(state, 1), -1)), lua::TypeError);
  lua_pop(state, 1);
  EXPECT_THROW(lua::Table().Get<int>("x"), std::logic_error);
}

TEST(TableTest, CallMethodPassesTheTableFirst) {
  lua::State state;
  lua::Table audio = TableFrom(state,
                               "return {volume = 1,\n"
                               "  SetMusicVolume = function(self, v) self.volume = v end,\n"
                               "  GetMusicVolume = function(self) return self.volume end,\n"
                               "  Fail = function(self) error('broken') end}");
  // The table goes in as `self`, so the setter changes its volume from 1 to 0.5 and the getter
  // reads that back.
  audio.CallMethod("SetMusicVolume", 0.5);
  EXPECT_EQ(audio.CallMethod<double>("GetMusicVolume"), 0.5);
  try {
    audio.CallMethod("PlayMusic", std::string("theme"));
    FAIL();
  } catch (const lua::Error& e) {
    EXPECT_STREQ(e.what(), "no such function PlayMusic");
  }
  try {
    audio.CallMethod("Fail");
    FAIL();
  } catch (const lua::Error& e) {
    // Fail stands on the fourth line of the chunk, which gives test:4. A raised error also carries
    // a traceback.
    EXPECT_EQ(e.Message(), "test:4: broken");
    EXPECT_FALSE(e.Traceback().empty());
  }
  // The volume is the number 0.5 here, and a number is not accepted as a string result.
  EXPECT_THROW(audio.CallMethod<std::string>("GetMusicVolume"), lua::TypeError);
  EXPECT_EQ(lua_gettop(state), 0);
}

}  // namespace
