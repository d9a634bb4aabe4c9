/*
 * Checks how a component ties an engine object to a Lua table: how the table is made, filled with
 * references and texts, driven through its hooks, and let go. Scenes are built from JSON by the
 * helpers below, and the fixture's Lua classes record their hooks, so most tests compare an
 * ordered list of calls. Binding comes first and can be set off by another component's reference;
 * Awake and OnEnable follow once the object is active, and Start waits for a frame. Later tests
 * cover lookup by class, failed constructors, per-frame updates, teardown, and edits to the named
 * values.
 */
#include "luahost/lua_component.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "lua/error.h"
#include "lua/table.h"
#include "lua/type_error.h"
#include "lua_component_fixture.h"
#include "luahost/lua_component_helper.h"
#include "luahost/reference_container.h"
#include "support/lua_chunks.h"

namespace luahost_test {
namespace {

// A LuaComponent of type `type` on an object `name`, with references and texts as JSON lists.
std::string Object(const std::string& id, const std::string& type, const std::string& references = "[]",
                   const std::string& strings = "[]", const std::string& extra = "") {
  // The id doubles as the name, so references and Find use the same word. The arguments go into
  // the JSON unescaped, and `extra` follows the name, so it must begin with a comma, as in the
  // inactive objects below.
  return R"({"id": ")" + id + R"(", "name": ")" + id + R"(")" + extra +
         R"(, "components": [{"type": "LuaComponent", "fields": {"m_type": ")" + type +
         R"(", "m_objectReference": )" + references + R"(, "m_strings": )" + strings + "}}]}";
}

// Naming the component makes the reference resolve to the LuaComponent on that object rather than
// to the object itself.
std::string ComponentRef(const std::string& name, const std::string& id) {
  return R"({"name": ")" + name + R"(", "value": {"ref": ")" + id + R"(", "component": "LuaComponent"}})";
}

TEST_F(LuaComponentTest, ComponentsThatReferToEachOtherGetEachOthersTables) {
  Start(Classes("class('Peer')"));
  Load(R"({"objects": [)" + Object("A", "Peer", "[" + ComponentRef("other", "B") + "]") + "," +
       Object("B", "Peer", "[" + ComponentRef("other", "A") + "]") + "]}");
  // A binds B on its way; B finds A being bound and takes its table as it is.
  EXPECT_EQ(TakeCalls(), "create Peer, create Peer, A Awake, A OnEnable, B Awake, B OnEnable");
  // Two tables were made and both directions lead to them, so the cycle was closed without making
  // a second table for A.
  EXPECT_EQ(Eval("instances.A.other == instances.B and instances.B.other == instances.A"), "true");
}

TEST_F(LuaComponentTest, AReferencedComponentOnAnInactiveObjectIsBoundButAwakesWithItsObject) {
  Start(Classes("class('Peer')"));
  auto roots = Load(R"({"objects": [)" + Object("A", "Peer", "[" + ComponentRef("hidden", "B") + "]") + "," +
                    Object("B", "Peer", "[]", "[]", R"(, "active": false)") + "]}");
  // B was made because A refers to it, but its hooks wait: binding needs no active object, while
  // Awake does.
  EXPECT_EQ(TakeCalls(), "create Peer, create Peer, A Awake, A OnEnable");
  EXPECT_EQ(Eval("instances.A.hidden == instances.B"), "true");
  roots[1]->SetActive(true);
  EXPECT_EQ(TakeCalls(), "B Awake, B OnEnable");  // bound already: not made again
  // Start is held back to the first frame for both objects, although A awoke much earlier, and
  // runs before that frame's update.
  world.Step(0.1f);
  EXPECT_EQ(TakeCalls(), "A Start, B Start, update 0.10000000149012, late");
}

