// Host lists as live views: reads, writes, the table library, whole replacement and owners' lifetimes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "lua/binding.h"
#include "support/lua_chunks.h"

namespace {

// Exposes std::vector members to Lua through ListField and checks that Lua works on the host's own
// vector. The fixture shares one Holder with Lua as the global holder; tests change it on one side
// and read it on the other. Elements are copied in and out, so changing a record from a list has
// no effect until it is assigned back. Refused writes and the lifetime of a list's owner are
// covered at the end.
struct Goal {
  std::string name;
  int count = 0;
  friend bool operator==(const Goal&, const Goal&) = default;
};

// Records without an equality.
struct Opaque {
  int id = 0;
};

struct Holder {
  std::vector<std::string> names;
  std::vector<Goal> goals;
  std::vector<Opaque> opaque;
};

// An engine object, so a list taken from it does not keep it alive, in contrast to the shared
// Holder.
class Board : public engine::Object {
 public:
  std::vector<int> cells;
};

class LiveListTest : public ::testing::Test {
 protected:
  LiveListTest() {
    exports_.Class<Goal>("Goal")
        .Constructor<std::string, int>()
        .Field("name", &Goal::name)
        .Field("count", &Goal::count);
    exports_.Class<Opaque>("Opaque").Constructor<>().Field("id", &Opaque::id);
    exports_.Class<Holder>("Holder")
        .SharedConstructor<>()
        .ListField("names", &Holder::names)
        .ListField("goals", &Holder::goals)
        .ListField("opaque", &Holder::opaque);
    exports_.Class<Board>("Board").ListField("cells", &Board::cells);
    lua::InstallHost(state_, exports_);
    // Gives Lua a share of the same Holder, so the tests can change holder_ after this and Lua
    // still sees it.
    lua::Push(state_, holder_);
    lua_setglobal(state_, "holder");
  }

  std::string Eval(const std::string& code) { return test_support::Eval(state_, code); }
  std::string ErrorOf(const std::string& code) { return test_support::ErrorOf(state_, code); }

