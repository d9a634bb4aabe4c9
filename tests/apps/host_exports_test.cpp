// The host's whole Lua registry, as zerun-host fills it, against the export configuration and the
// definition file written from it.
#include "host/host_exports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/scene/scene.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/camera.h"
#include "engine/ui/event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "lua/binding.h"
#include "lua/definitions.h"
#include "luahost/lua_export_config.h"
#include "net/http_records.h"

namespace {

// Types that the export configuration names and no subsystem exports yet, because the work that
// exports them has not landed. Every name here must still be missing (a test fails once one is
// exported, so that it is struck from here), and every missing name must be here: the list shrinks to
// empty as the exports land. A callable shape whose types are all exported needs its C++ signature in
// ShapeCases below.
const std::set<std::string> kExpectedMissing = {};

// Fixture for the tests below. gtest builds a new one for each test, so a test starts with its own
// world and Lua state and can set Lua globals without affecting the next. The export registry is
// different: it is reached through the static Exports(), not held as a member.
class HostExportsTest : public ::testing::Test {
 protected:
  // The members are already constructed when this body runs, so state_ is ready to receive Host.
  // Registration comes before InstallHost, so the registry is filled by the time Host is
  // installed. Because the constructor runs once per test, the registration has to tolerate being
  // repeated within one process.
  HostExportsTest() {
    host::RegisterAllLuaExports();
    lua::InstallHost(state_);
  }

  static const lua::Exports& Exports() { return lua::HostExports(); }

  // The exported class of that name, as environments get it; null when there is none.
  static std::shared_ptr<lua::detail::ClassInfo> Exported(const std::string& name) {
    // Linear search by full name, dots included, as in "Zerun.Net.HttpClient". Callers use the
    // null result to skip configuration entries whose type is not exported.
    for (auto& cls : Exports().Exported()) {
      if (cls->name == name) return cls;
    }
    return nullptr;
  }

  // Runs a chunk for one result and gives that result as text, so the code needs a return
  // statement. Nil comes back as "nil" and a boolean as "true" or "false", which is why callers
  // compare against strings.
  std::string Eval(const std::string& code) {
    lua::DoString(state_, code, "=test", 1);
    std::string text = luaL_tolstring(state_, -1, nullptr);
    // luaL_tolstring pushed its string above the original value, so two slots go. The characters
    // belong to Lua, and were copied into text before this pop.
    lua_pop(state_, 2);
    return text;
  }

  // Whether Lua reaches a class of that full name under Host.
  bool Reachable(const std::string& name) {
    // Splits the name at its dots and walks down from Host: "Zerun.Net.HttpClient" looks up Zerun,
    // then Net, then HttpClient. The type is tested before each step so that an absent part gives
    // false instead of a Lua error. The final tostring comparison rejects a table that is at that
    // path but is not the class, such as a bare namespace. The name is pasted into single-quoted
    // Lua strings, so it must not contain a quote or a backslash.
    return Eval(
               "local t = Host\n"
               "for part in ('" +
               name +
               "'):gmatch('[^.]+') do\n"
               "  if type(t) ~= 'table' then return false end\n"
               "  t = t[part]\n"
               "end\n"
               "return type(t) == 'table' and tostring(t) == '" +
               name + "'") == "true";
  }

  // Declared before state_, and so destroyed after it: the Lua state closes while the scene
  // objects it may still refer to exist.
  engine::World world_;
  lua::State state_;
};

// The set is sorted, so the same names give the same text in each run. An empty set gives
// "(none)", which keeps the printed reports readable.
std::string Joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "(none)" : text;
}