TEST_F(LuaComponentTest, AFlaggedContainerIsMergedOneLevelDeepAndAnUnflaggedOneIsAnObject) {
  Start(Classes("class('Holder')"));
  // A refers to two containers. IsNeedSetValueToLua on the first makes its entries x and inner
  // fields of A's table, in place of a field named flagged. The second has no flag and arrives as
  // a container object to be asked by name.
  Load(R"({"objects": [)" +
       Object("A", "Holder",
              R"([{"name": "flagged", "value": {"ref": "merged", "component": "ReferenceContainer"}},
                  {"name": "plain", "value": {"ref": "lookup", "component": "ReferenceContainer"}}])") +
       R"(, {"id": "merged", "name": "Merged", "components": [{"type": "ReferenceContainer", "fields": {
              "IsNeedSetValueToLua": true, "m_objectReference": [
                {"name": "x", "value": {"ref": "X"}},
                {"name": "inner", "value": {"ref": "lookup", "component": "ReferenceContainer"}}]}}]},
           {"id": "lookup", "name": "Lookup", "components": [{"type": "ReferenceContainer", "fields": {
              "m_objectReference": [{"name": "y", "value": {"ref": "Y"}}, {"name": "y", "value": {"ref": "X"}}]}}]},
           {"id": "X", "name": "X"}, {"id": "Y", "name": "Y"}]})");
  EXPECT_EQ(Eval("instances.A.flagged"), "nil");
  EXPECT_EQ(Eval("instances.A.x.name"), "X");
  // The container found inside the merged one is pushed as the object it is.
  EXPECT_EQ(Eval("instances.A.inner == instances.A.plain"), "true");
  EXPECT_EQ(Eval("tostring(instances.A.plain)"), "ReferenceContainer");
  // A lookup: the later entry of a name wins.
  EXPECT_EQ(Eval("instances.A.plain:GetObjRefByName('y').name"), "X");
  EXPECT_EQ(Eval("tostring(instances.A.plain:GetObjRefByName(''))"), "nil");
  EXPECT_EQ(Eval("tostring(instances.A.plain:GetObjRefByName('z'))"), "nil");
}

TEST_F(LuaComponentTest, LaterEntriesOverwriteEarlierOnesAndTextsOverwriteReferences) {
  Start(Classes("class('Labels')"));
  // title is given as a reference and as a text, dup twice as a reference, and none and empty have
  // no value.
  Load(R"({"objects": [)" +
       Object("A", "Labels",
              R"([{"name": "title", "value": {"ref": "X"}}, {"name": "dup", "value": {"ref": "X"}},
                  {"name": "dup", "value": {"ref": "Y"}}, {"name": "none", "value": null}])",
              R"([{"name": "title", "value": "Hello"}, {"name": "empty", "value": null}])") +
       R"(, {"id": "X", "name": "X"}, {"id": "Y", "name": "Y"}]})");
  // Texts are written after references, so the text replaces object X under the same name.
  EXPECT_EQ(Eval("instances.A.title"), "Hello");
  EXPECT_EQ(Eval("instances.A.dup.name"), "Y");
  EXPECT_EQ(Eval("tostring(instances.A.none) .. tostring(instances.A.empty)"), "nilnil");
}