  lua::Exports exports_;
  lua::State state_;
  // The default initializer runs before the constructor body, which already pushes this pointer.
  std::shared_ptr<Holder> holder_ = std::make_shared<Holder>();
};

TEST_F(LiveListTest, ReadsSeeTheHostListAsASequence) {
  // Filled after the holder was pushed, so the reads below show that the view looks at the vector
  // when it is used. Positions count from 1, and reading outside the list, at 0 or 4, gives nil.
  holder_->names = {"a", "b", "c"};
  EXPECT_EQ(
      Eval("local l = holder.names return #l .. ' ' .. l.Count .. ' ' .. l[1] .. l[3] .. tostring(l[4]) .. "
           "tostring(l[0])"),
      "3 3 acnilnil");
  EXPECT_EQ(
      Eval("local t = {} for i, v in ipairs(holder.names) do t[#t + 1] = i .. v end return table.concat(t)"),
      "1a2b3c");
  EXPECT_EQ(
      Eval("local t = {} for i, v in pairs(holder.names) do t[#t + 1] = i .. v end return table.concat(t)"),
      "1a2b3c");
  EXPECT_EQ(Eval("return table.concat(holder.names, '-')"), "a-b-c");
  EXPECT_EQ(Eval("return tostring(holder.names) .. ', ' .. tostring(holder.goals)"),
            "list of string (3), list of Goal (0)");
}

TEST_F(LiveListTest, MethodsAndTheTableLibraryChangeTheHostList) {
  // The final removals take c d e down to c e. The table library works through plain indexing:
  // inserting "d" at 4 first writes "e" one past the end, so that position has to append, and
  // table.remove ends by setting the last element to nil. Contains answers false for a value of
  // the wrong type instead of raising an error.
  lua::DoString(state_, R"(
    local l = holder.names
    l:Add("a")
    l:Add("c")
    l:Insert(2, "b")          -- a b c
    table.insert(l, "e")      -- a b c e
    table.insert(l, 4, "d")   -- a b c d e
    l[#l + 1] = "f"           -- a b c d e f
    l[1] = "A"                -- A b c d e f
    assert(table.remove(l) == "f")
    assert(table.remove(l, 2) == "b")   -- A c d e
    l:RemoveAt(1)                       -- c d e
    assert(l:Remove("d") and not l:Remove("zz"))
    assert(l:Contains("e") and not l:Contains(3))
    assert(l:IndexOf("e") == 2 and l:IndexOf("zz") == nil)
  )");
  EXPECT_EQ(holder_->names, (std::vector<std::string>{"c", "e"}));
  lua::DoString(state_, "holder.names:Clear()");
  EXPECT_TRUE(holder_->names.empty());
}

TEST_F(LiveListTest, ElementsAreValuesWrittenBackByAssignment) {
  // The 99 is written to a temporary copy and lost, while the 3 arrives because the changed copy
  // is assigned back. Remove finds fire with a newly built Goal, so it compares by value.
  holder_->goals = {{"water", 1}};
  lua::DoString(state_, R"(
    local goals = holder.goals
    goals[1].count = 99               -- a copy
    local goal = goals[1]
    goal.count = 3
    goals[1] = goal                   -- written back
    goals:Add(Host.Goal("fire", 5))
    goals:Add({name = "wind", count = 7})  -- a record from a table of its fields
    assert(goals:Remove(Host.Goal("fire", 5)))
  )");
  EXPECT_EQ(holder_->goals, (std::vector<Goal>{{"water", 3}, {"wind", 7}}));
}

TEST_F(LiveListTest, AWholeListIsReplacedByASequenceOrAnotherList) {
  lua::DoString(state_, "holder.names = {'x', 'y'}");
  EXPECT_EQ(holder_->names, (std::vector<std::string>{"x", "y"}));
  auto other = std::make_shared<Holder>();
  other->names = {"copied"};
  lua::Push(state_, other);
  lua_setglobal(state_, "other");
  // The assignment copies the elements, so the later Add changes only the other holder's list.
  lua::DoString(state_, "holder.names = other.names; other.names:Add('only there')");
  EXPECT_EQ(holder_->names, (std::vector<std::string>{"copied"}));
}

TEST_F(LiveListTest, BadWritesAreRefused) {
  holder_->names = {"a", "b"};
  // The list has 2 elements, so index 3 would append, but index 4 would leave a gap.
  EXPECT_NE(ErrorOf("holder.names[4] = 'x'").find("list index 4 is out of range (the list has 2 elements)"),
            std::string::npos);
  // Clearing an element before the last would leave a hole, which a vector cannot represent.
  EXPECT_NE(ErrorOf("holder.names[1] = nil").find("only the last element can be set to nil"),
            std::string::npos);
  EXPECT_NE(ErrorOf("holder.names:Add(3)").find("list of string: string expected, got number"),
            std::string::npos);
  EXPECT_NE(ErrorOf("holder.names:RemoveAt(3)").find("past the end"), std::string::npos);
  EXPECT_NE(ErrorOf("holder.names:Insert(0, 'x')").find("position 0 is out of range"), std::string::npos);
  // The list is empty, yet the call still fails: Opaque has no operator==, so the operation is
  // refused before any element matters.
  EXPECT_NE(ErrorOf("holder.opaque:Remove(Host.Opaque())").find("cannot be compared"), std::string::npos);
  // None of the refused writes may have changed the list part of the way.
  EXPECT_EQ(holder_->names, (std::vector<std::string>{"a", "b"}));
  holder_->names.clear();
  lua::DoString(state_, "holder.names[1] = nil");  // past the end of an empty list: nothing
  EXPECT_TRUE(holder_->names.empty());
}

TEST_F(LiveListTest, AListKeepsItsOwnerAndFailsOnceAnEngineOwnerIsGone) {
  // The view is used after the Lua global for its owner has been dropped and collected, and the
  // write still lands in the host's vector.
  lua::DoString(state_, "kept = holder.names; holder = nil; collectgarbage(); kept:Add('still here')");
  EXPECT_EQ(holder_->names, (std::vector<std::string>{"still here"}));

  auto board = std::make_unique<Board>();
  board->cells = {1, 2};
  lua::Push(state_, board.get());
  lua_setglobal(state_, "board");
  // cells is deliberately a global, so the view outlives this chunk and can be tried again after
  // the board is gone.
  EXPECT_EQ(Eval("cells = board.cells return #cells"), "2");
  board.reset();
  // The view checks its owner on use, so a destroyed board gives an error instead of a read from
  // freed memory.
  EXPECT_NE(ErrorOf("return #cells").find("object of type Board is destroyed"), std::string::npos);
}

}  // namespace