TEST_F(HostExportsTest, EveryListedTypeIsReachableFromLua) {
  const std::vector<std::string>& listed = LuaExportConfig::LuaCallHost;
  // The set drops repeated names, so its size falls below the vector's as soon as one name occurs
  // twice.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size())
      << "a type listed twice";
  std::set<std::string> missing;
  for (const std::string& name : listed) {
    if (!Reachable(name)) missing.insert(name);
  }
  // Narrowed to the names in this list, because kExpectedMissing may also hold types that occur
  // only in callable shapes. Without this, such a name would be expected here and could not turn
  // up in missing.
  std::set<std::string> expected;
  for (const std::string& name : listed) {
    if (kExpectedMissing.contains(name)) expected.insert(name);
  }
  std::printf("Listed types not exported yet (%zu): %s\n", missing.size(), Joined(missing).c_str());
  // Comparing whole sets catches both directions: a type that is missing unexpectedly, and one
  // that is reachable although it is still expected to be missing.
  EXPECT_EQ(missing, expected) << "missing: " << Joined(missing)
                               << "\nexpected missing: " << Joined(expected);

  // Every other exported class, for whoever keeps the list: reachable, but not listed.
  std::set<std::string> unlisted;
  for (const auto& cls : Exports().Classes()) {
    if (std::find(listed.begin(), listed.end(), cls->name) == listed.end()) unlisted.insert(cls->name);
  }
  // Printed for information; an unlisted class does not fail the test.
  std::printf("Exported without a listing (%zu): %s\n", unlisted.size(), Joined(unlisted).c_str());
}

// Every name of the expected-missing list belongs to the configuration and is still missing.
TEST_F(HostExportsTest, TheExpectedMissingAreStillMissing) {
  // Gathers the names from both parts of the configuration: the listed types, and the argument and
  // result types of the callable shapes. A type used only by a shape therefore counts as named.
  // While kExpectedMissing is empty, the loop below has nothing to check.
  std::set<std::string> named(LuaExportConfig::LuaCallHost.begin(), LuaExportConfig::LuaCallHost.end());
  for (const auto& shape : LuaExportConfig::HostCallLua) {
    named.insert(shape.arguments.begin(), shape.arguments.end());
    named.insert(shape.result);
  }
  for (const std::string& name : kExpectedMissing) {
    EXPECT_TRUE(named.contains(name)) << name << " is named nowhere in the configuration";
    EXPECT_FALSE(Reachable(name)) << name << " is exported now: strike it from kExpectedMissing";
  }
}

// ---- Callable shapes ---------------------------------------------------------------------------

// A Lua function that notes the Lua types of its arguments in the global `got` ("integer,Transform")
// and returns `returns`.
const char* kRecorder =
    "return function(...)\n"
    "  local seen = {}\n"
    "  for i = 1, select('#', ...) do\n"
    "    local v = select(i, ...)\n"
    "    local t = type(v)\n"
    "    if t == 'number' then t = math.type(v) == 'integer' and 'integer' or 'number'\n"
    "    elseif t == 'userdata' then t = getmetatable(v) end\n"
    "    seen[#seen + 1] = t\n"
    "  end\n"
    "  got = table.concat(seen, ',')\n"
    "  return %s\n"
    "end";

// What a case needs to make its call. Both pointers are borrowed from the running test: the
// fixture's Lua state and an object created in its world.
struct Context {
  lua_State* L;
  engine::SceneObject* object;
};

// The Lua function of kRecorder as a host callable C (lua::Function<...> or std::function<...>).
template <class C>
C FromLua(lua_State* L, const std::string& returns) {
  // The template holds a single %s, whose two characters are replaced by the Lua expression in
  // returns. That expression is evaluated when the recorder is called, not when it is built, so a
  // global it names must be set before the call.
  std::string code(kRecorder);
  code.replace(code.find("%s"), 2, returns);
  lua::DoString(L, code, "=shape", 1);
  C callable = lua::Convert<C>::Check(L, -1);
  // The function leaves the stack before the callable is used, so the callable must hold on to the
  // Lua function itself and not rely on the stack slot.
  lua_pop(L, 1);
  return callable;
}

