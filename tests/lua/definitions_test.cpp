// What the registry knows of its members' types, the definition file written from it, and excluded
// members, which neither Lua nor the file gets.
#include "lua/definitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "lua/binding.h"

namespace {

// Tests three uses of the export registry: naming C++ types in Lua terms, writing a definition
// file, and leaving excluded members out. The DefinitionsTest fixture fills exports_ with a small
// set of classes, and a test may add or exclude members before it uses them. Definitions writes
// the registry as text, which is searched for expected pieces or run as Lua, while InstallHost
// builds a live environment from the same registry. Order matters: an environment shows the
// registry as it was when installed, and the text as it was when written.
struct Point {
  int x = 0;
  int y = 0;
};

// The base class for the inheritance checks. The initial 3 is what Lua is later expected to read
// as square.sides.
class Shape : public engine::Object {
 public:
  int sides = 3;
};

// Left unregistered in the type name test, where Square* must give "any" even though its base
// Shape is known there. The fixture registers it as Geometry.Square.
class Square : public Shape {};

// Never registered, as an enum needs no export: it is described as an integer.
enum class Mode { Fast, Slow };

struct NotExported {};

// The result of Add tells which overload ran: from 0, Add(2, 3) gives 6 with the two-argument form
// and 2 when only the one-argument form is left.
class Counter {
 public:
  int Add(int amount) { return value_ += amount; }
  int Add(int amount, int times) { return value_ += amount * times; }
  int Value() const { return value_; }

 private:
  int value_ = 0;
};

lua::ClassNames NamesOf(const lua::Exports& exports) {
  return lua::ClassNames(exports.Classes());
}

// T has to be spelled out by the caller, so const, references and pointers reach LuaTypeName
// exactly as written in the table of cases.
template <class T>
std::string TypeOf(const lua::ClassNames& names) {
  return lua::detail::LuaTypeName<T>(names);
}

TEST(LuaTypeName, NamesCppTypesAsLuaEditorsDo) {
  lua::Exports exports;
  exports.Class<Point>("Geometry.Point").Constructor<>();
  exports.Class<Shape>("Shape");
  const lua::ClassNames names = NamesOf(exports);
  // Parentheses appear where a suffix would otherwise attach to the wrong part. In "fun():
  // integer?" the question mark belongs to the returned integer, while "(fun(): integer)?" is a
  // function that may be missing. Nested optionals collapse into a single question mark.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {TypeOf<bool>(names), "boolean"},
      {TypeOf<int>(names), "integer"},
      {TypeOf<std::uint8_t>(names), "integer"},
      {TypeOf<Mode>(names), "integer"},
      {TypeOf<float>(names), "number"},
      {TypeOf<const std::string&>(names), "string"},
      {TypeOf<std::string_view>(names), "string"},
      {TypeOf<const char*>(names), "string"},
      {TypeOf<engine::Bytes>(names), "string"},
      {TypeOf<std::span<const std::uint8_t>>(names), "string"},
      {TypeOf<std::nullptr_t>(names), "nil"},
      {TypeOf<std::optional<int>>(names), "integer?"},
      {TypeOf<std::optional<std::optional<int>>>(names), "integer?"},
      {TypeOf<std::vector<std::string>>(names), "string[]"},
      {TypeOf<std::span<const int>>(names), "integer[]"},
      {TypeOf<std::vector<std::optional<int>>>(names), "(integer?)[]"},
      {TypeOf<std::map<std::string, int>>(names), "table<string, integer>"},
      {TypeOf<std::unordered_map<int, std::vector<bool>>>(names), "table<integer, boolean[]>"},
      {TypeOf<Point>(names), "Geometry.Point"},
      {TypeOf<const Point&>(names), "Geometry.Point"},
      {TypeOf<std::vector<Point>>(names), "Geometry.Point[]"},
      {TypeOf<std::shared_ptr<Point>>(names), "Geometry.Point"},
      {TypeOf<Shape*>(names), "Shape"},
      {TypeOf<const Shape*>(names), "Shape"},
      {TypeOf<engine::Ref<Shape>>(names), "Shape"},
      {TypeOf<NotExported>(names), "any"},
      {TypeOf<Square*>(names), "any"},
      {TypeOf<lua::Ref>(names), "any"},
      {TypeOf<lua::Table>(names), "table"},
      {TypeOf<lua::Function<void()>>(names), "fun()"},
      {TypeOf<lua::Function<bool(int, const std::string&)>>(names), "fun(p1: integer, p2: string): boolean"},
      {TypeOf<std::function<void(Shape*, std::optional<Point>)>>(names),
       "fun(p1: Shape, p2: Geometry.Point?)"},
      {TypeOf<std::optional<std::function<int()>>>(names), "(fun(): integer)?"},
      {TypeOf<std::vector<lua::Function<void()>>>(names), "(fun())[]"},
      {TypeOf<lua::Function<std::optional<int>()>>(names), "fun(): integer?"},
      {TypeOf<std::optional<lua::Function<std::optional<int>()>>>(names), "(fun(): integer?)?"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;
}

// A small registry with a member of every kind.
class DefinitionsTest : public ::testing::Test {
 protected:
  DefinitionsTest() {
    // The dotted name puts the class into a table Host.Geometry. The static named "end" is there
    // because a Lua keyword needs the bracket form in the written file.
    exports_.Class<Point>("Geometry.Point")
        .Constructor<>()
        .Constructor<int, int>({"x", "y"})
        .Field("x", &Point::x)
        .Field("y", &Point::y)
        .Property("sum", [](const Point& p) { return p.x + p.y; })
        .Static("Origin", [] { return Point{}; })
        .Static("end", [](const Point& p) { return p.x; }, {"point"});
    exports_.Class<Shape>("Shape").Field("sides", &Shape::sides);
    // Grow names its parameter and Describe does not, so the file falls back to p1 for the latter.
    // Both parameters may be left out, one as a std::optional and the other as a std::function.
    exports_.Class<Square, Shape>("Geometry.Square")
        .StaticProperty("Count", [] { return 4; })
        .Method("Grow", [](Square& s, std::optional<int> by) { s.sides += by.value_or(1); }, {"by"})
        .Method("Describe", [](const Square&, std::function<void(bool)> done) { return done != nullptr; });
    // The casts choose between the two Add functions, whose plain address would be ambiguous.
    // Registering both under one name makes them overloads of a single method.
    exports_.Class<Counter>("Counter")
        .SharedConstructor<>()
        .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add), {"amount"})
        .Method("Add", static_cast<int (Counter::*)(int, int)>(&Counter::Add), {"amount", "times"})
        .Property("value", &Counter::Value);
    // The lua_State* of Pick is not a Lua parameter, so its int is written as p1. Mode has a
    // setter as well as a getter and so carries no read-only note.
    exports_.StaticClass("Tools.Text")
        .Static("Join", [](const std::vector<std::string>&, std::string_view by) { return by; })
        .Static("Pick", [](lua_State*, int) { return lua::Pushed{}; })
        .StaticProperty(
            "Mode", [] { return Mode::Slow; }, [](Mode) {});
  }

