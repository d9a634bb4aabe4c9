// Exported classes: records, shared objects with statics, engine objects, bases, and the Host table.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object.h"
#include "lua/binding.h"
#include "support/lua_chunks.h"

namespace {

// Exports C++ records, shared objects, engine objects and a base-derived pair to Lua through
// lua::Exports, then runs Lua chunks and compares their results or error messages as text. The
// fixture registers its classes first and then calls lua::InstallHost, which makes them reachable
// under the global Host table. Values also cross directly through lua::Convert, so the tests can
// check identity, ownership and what Lua sees once a C++ object is gone. The last tests build
// registries of their own, because they examine mistakes in registration, overload counts and how
// long a registry has to live.
struct Header {
  std::string name;
  std::string value;
};

// The default timeout of 10 shows up in expected results wherever Lua leaves the field out, so
// changing it breaks those strings.
struct Request {
  std::string url;
  int timeout = 10;
  std::vector<Header> headers;
  engine::Bytes body;
};

// Shared between C++ and Lua.
class Counter {
 public:
  explicit Counter(int start = 0) : value_(start) {}
  // Returns the new total rather than the amount, so a Lua caller gets the running value back.
  int Add(int amount) { return value_ += amount; }
  int Value() const { return value_; }
  void SetValue(int value) { value_ = value; }
  // Static, so a value written through Host.Counter.Limit stays for later tests in the same
  // process. A test that depends on it has to set it first.
  static inline int limit = 100;

 private:
  int value_;
};

// An engine object whose lifetime belongs to C++: Lua values refer to it and read as null once it
// is destroyed. The export gives it no constructor, so Lua only meets nodes that C++ pushes.
class Node : public engine::Object {
 public:
  explicit Node(std::string name) : engine::Object(std::move(name)) {}
  std::string Describe() const { return "node " + Name(); }
  int hits = 0;
};

// Adds a method that Node lacks, so calling Extra from Lua proves that a value got the derived
// class even when it was pushed as a Node.
class Special : public Node {
 public:
  using Node::Node;
  std::string Extra() const { return "special"; }
};

// An engine type that nobody exports.
class Hidden : public engine::Object {};

// Not exported itself, but derived from an exported class.
class Unlisted : public Special {
 public:
  using Special::Special;
};

// Not an engine object, so Shape and Square test base conversion for plain records, which Lua
// constructs itself.
struct Shape {
  virtual ~Shape() = default;
  int sides = 0;
};
struct Square : Shape {
  int size = 1;
};

class ExportsTest : public ::testing::Test {
 protected:
  // Registration has to be finished before InstallHost at the end, since that call builds the Host
  // table from what the registry holds.
  ExportsTest() {
    exports_.Class<Header>("Zerun.Net.Header")
        .Constructor<>()
        .Field("name", &Header::name)
        .Field("value", &Header::value);
    exports_.Class<Request>("Zerun.Net.LuaRequest")
        .Constructor<>()
        .Field("url", &Request::url)
        .Field("timeout", &Request::timeout)
        .Field("headers", &Request::headers)
        .Field("body", &Request::body);
    // The two functions differ in how they take the record. Describe reads through a const
    // reference and so also accepts a Lua table of fields, while Touch changes its argument and
    // needs a real record.
    exports_.StaticClass("Zerun.Net.HttpClient")
        .Static("Describe",
                [](const Request& request) {
                  std::string text = request.url + " " + std::to_string(request.timeout);
                  for (const Header& header : request.headers) text += " " + header.name + "=" + header.value;
                  return text + " " + std::to_string(request.body.size());
                })
        .Static("Touch", [](Request& request) { request.timeout += 1; });
    // The two Add overloads are told apart by argument count, with the object itself counted:
    // c:Add(5) passes two arguments and c:Add() passes one. Version and double are given only a
    // getter, which makes them read-only from Lua.
    exports_.Class<Counter>("Counter")
        .SharedConstructor<int>()
        .Static("Make", [](int start) { return std::make_shared<Counter>(start); })
        .StaticProperty(
            "Limit", [] { return Counter::limit; }, [](int value) { Counter::limit = value; })
        .StaticProperty("Version", [] { return std::string("1.0"); })
        .Method("Add", &Counter::Add)
        .Method("Add", [](Counter& counter) { return counter.Add(1); })
        .Property("value", &Counter::Value, &Counter::SetValue)
        .Property("double", [](const Counter& counter) { return counter.Value() * 2; });
    exports_.Class<Node>("Scene.Node")
        .Method("Describe", &Node::Describe)
        .Property("name", [](const Node& node) { return node.Name(); })
        .Field("hits", &Node::hits);
    // The second template argument names the exported base, through which Lua finds Describe, name
    // and hits on a Special.
    exports_.Class<Special, Node>("Scene.Special").Method("Extra", &Special::Extra);
    exports_.Class<Shape>("Shapes.Shape").Constructor<>().Field("sides", &Shape::sides);
    exports_.Class<Square, Shape>("Shapes.Square").Constructor<>().Field("size", &Square::size);
    exports_.StaticClass("Crypt").Static(
        "Reverse", [](std::string text) { return std::string(text.rbegin(), text.rend()); });
    // Each parameter type exercises a different rule. The Node pointer and the shared pointer may
    // arrive null, so both functions test for it, whereas the Special reference needs a live
    // object of that class.
    exports_.StaticClass("Scene.Lookup")
        .Static("Describe", [](const Node* node) { return node ? node->Describe() : std::string("null"); })
        .Static("Special", [](Special& special) { return special.Extra(); })
        .Static("Sides", [](const Shape& shape) { return shape.sides; })
        .Static("Total",
                [](const std::shared_ptr<Counter>& counter) { return counter ? counter->Value() : -1; });
    lua::InstallHost(state_, exports_);
  }