// Declared without a body, so anything but a function signature fails to compile. The
// specialization below takes the signature apart into its result and argument types.
template <class Sig>
struct ShapeOf;
template <class R, class... A>
struct ShapeOf<R(A...)> {
  // Expands the argument pack in order, giving one Lua type name per parameter. For void the
  // result stays empty, which is how a shape without a result is written. void(int, std::string)
  // thus gives the arguments "integer" and "string" and no result.
  static LuaExportConfig::CallableShape Describe(const lua::ClassNames& names) {
    LuaExportConfig::CallableShape shape{{lua::detail::LuaTypeName<A>(names)...}, {}};
    if constexpr (!std::is_void_v<R>) shape.result = lua::detail::LuaTypeName<R>(names);
    return shape;
  }
};

// One entry per callable shape, in two halves that are checked separately: describe compares type
// names without running Lua, and call makes a real call from C++ into a Lua function.
struct ShapeCase {
  // The shape of the C++ signature as the binding names it; null where no C++ type stands for one of
  // its types yet.
  LuaExportConfig::CallableShape (*describe)(const lua::ClassNames&) = nullptr;
  // Converts a Lua function into a host callable of the shape and calls it.
  std::function<void(const Context&)> call;
};

// Sig feeds describe alone. The call repeats the signature in its own FromLua, so a change to one
// must be made in the other as well.
template <class Sig>
ShapeCase Case(std::function<void(const Context&)> call) {
  return {&ShapeOf<Sig>::Describe, std::move(call)};
}