// Lua code run while a component is bound (here the constructor of one it refers to) may change the
// component's values; the table gets them as they are then, not as they were when binding began.
TEST_F(LuaComponentTest, ValuesChangedWhileBindingReachTheTableAsTheyAreThen) {
  // The replacement keeps the fixture's function in a local and calls it at the end. Making B's
  // table for A's reference changes A's text from first to changed, so A's texts have to be read
  // after its references are resolved.
  Start(Classes(R"(
    class('Holder')
    class('Changer')
    local create = CreateLuaComponentByName
    function CreateLuaComponentByName(go, name)
      if name == 'Changer' then
        Host.SceneObject.Find('A'):GetComponent('LuaComponent'):SetStrings('label', 'changed')
      end
      return create(go, name)
    end
  )"));
  Load(R"({"objects": [)" +
       Object("A", "Holder", "[" + ComponentRef("changer", "B") + "]",
              R"([{"name": "label", "value": "first"}])") +
       "," + Object("B", "Changer") + "]}");
  EXPECT_EQ(Eval("instances.A.label"), "changed");
  EXPECT_EQ(Eval("instances.A.changer == instances.B"), "true");
}

TEST_F(LuaComponentTest, AddLuaComponentOnAnInactiveObjectBindsAtOnceAndAwakesWithTheObject) {
  Start(Classes("Added = class('Added')"));
  // The object is switched off before the component is added, which separates binding from
  // awaking: AddLuaComponent has to return the finished table although no hook has run.
  lua::DoString(L(), R"(
    go = Host.SceneObject.New('Fresh')
    go:SetActive(false)
    local t = go:AddLuaComponent(Added)
    record('got', tostring(getmetatable(t) == Added), tostring(t == instances.Fresh))
  )");
  EXPECT_EQ(TakeCalls(), "create by type, got true true");
  EXPECT_EQ(world.Find("Fresh"), nullptr);  // inactive, so Find does not see it
  lua::DoString(L(), "go:SetActive(true)");
  EXPECT_EQ(TakeCalls(), "Fresh Awake, Fresh OnEnable");
  world.Step(0.1f);
  EXPECT_EQ(TakeCalls(), "Fresh Start, update 0.10000000149012, late");

  // Without "_system_type" the type name is the class table's identity.
  const auto added = test_support::EvalAs<lua::Table>(L(), "Added");
  // The object is active by now, so Find sees it again.
  auto* component = world.Find("Fresh")->GetComponent<LuaComponent>();
  // The same identity is kept in two forms: as decimal text in m_type and as a number in MetaHash.
  EXPECT_EQ(component->m_type, std::to_string(added.Identity()));
  EXPECT_EQ(component->MetaHash(), added.Identity());

  // An active object is active again afterwards.
  lua::DoString(L(), "local t = go:AddLuaComponent(class('Second', {_system_type = 'Second'}))");
  EXPECT_TRUE(world.Find("Fresh")->ActiveSelf());
  // The list keeps the order of adding, so index 1 is the component just added. Its type comes
  // from _system_type this time.
  EXPECT_EQ(world.Find("Fresh")->GetComponents<LuaComponent>()[1]->m_type, "Second");
}

TEST_F(LuaComponentTest, GetLuaComponentFindsByIdentityThenByName) {
  // The fixture fills in __meta only where it is nil, so the explicit false stays and Legacy's
  // instances give no class identity.
  Start(Classes(R"(
    Anonymous = class('Anonymous')
    -- Its instances carry no class table, so only their type name finds them.
    Legacy = class('Legacy', {__meta = false, _system_type = 'Legacy'})
  )"));
  lua::DoString(L(), "go = Host.SceneObject.New('Holder'); byIdentity = go:AddLuaComponent(Anonymous)");
  // Placed as a scene would: typed before it awakes, and bound then by name.
  engine::SceneObject& holder = *world.Find("Holder");
  // On an active object the component would awake as it is added, before SetType could name its
  // class.
  holder.SetActive(false);
  holder.AddComponent<LuaComponent>().SetType("Legacy");
  holder.SetActive(true);
  // `instances` is keyed by object name, so this second component has replaced the first under
  // Holder. The first is still at hand as byIdentity.
  lua::DoString(L(), "legacy = instances.Holder");
  EXPECT_EQ(Eval("legacy ~= byIdentity and getmetatable(legacy) == Legacy"), "true");
  EXPECT_EQ(Eval("go:GetLuaComponent(Anonymous) == byIdentity"), "true");
  EXPECT_EQ(Eval("go:GetLuaComponent(Legacy) == legacy"), "true");
  // A fresh table has an identity that no component carries, so this match can come from the type
  // name alone.
  EXPECT_EQ(Eval("go:GetLuaComponent({_system_type = 'Legacy'}) == legacy"), "true");
  EXPECT_EQ(Eval("go:GetLuaComponent({_system_type = 'Nobody'})"), "nil");
  // A class without "_system_type" is found by the second pass too: its type name is its identity.
  lua::DoString(L(), "go:GetComponent('LuaComponent').MetaHash = 0");
  // GetComponent gave the first component, the Anonymous one, and its MetaHash is now 0. The
  // identity pass misses it, and the identity written out in m_type still matches.
  EXPECT_EQ(Eval("go:GetLuaComponent(Anonymous) == byIdentity"), "true");

  engine::LogCapture log;
  // A nil class is logged and answered with nil; no Lua error is raised.
  EXPECT_EQ(Eval("go:GetLuaComponent(nil)"), "nil");
  EXPECT_EQ(Eval("go:AddLuaComponent(nil)"), "nil");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "GetLuaComponent 传入的 LuaTable 为 nil"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AddLuaComponent 传入的 LuaTable 为 nil"));
}

// A constructor that gives no table fails the call and leaves no half-made component behind.
TEST_F(LuaComponentTest, AddLuaComponentRefusesAConstructorThatGivesNoTable) {
  // The constructor returns the class's `made` field: nil for NoTable and 42 for Number, which are
  // two separate refusals with their own messages.
  Start(Classes(R"(
    function CreateLuaComponentByType(go, c) return c.made end
    NoTable = class('NoTable')
    Number = class('Number', {made = 42})
  )"));
  const struct {
    const char* type;
    const char* error;
  } cases[] = {{"NoTable", "CreateLuaComponentByType gave no table"},
               {"Number", "table expected, got number"}};
  for (const auto& c : cases) {
    const std::string error = test_support::ErrorOf(
        L(), std::string("Host.SceneObject.New('Bad'):AddLuaComponent(") + c.type + ")");
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // The object made for the call is still there, but the component added to it has been taken
    // off again.
    engine::SceneObject& bad = *world.Find("Bad");
    EXPECT_TRUE(bad.GetComponents<LuaComponent>().empty()) << c.type;
    // The next case makes another object named Bad, and Find must not come upon this one.
    world.DestroyImmediate(bad);
  }
}

// Binding by name fails the same way whether or not it binds another component on the way, and the
// component stays unbound.
TEST_F(LuaComponentTest, BindingByNameRefusesWhatIsNotATableAndKeepsTheConstructorsError) {
  // The replacement fails for three type names and hands the rest to the fixture's function.
  // BadAwake does get a table, but its Awake is 42, so the failure comes later, when the hook is
  // read from the table as a function.
  Start(Classes(R"(
    class('Peer')
    class('BadAwake', {Awake = 42})
    local create = CreateLuaComponentByName
    function CreateLuaComponentByName(go, name)
      if name == 'Nil' then return nil end
      if name == 'Number' then return 42 end
      if name == 'Raises' then error('cannot make ' .. name) end
      return create(go, name)
    end
  )"));
  // A traceback is expected only for Raises, where Lua code itself raised the error. The others
  // are refused on the C++ side after the constructor has returned.
  const struct {
    const char* type;
    const char* error;
    bool traceback;
  } cases[] = {
      {"Nil", "LuaComponent.Init: CreateLuaComponentByName gave no table for 'Nil' on A (LuaComponent)",
       false},
      {"Number", "table expected, got number", false},
      {"Raises", "cannot make Raises", true},
      {"BadAwake", "field 'Awake': function expected, got number", false}};
  // The first list has no references; the second makes A bind B on the way. The outcome must be
  // the same.
  for (const char* references : {"[]",
                                 "[{\"name\": \"peer\", \"value\": {\"ref\": \"B\", \"component\": "
                                 "\"LuaComponent\"}}]"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.type) + " with references " + references);
      // Both objects are inactive, so loading binds neither. GetLuaTable below starts the binding,
      // and its exception comes straight to the test.
      auto roots = Load(R"({"objects": [)" + Object("A", c.type, references, "[]", R"(, "active": false)") +
                        "," + Object("B", "Peer", "[]", "[]", R"(, "active": false)") + "]}");
      auto* component = roots[0]->GetComponent<LuaComponent>();
      // The failures are not one exception type. Those that are lua::Error have their traceback
      // compared with the table; any other must belong to a case that expects none.
      try {
        component->GetLuaTable();
        ADD_FAILURE() << "bound";
      } catch (const lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        EXPECT_EQ(!e.Traceback().empty(), c.traceback);
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        EXPECT_FALSE(c.traceback);
      }
      // A failed binding must not count as done.
      EXPECT_FALSE(component->IsInitd());
      for (engine::SceneObject* root : roots) world.DestroyImmediate(*root);
    }
  }
}

TEST_F(LuaComponentTest, CallRunsFunctionsAndLogsFieldsThatAreNone) {
  Start(
      Classes("class('Caller', {count = 3, Poke = function(self) record('poked', tostring(self == "
              "instances.A)) end})"));
  Load(R"({"objects": [)" + Object("A", "Caller") + "]}");
  ClearCalls();
  engine::LogCapture log;
  lua::DoString(L(), R"(
    local component = Host.SceneObject.Find('A'):GetComponent('LuaComponent')
    component:Call('Poke')
    component:Call('missing')
    component:Call('count')
  )");
  EXPECT_EQ(TakeCalls(), "poked true");
  // Three calls leave one line: Poke ran with the instance as self, the absent field was passed
  // over in silence, and count, a number and no function, was reported.
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].text, "找不到该方法：Caller:count()");
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
}