  // Results come back as text, so the expectations spell numbers and booleans as strings, such as
  // "11" or "true".
  std::string Eval(const std::string& code) { return test_support::Eval(state_, code); }
  // The message of the error `code` raises.
  std::string ErrorOf(const std::string& code) { return test_support::ErrorOf(state_, code); }

  // Declared before state_, so the registry is destroyed after the Lua state that was set up from
  // it.
  lua::Exports exports_;
  lua::State state_;
};

TEST_F(ExportsTest, HostHoldsNamespacesAndClassesByFullName) {
  EXPECT_EQ(Eval("return type(Host.Zerun.Net)"), "table");
  EXPECT_EQ(Eval("return type(Host.Zerun.Net.HttpClient.Describe)"), "function");
  EXPECT_EQ(Eval("return Host.Crypt.Reverse('abc')"), "cba");
  EXPECT_EQ(Eval("return tostring(Host.Zerun.Net.LuaRequest)"), "Zerun.Net.LuaRequest");
  // A class and a class nested in it share the table.
  EXPECT_EQ(Eval("return type(Host.Scene.Node) .. ' ' .. type(Host.Scene.Lookup.Describe)"),
            "table function");
}

TEST_F(ExportsTest, RecordFieldsReadAndWrite) {
  // Describe gives the url, the timeout 5, both headers and the body size. The size is 3 because
  // the zero byte inside the body counts and does not end the string. The chunk then appends the
  // header count 2 and the second value w. The header list mixes a Header object with a plain
  // table, and both convert.
  EXPECT_EQ(Eval("local r = Host.Zerun.Net.LuaRequest()\n"
                 "r.url = 'http://x' r.timeout = 5 r.body = 'a\\0b'\n"
                 "local h = Host.Zerun.Net.Header() h.name = 'k' h.value = 'v'\n"
                 "r.headers = {h, {name = 'n', value = 'w'}}\n"
                 "return Host.Zerun.Net.HttpClient.Describe(r) .. ' ' .. #r.headers .. r.headers[2].value"),
            "http://x 5 k=v n=w 3 2w");
  EXPECT_EQ(Eval("return tostring(Host.Zerun.Net.LuaRequest())"), "Zerun.Net.LuaRequest");
}

TEST_F(ExportsTest, RecordFromLuaTable) {
  // Fields left out of the table keep their C++ defaults, hence timeout 10 and body size 0 in the
  // result.
  EXPECT_EQ(
      Eval("return Host.Zerun.Net.HttpClient.Describe({url = 'u', headers = {{name = 'a', value = 'b'}}})"),
      "u 10 a=b 0");
  struct Case {
    const char* code;
    const char* message;
  };
  // Unknown field names are errors rather than ignored, so a misspelt key cannot pass unnoticed.
  // Messages for nested values name the path from the outside in: field, element, inner field. A
  // number such as 1.5 is refused for an integer field instead of being cut to 1.
  const Case cases[] = {
      {"Host.Zerun.Net.HttpClient.Describe({url = 'u', tiemout = 3})",
       "test:1: bad argument #1 to 'Describe' (Zerun.Net.LuaRequest has no field 'tiemout')"},
      {"Host.Zerun.Net.HttpClient.Describe({timeout = 'slow'})",
       "test:1: bad argument #1 to 'Describe' (field 'timeout' of Zerun.Net.LuaRequest: number expected, got "
       "string)"},
      {"Host.Zerun.Net.HttpClient.Describe({headers = {{name = 1}}})",
       "test:1: bad argument #1 to 'Describe' (field 'headers' of Zerun.Net.LuaRequest: element 1: field "
       "'name' "
       "of Zerun.Net.Header: string expected, got number)"},
      // A record passed by non-const reference must be a real record: changes would be lost.
      {"Host.Zerun.Net.HttpClient.Touch({url = 'u'})",
       "test:1: bad argument #1 to 'Touch' (Zerun.Net.LuaRequest expected, got table)"},
      {"Host.Zerun.Net.HttpClient.Describe(Host.Zerun.Net.Header())",
       "test:1: bad argument #1 to 'Describe' (Zerun.Net.LuaRequest expected, got Zerun.Net.Header)"},
      {"local r = Host.Zerun.Net.LuaRequest() r.nope = 1",
       "test:1: Zerun.Net.LuaRequest has no member 'nope'"},
      {"local r = Host.Zerun.Net.LuaRequest() r.timeout = 1.5",
       "test:1: field 'timeout' of Zerun.Net.LuaRequest: number has no integer representation (got 1.5)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.code), c.message) << c.code;
}

TEST_F(ExportsTest, RecordPassedByReferenceIsChangedInPlace) {
  // The timeout starts at 10 and Touch adds 1. Reading 11 from the same Lua value shows that the
  // function worked on the record itself and not on a converted copy.
  EXPECT_EQ(Eval("local r = Host.Zerun.Net.LuaRequest() Host.Zerun.Net.HttpClient.Touch(r) return r.timeout"),
            "11");
}

TEST_F(ExportsTest, SharedClassWithStaticAndInstanceMembers) {
  // Resets the process-wide static, which another test or a repeated run may have changed.
  Counter::limit = 100;
  EXPECT_EQ(Eval("local c = Host.Counter(5) c:Add(2) return c.value"), "7");
  // Make returns a shared_ptr, and the result behaves like an object built by the constructor: the
  // setter stores 10 and the computed property answers 20.
  EXPECT_EQ(Eval("local c = Host.Counter.Make(1) c.value = 10 return c.double"), "20");
  EXPECT_EQ(Eval("Host.Counter.Limit = 7 return Host.Counter.Limit"), "7");
  // Reads the C++ variable directly, to show that the Lua assignment went through the setter and
  // did not just store a field in the class table.
  EXPECT_EQ(Counter::limit, 7);
  EXPECT_EQ(Eval("return Host.Counter.Version"), "1.0");
  EXPECT_EQ(Eval("return tostring(Host.Counter(1))"), "Counter");
  EXPECT_EQ(Eval("return getmetatable(Host.Counter(1))"), "Counter");  // the metatable itself stays hidden
  // Overloads by argument count.
  EXPECT_EQ(Eval("local c = Host.Counter(0) c:Add() c:Add(5) return c.value"), "6");
  // nil arrives as an empty shared_ptr, for which Total answers -1.
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Total(Host.Counter(3)) .. ' ' .. Host.Scene.Lookup.Total(nil)"),
            "3 -1");

  // Overload counts include the object, so c:Add(1, 2, 3) is reported as 4 arguments. Positions in
  // a method call leave it out, so the bad 'x' in c:Add('x') is argument #1. Calling c.Add(5) with
  // a dot puts 5 where the object belongs and picks the one-argument overload.
  const std::pair<const char*, const char*> errors[] = {
      {"Host.Counter.Version = '2'", "test:1: static property 'Version' of Counter is read-only"},
      {"local c = Host.Counter(1) c.double = 3", "test:1: field 'double' of Counter is read-only"},
      {"local c = Host.Counter(1) c:Add(1, 2, 3)", "test:1: no overload of 'Add' takes 4 arguments"},
      {"local c = Host.Counter(1) c.Add(5)",
       "test:1: bad argument #1 to 'Add' (Counter expected, got number)"},
      {"local c = Host.Counter(1) c:Add('x')",
       "test:1: bad argument #1 to 'Add' (number expected, got string)"},
      {"Host.Scene.Lookup.Total(Host.Zerun.Net.Header())",
       "test:1: bad argument #1 to 'Total' (shared Counter expected, got Zerun.Net.Header)"},
      {"setmetatable(Host.Counter, {})", "test:1: cannot change a protected metatable"},
  };
  for (const auto& [code, message] : errors) EXPECT_EQ(ErrorOf(code), message) << code;

  // Lua's reference keeps a shared object alive; C++ sees the same object.
  lua::DoString(state_, "keep = Host.Counter(40) keep:Add(2)");
  lua_getglobal(state_, "keep");
  // Takes a second share of the same object, so the 42 read below is the 40 from Lua's constructor
  // plus the 2 added by Lua.
  std::shared_ptr<Counter> counter = lua::Convert<std::shared_ptr<Counter>>::Check(state_, -1);
  // The stack slot also refers to the value. Left in place, it would keep the collection below
  // from releasing Lua's share.
  lua_pop(state_, 1);
  EXPECT_EQ(counter->Value(), 42);
  lua::DoString(state_, "keep = nil collectgarbage()");
  // One remaining owner means that collecting the Lua value gave up its shared_ptr.
  EXPECT_EQ(counter.use_count(), 1);
}

TEST_F(ExportsTest, NewFieldsOfClassTablesStayPlainFields) {
  // Class tables accept names that were never exported, unlike instances, where assigning an
  // unknown member is an error.
  EXPECT_EQ(Eval("Host.Counter.Extra = 3 return Host.Counter.Extra"), "3");
}

TEST_F(ExportsTest, EngineObjectReadsNullAfterDestruction) {
  // Held by a unique_ptr so that the test can destroy the object while the Lua global still refers
  // to it.
  auto node = std::make_unique<Node>("crate");
  lua::Convert<Node*>::Push(state_, node.get());
  lua_setglobal(state_, "node");
  EXPECT_EQ(Eval("return node:Describe() .. ' ' .. node.name"), "node crate crate");
  EXPECT_EQ(Eval("node.hits = 3 return node.hits"), "3");
  // Lua's write reached the C++ object itself, because the value refers to the node and holds no
  // copy.
  EXPECT_EQ(node->hits, 3);
  EXPECT_EQ(Eval("return tostring(node)"), "Scene.Node");
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Describe(node)"), "node crate");

  node.reset();
  // A pointer parameter receives null for a destroyed object, and the function decides what to do.
  // The method call and property read below have no object to work on, so they raise an error
  // instead.
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Describe(node)"), "null");
  EXPECT_EQ(ErrorOf("return node:Describe()"), "test:1: object of type Scene.Node is destroyed");
  EXPECT_EQ(ErrorOf("return node.name"), "test:1: object of type Scene.Node is destroyed");
  lua_getglobal(state_, "node");
  // Converting back to C++ does not throw for a destroyed object; both the Ref and the raw pointer
  // come out null.
  EXPECT_EQ(lua::Convert<engine::Ref<Node>>::Check(state_, -1), nullptr);
  EXPECT_EQ(lua::Convert<Node*>::Check(state_, -1), nullptr);
  lua_pop(state_, 1);
}

TEST_F(ExportsTest, EngineObjectsUseTheirMostDerivedExportedClass) {
  Special special("star");
  // The static type seen by Push is only Node. The class Lua gets follows the actual object, which
  // is why Extra works below.
  engine::Ref<Node> asBase(&special);
  lua::Convert<engine::Ref<Node>>::Push(state_, asBase);
  lua_setglobal(state_, "special");
  EXPECT_EQ(Eval("return tostring(special) .. ' ' .. special:Extra() .. ' ' .. special:Describe()"),
            "Scene.Special special node star");
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Special(special)"), "special");

  Node plain("plain");
  lua::Convert<Node*>::Push(state_, &plain);
  lua_setglobal(state_, "plain");
  // The check runs on the actual object as well: a plain Node does not pass where a Special is
  // required.
  EXPECT_EQ(ErrorOf("Host.Scene.Lookup.Special(plain)"),
            "test:1: bad argument #1 to 'Special' (Scene.Special expected, got Scene.Node)");
  EXPECT_EQ(Eval("return special == special and plain ~= special"), "true");

  Hidden hidden;
  // Hidden has no exported class among its bases, so there is no class to give the Lua value and
  // the push throws.
  EXPECT_THROW(lua::Convert<Hidden*>::Push(state_, &hidden), std::runtime_error);
  // A null pointer becomes nil rather than a value that refers to nothing.
  lua::Convert<Node*>::Push(state_, nullptr);
  EXPECT_TRUE(lua_isnil(state_, -1));
  lua_pop(state_, 1);
}

// ---- One Lua value per engine object ---------------------------------------------------------

TEST_F(ExportsTest, EveryPushOfAnObjectIsTheSameLuaValue) {
  Special special("star");
  // Its own class is not exported, so Lua shows it as Scene.Special, the nearest exported base.
  Unlisted unlisted("moon");
  // As the base first, then as itself, as a Ref and as a Ref to the base: one value, whose class is
  // the most derived exported one however the first push saw the object.
  lua::Convert<Node*>::Push(state_, &special);
  lua_setglobal(state_, "a");
  lua::Convert<Special*>::Push(state_, &special);
  lua_setglobal(state_, "b");
  lua::Convert<engine::Ref<Special>>::Push(state_, engine::Ref<Special>(&special));
  lua_setglobal(state_, "c");
  lua::Convert<engine::Ref<Node>>::Push(state_, engine::Ref<Node>(&special));
  lua_setglobal(state_, "d");
  lua::Convert<engine::Ref<Node>>::Push(state_, engine::Ref<Node>(&unlisted));
  lua_setglobal(state_, "u");
  lua::Convert<Unlisted*>::Push(state_, &unlisted);
  lua_setglobal(state_, "v");
  // rawequal skips metamethods, so this demands one and the same userdata and not merely values
  // that compare equal.
  EXPECT_EQ(Eval("return rawequal(a, b) and rawequal(b, c) and rawequal(c, d) and a == d"), "true");
  EXPECT_EQ(Eval("return tostring(a) .. ' ' .. a:Extra() .. ' ' .. tostring(u) .. ' ' .. u:Extra()"),
            "Scene.Special special Scene.Special special");
  EXPECT_EQ(Eval("return rawequal(u, v) and not rawequal(a, u)"), "true");
  // Tables keyed by objects find them again.
  EXPECT_EQ(Eval("local seen = {[a] = 'star'} seen[u] = 'moon' return seen[d] .. ' ' .. seen[v]"),
            "star moon");
  // The three keys are one value, so the later writes replace the earlier ones: one entry remains,
  // holding 3.
  EXPECT_EQ(Eval("local t = {} t[a] = 1 t[b] = 2 t[c] = 3 local n = 0 for _ in pairs(t) do n = n + 1 end "
                 "return n .. ' ' .. t[d]"),
            "1 3");
  // Six pushes of two objects leave two cache entries.
  EXPECT_EQ(lua::CachedObjectCount(state_), 2u);
}

TEST(ExportsIdentity, HostFunctionsAnswerAnObjectsOneValue) {
  // Declared before the registry and the state because the exported lambdas capture it by
  // reference.
  Node node("crate");
  lua::Exports exports;
  exports.Class<Node>("Scene.Node");
  // One function returns a raw pointer and the other a Ref, so results of bound functions are
  // shown to share the cache across both return types.
  exports.StaticClass("Scene.Find").Static("Crate", [&node] { return &node; }).Static("CrateRef", [&node] {
    return engine::Ref<Node>(&node);
  });
  lua::State state;
  lua::InstallHost(state, exports);
  lua::DoString(state, "assert(rawequal(Host.Scene.Find.Crate(), Host.Scene.Find.CrateRef()))");
}

TEST_F(ExportsTest, TheCacheKeepsNoObjectValueAlive) {
  Node node("crate");
  lua::Convert<Node*>::Push(state_, &node);
  lua_setglobal(state_, "node");
  EXPECT_EQ(lua::CachedObjectCount(state_), 1u);
  // The weak table watches the value without keeping it alive. With the global cleared, a strong
  // reference held by the cache would be the only thing left to stop the collection.
  Eval("weak = setmetatable({node}, {__mode = 'v'}) node = nil collectgarbage() return #weak");
  EXPECT_EQ(Eval("return #weak"), "0");
  // The entry goes with the collected value, even though the C++ node itself is still alive.
  EXPECT_EQ(lua::CachedObjectCount(state_), 0u);
  // The next push makes a value again, which works as the first did.
  lua::Convert<Node*>::Push(state_, &node);
  lua_setglobal(state_, "node");
  EXPECT_EQ(Eval("return node:Describe()"), "node crate");
  EXPECT_EQ(lua::CachedObjectCount(state_), 1u);
}

// No push can ask for a destroyed object again: its entry goes once enough objects came after it,
// even while Lua still holds its userdata, which keeps reading as null.
TEST_F(ExportsTest, EntriesOfDestroyedObjectsAreDropped) {
  auto gone = std::make_unique<Node>("gone");
  lua::Convert<Node*>::Push(state_, gone.get());
  lua_setglobal(state_, "gone");
  Node kept("kept");
  // Stays alive and referenced throughout, so that dropping old entries can be shown to spare the
  // ones still in use.
  lua::Convert<Node*>::Push(state_, &kept);
  lua_setglobal(state_, "kept");
  gone.reset();
  // Keeps all the new nodes alive during the loop, so no address is reused and each push concerns
  // a different object.
  std::vector<std::unique_ptr<Node>> more;
  for (int i = 0; i < 2000; ++i) {
    more.push_back(std::make_unique<Node>("more"));
    lua::Convert<Node*>::Push(state_, more.back().get());
    lua_pop(state_, 1);
  }
  more.clear();
  // Pushing the survivor again must find its old entry; a fresh value would make the rawequal
  // below false.
  lua::Convert<Node*>::Push(state_, &kept);
  lua_setglobal(state_, "again");
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Describe(gone) .. ', ' .. tostring(rawequal(kept, again))"),
            "null, true");
  // 2002 objects were pushed in all, so a count below 1024 shows that entries were dropped without
  // tying the test to the exact moment.
  EXPECT_LT(lua::CachedObjectCount(state_), 1024u);
}

TEST_F(ExportsTest, AnObjectMadeWhereADestroyedOneLivedGetsAValueOfItsOwn) {
  // Raw storage with Node's size and alignment lets the test place two nodes at the same address
  // in turn, which ordinary allocation would not guarantee.
  alignas(Node) unsigned char memory[sizeof(Node)];
  Node* first = new (memory) Node("first");
  lua::Convert<Node*>::Push(state_, first);
  lua_setglobal(state_, "old");
  Eval("seen = {[old] = 'first'} return 0");
  // Ends the node's life without freeing its storage, as the memory did not come from an
  // allocating new.
  first->~Node();
  Node* second = new (memory) Node("second");
  // The whole test rests on the shared address, so it stops here if the addresses differ.
  ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
  lua::Convert<Node*>::Push(state_, second);
  lua_setglobal(state_, "new");
  // A cache that went by address alone would hand out the old value here, and seen[new] would then
  // answer 'first'.
  EXPECT_EQ(Eval("return tostring(rawequal(old, new)) .. ' ' .. tostring(seen[new])"), "false nil");
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Describe(old) .. ', ' .. new:Describe()"), "null, node second");
  EXPECT_EQ(ErrorOf("return old.name"), "test:1: object of type Scene.Node is destroyed");
  // Placement new leaves destruction to the caller, and this has to happen before the storage goes
  // out of scope.
  second->~Node();
}

TEST_F(ExportsTest, EachEnvironmentHasItsOwnValueOfAnObject) {
  auto node = std::make_unique<Node>("crate");
  lua::State other;
  // One registry can be installed in several states; both now know Scene.Node.
  lua::InstallHost(other, exports_);
  for (lua_State* L : {state_.Get(), other.Get()}) {
    for (const char* name : {"x", "y"}) {
      lua::Convert<Node*>::Push(L, node.get());
      lua_setglobal(L, name);
    }
    lua::DoString(L, "assert(rawequal(x, y) and x.name == 'crate')");
  }
  lua_getglobal(state_, "x");
  lua_getglobal(other, "x");
  // The two values stand for the same node but are separate userdata, each belonging to its own
  // state.
  EXPECT_NE(lua_topointer(state_, -1), lua_topointer(other, -1));
  lua_pop(state_, 1);
  lua_pop(other, 1);
  // One destruction must show in both states, while x and y remain the same value within each.
  node.reset();
  for (lua_State* L : {state_.Get(), other.Get()}) {
    lua::DoString(L, "assert(Host.Scene.Lookup.Describe(x) == 'null' and rawequal(x, y))");
  }
}

TEST_F(ExportsTest, DerivedRecordsConvertToTheirBase) {
  // The inherited field is set through the derived record, and Sides then reads it through a
  // reference to the base.
  EXPECT_EQ(Eval("local s = Host.Shapes.Square() s.sides = 4 s.size = 2\n"
                 "return Host.Scene.Lookup.Sides(s) .. ' ' .. s.size .. ' ' .. tostring(s)"),
            "4 2 Shapes.Square");
  EXPECT_EQ(Eval("return Host.Scene.Lookup.Sides({sides = 3})"), "3");
}

TEST(ExportsRegistration, MistakesAreReportedWithTheClassName) {
  lua::Exports exports;
  exports.Class<Header>("A.Header");
  // Repeating the same type with the same name is allowed. The two calls after it break the
  // pairing, once by giving the name to another type and once by giving the type another name.
  EXPECT_NO_THROW(exports.Class<Header>("A.Header"));
  EXPECT_THROW(exports.Class<Request>("A.Header"), std::logic_error);
  EXPECT_THROW(exports.Class<Header>("B.Header"), std::logic_error);
  EXPECT_THROW(exports.StaticClass("A..B"), std::invalid_argument);
  EXPECT_THROW(exports.StaticClass(""), std::invalid_argument);

  // Naming an unregistered base is accepted at this point; the missing class is only reported by
  // InstallHost.
  exports.Class<Special, Node>("Scene.Special");
  lua::State state;
  try {
    lua::InstallHost(state, exports);
    FAIL() << "installed without the base class";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Scene.Special"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Node"), std::string::npos) << e.what();
  }
  // The failed installation must leave nothing behind on the Lua stack.
  EXPECT_EQ(lua_gettop(state), 0);
}