// In the configuration's order.
std::vector<ShapeCase> ShapeCases() {
  using lua::Function;
  using Response = std::shared_ptr<Zerun::Net::LuaResponse>;
  // Gives the address of the object's own transform, so two calls with the same context yield the
  // same pointer. The Transform result case relies on that.
  auto transform = [](const Context& c) { return &c.object->GetTransform(); };
  // The test pairs entries with HostCallLua by index, so a shape added or moved there needs the
  // same change here. Repeated signatures such as void() are separate entries and must not be
  // merged.
  return {
      Case<void()>([](const Context& c) { FromLua<Function<void()>>(c.L, "nil")(); }),
      Case<void(std::string)>(
          [](const Context& c) { FromLua<Function<void(std::string)>>(c.L, "nil")("a"); }),
      Case<void(std::string, std::string, std::string)>([](const Context& c) {
        FromLua<Function<void(std::string, std::string, std::string)>>(c.L, "nil")("a", "b", "c");
      }),
      Case<void(bool)>([](const Context& c) { FromLua<Function<void(bool)>>(c.L, "nil")(true); }),
      Case<void(bool, std::string)>(
          [](const Context& c) { FromLua<Function<void(bool, std::string)>>(c.L, "nil")(true, "a"); }),
      Case<void(bool, std::string, std::string)>([](const Context& c) {
        FromLua<Function<void(bool, std::string, std::string)>>(c.L, "nil")(false, "a", "b");
      }),
      Case<void(bool, std::string, engine::Bytes)>([](const Context& c) {
        FromLua<Function<void(bool, std::string, engine::Bytes)>>(c.L, "nil")(true, "a", engine::Bytes{0, 1});
      }),
      Case<void(int, engine::Transform*)>([transform](const Context& c) {
        FromLua<Function<void(int, engine::Transform*)>>(c.L, "nil")(1, transform(c));
      }),
      Case<void(int, engine::RectTransform*)>([](const Context& c) {
        auto* rect = c.object->GetComponent<engine::RectTransform>();
        // One scene object serves all the cases, so the component is looked up first and added
        // only when there is none. Once added, it stays on the object for the later cases.
        if (rect == nullptr) rect = &c.object->AddComponent<engine::RectTransform>();
        FromLua<Function<void(int, engine::RectTransform*)>>(c.L, "nil")(1, rect);
      }),
      Case<void(const engine::AxisEventData&)>([](const Context& c) {
        // The event data is a temporary, which lives until the call returns; that is enough
        // because the recorder notes only its type.
        FromLua<std::function<void(const engine::AxisEventData&)>>(c.L, "nil")(engine::AxisEventData{});
      }),
      Case<void(const engine::BaseEventData&)>([](const Context& c) {
        FromLua<std::function<void(const engine::BaseEventData&)>>(c.L, "nil")(engine::BaseEventData{});
      }),
      Case<void(const engine::PointerEventData&)>([](const Context& c) {
        FromLua<std::function<void(const engine::PointerEventData&)>>(c.L, "nil")(engine::PointerEventData{});
      }),
      Case<void(Response)>([](const Context& c) {
        FromLua<Function<void(Response)>>(c.L, "nil")(std::make_shared<Zerun::Net::LuaResponse>());
      }),
      Case<void(int, std::string)>(
          [](const Context& c) { FromLua<Function<void(int, std::string)>>(c.L, "nil")(2, "a"); }),
      Case<int()>([](const Context& c) { EXPECT_EQ(FromLua<Function<int()>>(c.L, "7")(), 7); }),
      Case<engine::Vector2(int)>([](const Context& c) {
        // The recorder returns a plain Lua table, so this checks that one with x and y fields
        // converts to a Vector2. The argument 3 matters only as an integer for the recorder to
        // note.
        const engine::Vector2 v = FromLua<Function<engine::Vector2(int)>>(c.L, "{x = 1, y = 2}")(3);
        EXPECT_EQ(v.y, 2.0f);
      }),
      Case<engine::Transform*(int)>([transform](const Context& c) {
        // The recorder's return text is Lua source and cannot hold a C++ pointer, so the transform
        // is put in a global that the text names. The comparison then shows that the same object
        // comes back, not a copy.
        lua::Push(c.L, transform(c));
        lua_setglobal(c.L, "transform");
        EXPECT_EQ(FromLua<Function<engine::Transform*(int)>>(c.L, "transform")(4), transform(c));
      }),
      // The UI gives no camera; a camera still crosses as one.
      Case<bool(engine::Vector2, engine::Camera*)>([](const Context& c) {
        auto* camera = c.object->GetComponent<engine::Camera>();
        if (camera == nullptr) camera = &c.object->AddComponent<engine::Camera>();
        EXPECT_TRUE((FromLua<std::function<bool(engine::Vector2, engine::Camera*)>>(c.L, "true")(
            engine::Vector2{1, 2}, camera)));
      }),
      // The tween library's callbacks and the engine's event action are std::function.
      Case<void()>([](const Context& c) { FromLua<std::function<void()>>(c.L, "nil")(); }),
      Case<void(float)>([](const Context& c) { FromLua<std::function<void(float)>>(c.L, "nil")(0.5f); }),
      Case<void()>([](const Context& c) { FromLua<std::function<void()>>(c.L, "nil")(); }),
      Case<void(engine::Scene, int)>([](const Context& c) {
        // The shape has a plain int for the load mode, so the enum value is cast and the recorder
        // sees an integer.
        FromLua<Function<void(engine::Scene, int)>>(c.L, "nil")(
            engine::Scene("Scenes/A.scene.json", 1, {c.object}),
            static_cast<int>(engine::LoadSceneMode::Additive));
      }),
      Case<void(int)>([](const Context& c) { FromLua<Function<void(int)>>(c.L, "nil")(5); }),
      Case<void(bool)>([](const Context& c) { FromLua<Function<void(bool)>>(c.L, "nil")(false); }),
      Case<void(engine::Vector2)>([](const Context& c) {
        FromLua<Function<void(engine::Vector2)>>(c.L, "nil")(engine::Vector2{1, 2});
      }),
      Case<void(lua::Table, float)>([](const Context& c) {
        // The table is created in the same Lua state that the callable's function belongs to.
        FromLua<Function<void(lua::Table, float)>>(c.L, "nil")(lua::Table::Create(c.L), 0.25f);
      }),
      Case<lua::Table(engine::SceneObject*, std::string)>([](const Context& c) {
        lua::Table made =
            FromLua<Function<lua::Table(engine::SceneObject*, std::string)>>(c.L, "{}")(c.object, "Name");
        EXPECT_FALSE(made.IsNil());
      }),
      Case<lua::Table(engine::SceneObject*, lua::Table)>([](const Context& c) {
        lua::Table made = FromLua<Function<lua::Table(engine::SceneObject*, lua::Table)>>(c.L, "{}")(
            c.object, lua::Table::Create(c.L));
        EXPECT_FALSE(made.IsNil());
      }),
      Case<void(bool, int, std::string)>([](const Context& c) {
        FromLua<Function<void(bool, int, std::string)>>(c.L, "nil")(true, 6, "a");
      }),
  };
}