TEST_F(LuaComponentTest, AnUpdateIsRegisteredWhileEnabledAndCalledWithTheFrameTime) {
  Start(Classes("class('Ticker', {Update = function(self, dt) record('tick', dt) end})"));
  auto roots = Load(R"({"objects": [)" + Object("T", "Ticker") + "]}");
  auto* component = roots[0]->GetComponent<LuaComponent>();
  // Enabling during Load registered the update, before any frame has run.
  EXPECT_EQ(manager->UpdateCount(), 1u);
  ClearCalls();
  world.Step(0.25f);
  // The component's Start precedes the manager's own update, and registered updates follow it with
  // the same frame time. 0.25 is exact as a float, so it prints without the tail that 0.1 shows.
  EXPECT_EQ(TakeCalls(), "T Start, update 0.25, tick 0.25, late");
  // Disabling removes the entry at once, so the next frame has no tick. Enabling again brings the
  // tick back without a second Start.
  component->SetEnabled(false);
  EXPECT_EQ(manager->UpdateCount(), 0u);
  world.Step(0.25f);
  EXPECT_EQ(TakeCalls(), "T OnDisable, update 0.25, late");
  component->SetEnabled(true);
  world.Step(0.5f);
  EXPECT_EQ(TakeCalls(), "T OnEnable, update 0.5, tick 0.5, late");
  // Destroy takes effect at the end of the frame: the object still ticks once, and OnDisable and
  // OnDestroy come after the late call.
  world.Destroy(*roots[0]);
  world.Step(0.5f);
  EXPECT_EQ(TakeCalls(), "update 0.5, tick 0.5, late, T OnDisable, T OnDestroy");
  EXPECT_EQ(manager->UpdateCount(), 0u);
}