  // Writes the text anew on each call, so it reflects whatever was registered or excluded up to
  // then.
  std::string Definitions() const {
    std::ostringstream out;
    lua::WriteDefinitions(out, exports_);
    return out.str();
  }

  lua::Exports exports_;
};

TEST_F(DefinitionsTest, DescribesEveryMemberWithItsTypes) {
  const std::string defs = Definitions();
  EXPECT_TRUE(defs.starts_with("---@meta\n")) << defs;
  // Each piece is searched for on its own, so the order of the classes is not tested. The newlines
  // inside a piece tie its lines together, and a leading one makes sure that a table assignment
  // starts its line.
  const std::vector<std::string> expected = {
      "---@class Host\nHost = {}\n",
      // A namespace that is no class is a plain table; a class's own table follows its annotations.
      "\nHost.Geometry = {}\n",
      "---@class Geometry.Point\n"
      "---@field x integer\n"
      "---@field y integer\n"
      "---@field sum integer # read-only\n"
      "---@overload fun(): Geometry.Point\n"
      "---@overload fun(x: integer, y: integer): Geometry.Point\n"
      "Host.Geometry.Point = {}\n",
      "---@return Geometry.Point\nfunction Host.Geometry.Point.Origin() end\n",
      // A keyword cannot follow a dot.
      "---@param point Geometry.Point\n---@return integer\nHost.Geometry.Point[\"end\"] = function(point) "
      "end\n",
      "---@class Geometry.Square : Shape\n---@field Count integer # static, read-only\nHost.Geometry.Square "
      "= {}\n",
      // Parameters that may be left out; names where registration gave none.
      "---@param by? integer\nfunction Host.Geometry.Square:Grow(by) end\n",
      "---@param p1? fun(p1: boolean)\n---@return boolean\nfunction Host.Geometry.Square:Describe(p1) end\n",
      "---@class Counter\n---@field value integer # read-only\n---@overload fun(): Counter\nHost.Counter = "
      "{}\n",
      "---@overload fun(self: Counter, amount: integer, times: integer): integer\n"
      "---@param amount integer\n---@return integer\nfunction Host.Counter:Add(amount) end\n",
      "---@class Shape\n---@field sides integer\nHost.Shape = {}\n",
      "\nHost.Tools = {}\n",
      "---@class Tools.Text\n---@field Mode integer\nHost.Tools.Text = {}\n",
      "---@param p1 string[]\n---@param p2 string\n---@return string\nfunction Host.Tools.Text.Join(p1, p2) "
      "end\n",
      // A function that pushes its own results: they may be anything.
      "---@param p1 integer\n---@return any\nfunction Host.Tools.Text.Pick(p1) end\n",
  };
  for (const std::string& text : expected)
    EXPECT_NE(defs.find(text), std::string::npos) << text << "\nin\n" << defs;
}