std::string Describe(const LuaExportConfig::CallableShape& shape) {
  // The text starts as "(", so a size above 1 means that an argument has already been written and
  // a comma is due. An integer argument with a Transform result reads "(integer) giving
  // Transform".
  std::string text = "(";
  for (const std::string& argument : shape.arguments) text += (text.size() > 1 ? ", " : "") + argument;
  return text + ")" + (shape.result.empty() ? "" : " giving " + shape.result);
}

TEST_F(HostExportsTest, EveryCallableShapeIsALuaFunctionTheHostCanCall) {
  const std::vector<LuaExportConfig::CallableShape>& shapes = LuaExportConfig::HostCallLua;
  const std::vector<ShapeCase> cases = ShapeCases();
  // Fatal on purpose: the loop indexes cases by the position in shapes and would run past the end
  // if there were fewer cases.
  ASSERT_EQ(cases.size(), shapes.size());
  const lua::ClassNames names(Exports().Exported());
  const Context context{state_, &world_.CreateSceneObject("Shape")};
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const LuaExportConfig::CallableShape& shape = shapes[i];
    const std::string what = "shape " + std::to_string(i + 1) + " " + Describe(shape);
    std::set<std::string> waiting;
    for (const std::string& type : shape.arguments) {
      if (kExpectedMissing.contains(type)) waiting.insert(type);
    }
    if (kExpectedMissing.contains(shape.result)) waiting.insert(shape.result);
    // A shape with a type still on the expected-missing list is reported and skipped, since
    // neither its names nor its call can be checked yet.
    if (!waiting.empty()) {
      std::printf("%s: waits for %s\n", what.c_str(), Joined(waiting).c_str());
      continue;
    }
    ASSERT_NE(cases[i].describe, nullptr) << what << ": its types are exported now; give it a C++ signature";
    const LuaExportConfig::CallableShape signature = cases[i].describe(names);
    EXPECT_EQ(signature.arguments, shape.arguments) << what << " has the signature " << Describe(signature);
    EXPECT_EQ(signature.result, shape.result) << what << " has the signature " << Describe(signature);
    // Clears what the previous case recorded. Otherwise a recorder that was not called could pass
    // on an old value when two neighbouring shapes take the same arguments.
    lua::DoString(state_, "got = nil");
    cases[i].call(context);
    // What the Lua function got is what the shape says.
    std::string seen;
    // Joined with a bare comma to match the recorder's table.concat, as in "integer,string". A
    // shape without arguments expects empty text, which still differs from the "nil" that Eval
    // gives if the recorder did not run.
    for (const std::string& type : shape.arguments) seen += (seen.empty() ? "" : ",") + type;
    EXPECT_EQ(Eval("return got"), seen) << what;
  }
}

// ---- Excluded members and the whitelist --------------------------------------------------------