// Calls choose an overload by the number of arguments: an overload that another already answers for
// would be unreachable, so registration refuses it and names the class and the member.
TEST(ExportsRegistration, OverloadsSharingAnArgumentCountAreRefused) {
  struct Case {
    const char* what;
    std::function<void(lua::Class<Counter>&)> add;
    const char* message;
  };
  // Each case makes two overloads answer to one count. Add takes 2 because the object is counted.
  // The optional parameter lets the second Make take 1 or 2 arguments, which collides with the
  // first at 1. The constructors differ in type, but only the count matters.
  const Case cases[] = {
      {"the same member twice",
       [](lua::Class<Counter>& c) { c.Method("Add", &Counter::Add).Method("Add", &Counter::Add); },
       "exported class Counter: two overloads of 'Add' take 2 arguments; overloads must differ in their "
       "number of arguments"},
      {"an optional argument reaching another's count",
       [](lua::Class<Counter>& c) {
         c.Static("Make", [](int) { return 1; }).Static("Make", [](int, std::optional<int>) { return 2; });
       },
       "exported class Counter: two overloads of 'Make' take 1 argument; overloads must differ in their "
       "number of arguments"},
      {"constructors", [](lua::Class<Counter>& c) { c.SharedConstructor<int>().SharedConstructor<double>(); },
       "exported class Counter: two constructors take 1 argument; overloads must differ in their number of "
       "arguments"},
  };
  for (const Case& c : cases) {
    // A fresh registry for each case keeps one refused registration from affecting the next.
    lua::Exports exports;
    lua::Class<Counter> counter = exports.Class<Counter>("Counter");
    try {
      c.add(counter);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": registered";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
  lua::Exports exports;
  // No counts overlap here: Add answers to 2 and 1 arguments, and Make to 1 or 2 and to 3.
  EXPECT_NO_THROW(exports.Class<Counter>("Counter")
                      .Method("Add", &Counter::Add)
                      .Method("Add", [](Counter& counter) { return counter.Add(1); })
                      .Static("Make", [](int, std::optional<int>) { return 2; })
                      .Static("Make", [](int, int, int) { return 3; }));
}

TEST(ExportsRegistration, HostExportsIsOneRegistryForTheProcess) {
  EXPECT_EQ(&lua::HostExports(), &lua::HostExports());
  // Adds to the registry shared by the whole process, so the class name must not clash with one
  // registered elsewhere in the test program.
  lua::HostExports().Register([](lua::Exports& exports) {
    exports.StaticClass("Registrar.Check").Static("Answer", [] { return 42; });
  });
  lua::State state;
  // Without a registry argument, InstallHost uses the process-wide one, which is how the class
  // registered above gets in.
  lua::InstallHost(state);
  lua::DoString(state, "return Host.Registrar.Check.Answer()", "=test", 1);
  EXPECT_EQ(lua_tointeger(state, -1), 42);
}

TEST(ExportsRegistration, ClassesSurviveTheirRegistry) {
  lua::State state;
  {
    // The inner scope destroys the registry before any Lua code runs, so the installed classes
    // cannot depend on it.
    lua::Exports exports;
    exports.Class<Counter>("Counter").SharedConstructor<int>().Method("Add", &Counter::Add);
    lua::InstallHost(state, exports);
  }
  lua::DoString(state, "return Host.Counter(1):Add(1)", "=test", 1);
  EXPECT_EQ(lua_tointeger(state, -1), 2);
}

}  // namespace