// The file is Lua that builds the tables it describes, so a language server reads every path as Lua would.
TEST_F(DefinitionsTest, IsLuaThatBuildsTheTablesItDescribes) {
  // Neither part can follow a dot: with-dash would be read as a subtraction and in is a keyword.
  // The member ok checks that a plain name still works after a bracketed one.
  exports_.StaticClass("Odd.with-dash").Static("in", [] {}).Static("ok", [] {});
  const std::string defs = Definitions();
  lua::State state;
  // Compiled once without running, so that a syntax error is reported with Lua's message. The call
  // leaves one value either way, the function or the message, and the pop removes it.
  ASSERT_EQ(luaL_loadbuffer(state, defs.data(), defs.size(), "=defs"), LUA_OK) << lua_tostring(state, -1);
  lua_pop(state, 1);
  // InstallHost is not called on this state, so every table checked below was made by the text
  // itself.
  lua::DoString(state, defs, "=defs");
  lua::DoString(
      state,
      "return type(Host.Geometry.Point.Origin), type(Host.Geometry.Point['end']), "
      "type(Host.Geometry.Square.Grow), type(Host.Odd['with-dash']['in']), type(Host.Odd['with-dash'].ok)",
      "=check", 5);
  // The stack was empty before the call, so the five results are at positions 1 to 5.
  for (int i = 1; i <= 5; ++i) EXPECT_STREQ(lua_tostring(state, i), "function") << i;
}