TEST_F(HostExportsTest, NoExcludedMemberIsReachable) {
  // A copy, so that adding the second list leaves the configuration untouched. An entry holds the
  // class name, the member name and then, optionally, the parameter types of one overload.
  std::vector<std::vector<std::string>> excluded = LuaExportConfig::BlackList;
  excluded.insert(excluded.end(), LuaExportConfig::MarkedExcluded.begin(),
                  LuaExportConfig::MarkedExcluded.end());
  const lua::ClassNames names(Exports().Exported());
  for (const std::vector<std::string>& entry : excluded) {
    const std::string what = entry[0] + "." + entry[1];
    // The binding was told.
    EXPECT_NE(std::find(Exports().Exclusions().begin(), Exports().Exclusions().end(), entry),
              Exports().Exclusions().end())
        << what;
    const auto cls = Exported(entry[0]);
    // Without the class there is nothing to look up, and the Lua expression below would index nil
    // and raise an error.
    if (cls == nullptr) continue;
    EXPECT_EQ(Eval("return Host." + entry[0] + "['" + entry[1] + "'] == nil"), "true") << what;
    for (const auto* members : {&cls->methods, &cls->statics}) {
      for (const auto& member : *members) {
        if (member.name != entry[1]) continue;
        // An entry of two names excludes the member whatever its parameters, so finding it at all
        // is a failure. A longer entry excludes one overload, and others of that name may remain;
        // the loop below compares their parameter types.
        EXPECT_GT(entry.size(), 2U) << what << " is exported";
        const std::vector<std::string> params(entry.begin() + 2, entry.end());
        for (const auto& overload : member.overloads) {
          std::vector<std::string> types;
          const auto& all = overload->Types().params;
          // A method's first parameter is the object it is called on, which exclusion entries do
          // not list, so it is skipped; statics start at 0. For an entry ending in "integer", a
          // method taking its object and an integer gives the list "integer" and so fails the
          // check.
          for (std::size_t p = members == &cls->methods ? 1 : 0; p < all.size(); ++p)
            types.push_back(all[p].type(names));
          EXPECT_NE(types, params) << what << " is exported with these parameters";
        }
      }
    }
    for (const auto* properties : {&cls->properties, &cls->staticProperties}) {
      // Properties have no overloads, so the name alone decides, even for an entry that lists
      // parameters.
      for (const auto& property : *properties) EXPECT_NE(property.name, entry[1]) << what << " is exported";
    }
  }
}

TEST_F(HostExportsTest, TheWhitelistNamesWhatIsThere) {
  // Has to exist before InitWhitelist and the MethodFilter calls, because the expectations at the
  // end look for messages logged while this test runs.
  engine::LogCapture log;
  LuaExportConfig::InitWhitelist();
  ASSERT_EQ(LuaExportConfig::whitelist.size(), 8U);
  // Four keys match no type: three by a namespace the types do not have, one of a program not here.
  for (const char* key : {"Tweening.Tweens", "UI.Graphic", "UI.GraphicRaycaster", "AudioMiddleware.System"}) {
    EXPECT_TRUE(LuaExportConfig::whitelist.contains(key)) << key;
    EXPECT_EQ(Exports().Find(key), nullptr) << key;
  }
  // Where a key's type is exported, the members it keeps are the type's own, and the filter keeps
  // them and only them.
  for (const auto& [type, kept] : LuaExportConfig::whitelist) {
    const auto cls = Exported(type);
    if (cls == nullptr) continue;
    std::set<std::string> members;
    for (const auto* list : {&cls->methods, &cls->statics}) {
      for (const auto& member : *list) members.insert(member.name);
    }
    // A kept name that matches no method or static would keep nothing, so a misspelt whitelist
    // entry shows up here.
    for (const std::string& name : kept) EXPECT_TRUE(members.contains(name)) << type << "." << name;
    for (const std::string& name : members) {
      // MethodFilter answers true for a member to be dropped, hence the negation: a name in kept
      // must give false, and another member of the same type true.
      EXPECT_EQ(LuaExportConfig::MethodFilter({type, name}), !kept.contains(name)) << type << "." << name;
    }
  }
  EXPECT_TRUE(log.Contains("裁剪 Method Debug LogError false"));
  EXPECT_TRUE(log.Contains("裁剪 Method Debug Log true"));
}