TEST_F(LuaComponentTest, AnErrorInUpdateReachesTheFrameAndTheNextEntriesWait) {
  Start(Classes(R"(
    class('Broken', {Update = function(self) error('update failed') end})
    class('Fine', {Update = function(self) record('fine') end})
  )"));
  Load(R"({"objects": [)" + Object("B", "Broken") + "," + Object("F", "Fine") + "]}");
  ClearCalls();
  engine::LogCapture log;
  // Broken is loaded, and so registered, before Fine. Its error ends the pass over the updates, so
  // Fine is not reached in this frame, and the error is logged instead of leaving Step.
  world.Step(0.1f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "update failed"));
  EXPECT_EQ(Calls().find("fine"), std::string::npos);
}

TEST_F(LuaComponentTest, TeardownRunsEveryUIDestroyFirstThenDisposesAndTheComponentsStayUnbound) {
  Start(Classes(R"(
    class('Screen', {OnUIDestroy = function(self) record(self.gameObject.name, 'OnUIDestroy') end,
                     Update = function(self) end})
    function LuaDestroy() record('LuaDestroy') end
  )"));
  // B is inactive but gets bound through A's reference, so the teardown has to deal with a table
  // whose object never awoke. C is bound on its own.
  auto roots =
      Load(R"({"objects": [)" + Object("A", "Screen", "[" + ComponentRef("b", "B") + "]") + "," +
           Object("B", "Screen", "[]", "[]", R"(, "active": false)") + "," + Object("C", "Screen") + "]}");
  ClearCalls();
  auto* a = roots[0]->GetComponent<LuaComponent>();
  // Running it by hand here means the teardown must leave A out of its OnUIDestroy round.
  a->UIDestroy();
  a->UIDestroy();  // runs once
  EXPECT_EQ(TakeCalls(), "A OnUIDestroy");
  // Taken before the restart, because the teardown's calls are recorded in this environment and
  // read back from it below.
  lua_State* L = this->L();
  manager->Restart();  // tears down now, starts again on a later frame
  // Inactive ones too; disposing calls "OnDestroy".
  EXPECT_EQ(Eval(L, "table.concat(calls, ', ')"),
            "B OnUIDestroy, C OnUIDestroy, A OnDestroy, B OnDestroy, C OnDestroy, LuaDestroy");
  // The table is gone but the component still counts as initialised, so asking for the table does
  // not bind it anew.
  EXPECT_FALSE(a->GetLuaTable());
  EXPECT_TRUE(a->IsInitd());
  // Still registered: once the Lua side is back, each frame says the table is gone.
  engine::LogCapture log;
  // The restart happens on a later frame, so several are stepped to reach one where the updates
  // run again.
  for (int frame = 0; frame < 3; ++frame) world.Step(0.1f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Others]LuaTable is null Screen"));
}

TEST_F(LuaComponentTest, AComponentWithoutATypeStaysUnboundAndOthersGetNil) {
  Start(Classes("class('Peer')"));
  engine::LogCapture log;
  Load(R"({"objects": [)" + Object("A", "Peer", "[" + ComponentRef("empty", "E") + "]") + "," +
       Object("E", "") + "]}");
  // E reports the missing type, and the report does not stop A: it is made and awakes as usual,
  // with nothing under `empty`.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Others]lua type is not specified on E (LuaComponent)"));
  EXPECT_EQ(TakeCalls(), "create Peer, A Awake, A OnEnable");
  EXPECT_EQ(Eval("instances.A.empty"), "nil");
}

TEST_F(LuaComponentTest, NamedValuesChangeTheListsAndTheBoundTable) {
  Start(Classes("class('Values')"));
  auto roots = Load(R"({"objects": [)" +
                    Object("A", "Values", R"([{"name": "target", "value": {"ref": "X"}}])",
                           R"([{"name": "label", "value": "old"}])") +
                    R"(, {"id": "X", "name": "X"}]})");
  auto* component = roots[0]->GetComponent<LuaComponent>();
  component->SetStrings("label", "new");
  // A name that is not in the list yet is appended there, but the bound table is left alone. A
  // known name changes both.
  component->SetStrings("added", "only in the list");
  EXPECT_EQ(Eval("instances.A.label .. ' ' .. tostring(instances.A.added)"), "new nil");
  EXPECT_EQ(component->m_strings.back(), (LuaComponent::String{"added", "only in the list"}));

  // A value of the wrong kind clears the entry: a text given for a reference and an object given
  // for a text both leave nil. The name nobody is in neither list.
  lua::DoString(L(), R"(
    local c = Host.SceneObject.Find('A'):GetComponent('LuaComponent')
    c:SetValueForName('target', 'a text is no object')
    c:SetValueForName('label', Host.SceneObject.Find('X'))
    c:SetValueForName('nobody', 1)
  )");
  EXPECT_EQ(Eval("tostring(instances.A.target) .. ' ' .. tostring(instances.A.label)"), "nil nil");
  EXPECT_EQ(component->GetObject("target"), nullptr);
  // The entry stays in the list with no value, which differs from removing it.
  EXPECT_FALSE(component->m_strings[0].value.has_value());
  // An object for a reference entry fits, so the list and the bound table both take it, and the
  // entry cleared above works again.
  component->SetValueForName("target", static_cast<engine::Object*>(roots[1]));
  EXPECT_EQ(Eval("instances.A.target.name"), "X");
  EXPECT_EQ(component->GetObject<engine::SceneObject>("target"), roots[1]);
  EXPECT_EQ(component->GetObject<engine::SceneObject>("missing"), nullptr);
  // An absent name gives null, but an entry holding another type throws, so a wrong type cannot
  // pass for a missing value.
  EXPECT_THROW(component->GetObject<engine::Transform>("target"), lua::TypeError);
  // The lists are live in Lua too.
  lua::DoString(
      L(), "table.insert(Host.SceneObject.Find('A'):GetComponent('LuaComponent').m_strings, {name = 'x'})");
  // label, added and the x inserted from Lua make three: table.insert worked on the component's
  // own list and not on a copy.
  EXPECT_EQ(component->m_strings.size(), 3u);
}

}  // namespace
}  // namespace luahost_test