TEST_F(DefinitionsTest, ParameterNamesMustFitTheParameters) {
  struct Case {
    // Wrapped in a function so that the registration runs, and throws, inside the try block of the
    // loop and not while the table is being built.
    std::function<void()> registration;
    std::string message;
  };
  // The object a method is called on does not count as a parameter, so Reset has 0 and even the
  // name "self" is one too many. Constructors are reported under the name 'new'.
  const std::vector<Case> cases = {
      {[&] { exports_.StaticClass("Tools.Text").Static("Two", [](int, int) {}, {"a"}); },
       "exported class Tools.Text: 'Two' has 2 parameters, but 1 name is given"},
      {[&] { exports_.Class<Counter>("Counter").Method("Reset", [](Counter&) {}, {"self"}); },
       "exported class Counter: 'Reset' has 0 parameters, but 1 name is given"},
      {[&] { exports_.StaticClass("Tools.Text").Static("Bad", [](int) {}, {"end"}); },
       "exported class Tools.Text: 'end' is no Lua name for a parameter of 'Bad'"},
      {[&] { exports_.Class<Point>("Geometry.Point").Constructor<int>({"1x"}); },
       "exported class Geometry.Point: '1x' is no Lua name for a parameter of 'new'"},
  };
  for (const Case& c : cases) {
    try {
      c.registration();
      ADD_FAILURE() << "no error: " << c.message;
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// ---- Excluded members ----------------------------------------------------------------------------

class ExclusionTest : public DefinitionsTest {
 protected:
  // The value of `expression`, as Lua's tostring gives it, in a fresh environment of `exports_`.
  std::string Eval(lua::State& state, const std::string& expression) {
    // Converting inside Lua gives text for nil as well. lua_tostring returns null for a nil, and a
    // std::string cannot be built from that.
    lua::DoString(state, "return tostring(" + expression + ")", "=eval", 1);
    std::string text = lua_tostring(state, -1);
    lua_pop(state, 1);
    return text;
  }
};

TEST_F(ExclusionTest, LeavesOutWholeMembersAndSingleOverloads) {
  // An entry is a class, a member and optionally parameter types. With two parts it removes the
  // member whatever its overloads are.
  exports_.Exclude({"Geometry.Point", "Origin"});
  exports_.Exclude({"Geometry.Point", "sum"});
  // The types after the name, written as Lua type names, select one overload: this removes
  // Add(amount, times) and keeps Add(amount).
  exports_.Exclude({"Counter", "Add", "integer", "integer"});
  exports_.Exclude({"Geometry.Square", "Count"});
  // Registered after the exclusion: excluded too.
  exports_.Class<Square, Shape>("Geometry.Square").Method("Shrink", [](Square& s) { --s.sides; });
  exports_.Exclude({"Geometry.Square", "Shrink"});
  // Names nothing the registry has.
  exports_.Exclude({"Counter", "Add", "string"});
  exports_.Exclude({"Nowhere", "Nothing"});

  lua::State state;
  // Installed after the exclusions, since an environment does not follow later changes to the
  // registry.
  lua::InstallHost(state, exports_);
  EXPECT_EQ(Eval(state, "Host.Geometry.Point.Origin"), "nil");
  EXPECT_EQ(Eval(state, "Host.Geometry.Point(1, 2).sum"), "nil");
  EXPECT_EQ(Eval(state, "Host.Geometry.Point(1, 2).x"), "1");
  EXPECT_EQ(Eval(state, "Host.Geometry.Square.Count"), "nil");
  // The one overload left takes every call, and ignores an argument more as Lua functions do.
  EXPECT_EQ(Eval(state, "Host.Counter():Add(2, 3)"), "2");
  // The class is registered without a constructor, so Lua gets an object made in C++ through a
  // global.
  Square square;
  lua::Push(state, &square);
  lua_setglobal(state, "square");
  EXPECT_EQ(Eval(state, "square.Shrink"), "nil");
  // Shows that the exclusions took single members and left the rest of the class in place.
  EXPECT_EQ(Eval(state, "square.Grow ~= nil"), "true");

  const std::string defs = Definitions();
  // "field Count" and not just "Count", which would also match the class name Counter. "times:
  // integer" occurs only in the excluded overload of Add.
  for (const char* gone : {"Origin", "field sum", "times: integer", "field Count", "Shrink"}) {
    EXPECT_EQ(defs.find(gone), std::string::npos) << gone;
  }
  EXPECT_NE(defs.find("function Host.Counter:Add(amount) end"), std::string::npos);
  // The registry itself keeps what was registered.
  EXPECT_EQ(exports_.Find("Counter")->methods.front().overloads.size(), 2U);
}

// Each environment keeps the classes it was installed with, whatever is excluded later.
TEST_F(ExclusionTest, AnEarlierEnvironmentKeepsItsMembers) {
  // Matches nothing, so the first environment is installed with an exclusion present and still has
  // all its members.
  exports_.Exclude({"Nowhere", "Nothing"});
  lua::State first;
  lua::InstallHost(first, exports_);
  exports_.Exclude({"Counter", "Add"});
  lua::State second;
  lua::InstallHost(second, exports_);
  // 0 + 2 * 3, so the two-argument overload is still there, although Add was excluded before this
  // call.
  EXPECT_EQ(Eval(first, "Host.Counter():Add(2, 3)"), "6");
  EXPECT_EQ(Eval(second, "Host.Counter().Add"), "nil");
  // Bases and records still find each other in both.
  Square square;
  for (lua::State* state : {&first, &second}) {
    lua::Push(*state, &square);
    lua_setglobal(*state, "square");
    // The field belongs to Shape, so reading it through a Square needs the link to the base class
    // in each environment.
    EXPECT_EQ(Eval(*state, "square.sides"), "3");
    // The argument is a plain table that has to be turned into a Point, which needs the Point
    // record of that environment.
    EXPECT_EQ(Eval(*state, "Host.Geometry.Point['end']({x = 7})"), "7");
  }
}

// Covers an entry with no parts, one with only a class, and one with either name empty. A
// well-formed entry that matches nothing is accepted, as the tests above rely on.
TEST_F(ExclusionTest, AnEntryNeedsAClassAndAMember) {
  for (const lua::Exports::Exclusion& entry :
       std::vector<lua::Exports::Exclusion>{{}, {"Counter"}, {"", "Add"}, {"Counter", ""}}) {
    EXPECT_THROW(exports_.Exclude(entry), std::invalid_argument);
  }
}

}  // namespace