// ---- The definition file -----------------------------------------------------------------------

TEST_F(HostExportsTest, TheDefinitionFileDescribesEveryExport) {
  std::ostringstream out;
  lua::WriteDefinitions(out, Exports());
  const std::string defs = out.str();
  // Compiles the definitions without running them, which is enough to show that the file is valid
  // Lua. On success the compiled chunk is on the stack and is popped below; on failure the error
  // message is there instead, and the assertion prints it.
  ASSERT_EQ(luaL_loadbuffer(state_, defs.data(), defs.size(), "=host_defs"), LUA_OK)
      << lua_tostring(state_, -1);
  lua_pop(state_, 1);

  for (const auto& cls : Exports().Exported()) {
    // The leading newline ties the match to the start of a line. The ending, a newline or " : "
    // before the bases, closes the name, so that a class does not match another whose name merely
    // begins the same way.
    const std::size_t start = defs.find("\n---@class " + cls->name + (cls->bases.empty() ? "\n" : " : "));
    ASSERT_NE(start, std::string::npos) << cls->name;
    // Searching from start + 1 steps over this class's own header. The block runs to the next
    // class header, or to the end of the text for the last class, so a member written under
    // another class does not count.
    const std::size_t end = defs.find("\n---@class ", start + 1);
    const std::string block = defs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    for (const auto* properties : {&cls->properties, &cls->staticProperties}) {
      for (const auto& property : *properties) {
        // The space after the name keeps a property from matching a longer one with the same
        // beginning.
        EXPECT_NE(block.find("---@field " + property.name + " "), std::string::npos)
            << cls->name << "." << property.name;
      }
    }
    for (const auto& member : cls->statics) {
      // Statics are looked for with a dot and methods, below, with a colon, so a member written in
      // the wrong call form is not found. One match is enough, however many overloads the member
      // has.
      EXPECT_NE(block.find("." + member.name + "("), std::string::npos) << cls->name << "." << member.name;
    }
    for (const auto& member : cls->methods) {
      EXPECT_NE(block.find(":" + member.name + "("), std::string::npos) << cls->name << ":" << member.name;
    }
  }

  // Exact samples for what the loop above does not check: parameter order and types, optional
  // callbacks, array results, base classes, read-only marks and the namespace tables. A sample of
  // several lines also fixes the order of those lines. The search covers the whole text, so a
  // sample that is a lone field line is not tied to a particular class.
  const std::vector<std::string> known = {
      "---@param text string\n---@return string\nfunction Host.Crypt.CryptSHA256String(text) end\n",
      "---@param url string\n---@param callback? fun(p1: Zerun.Net.LuaResponse)\n"
      "function Host.Zerun.Net.HttpClient:GetAsync(url, callback) end\n",
      "---@param zipPath string\n---@param outputPath string\n---@param callback? fun(p1: boolean, p2: "
      "string)\n"
      "function Host.FileSystem.Unzip(zipPath, outputPath, callback) end\n",
      "---@param p1 integer\n---@param p2 integer\n---@param p3 integer[]\n---@return CSMatchPatternInfo[]\n"
      "function Host.CSElementPatternHelper.FindAllPatternsOnBoardCS(p1, p2, p3) end\n",
      "\n---@class SceneObject : Object\n",
      "\n---@class LuaManager : Behaviour\n---@field Instance LuaManager # static, read-only\n",
      "---@field timeScale number\n",
      "---@field headers Zerun.Net.NameValueCollection\n",
      "---@field unitList BadgeUnitInfo[]\n",  // a live list, typed as its elements
      "\nHost.Zerun = {}\n\nHost.Zerun.Common = {}\n",
  };
  for (const std::string& text : known) EXPECT_NE(defs.find(text), std::string::npos) << text;
}

}  // namespace
