// The engine's Lua exports as scripts use them.
#include "engine/lua/engine_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/world.h"
#include "lua/convert.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace {

// Gives each test a world and a Lua state with the engine's exports installed. The scripts are
// never handed the world; exports such as Host.Time find the current one themselves.
class EngineLuaTest : public ::testing::Test {
 protected:
  EngineLuaTest() {
    lua::Exports exports;
    RegisterEngineLua(exports);
    lua::InstallHost(L, exports);
  }

  // Evaluates one Lua expression and returns it as text. Wrapping it in tostring lets numbers,
  // booleans and nil be compared alike, and globals left by an earlier DoString can be read here,
  // as both run in the same state.
  std::string Eval(const std::string& expression) {
    lua::DoString(L, "return tostring(" + expression + ")", "=eval", 1);
    // Copied before the pop, since Lua may free its string once it is off the stack.
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }

  // Declared before the Lua state so that it is destroyed after it: whatever the state still holds
  // on closing, the world's objects exist.
  engine::World world;
  lua::State L;
};

TEST_F(EngineLuaTest, ApplicationTellsItsThreeFoldersApart) {
  test_support::TempDir dir;
  engine::AppConfig config;
  config.dataPath = dir.Path() / "files";
  config.packagedAssetsPath = dir.Path() / "assets";
  config.applicationDataPath = dir.Path() / "data";
  engine::Application::Configure(config);
  EXPECT_EQ(Eval("Host.Application.DataPath()"), (dir.Path() / "files").string());
  EXPECT_EQ(Eval("Host.Application.PackagedAssetsPath()"), (dir.Path() / "assets").string());
  EXPECT_EQ(Eval("Host.Application.ApplicationDataPath()"), (dir.Path() / "data").string());
  EXPECT_EQ(Eval("Host.Application.isMobilePlatform"), "false");
  // The configuration is static and would reach later tests, so an empty one is put back.
  engine::Application::Configure(engine::AppConfig{});
}

TEST_F(EngineLuaTest, TimeReadsTheCurrentWorldAndSetsItsScale) {
  world.Step(0.25f);
  EXPECT_EQ(Eval("Host.Time.deltaTime"), "0.25");
  EXPECT_EQ(Eval("Host.Time.frameCount"), "1");
  // The new scale counts from the next Step: 0.25 * 0.5 gives a deltaTime of 0.125, the unscaled
  // value stays 0.25, and the time becomes 0.25 + 0.125 = 0.375. These fractions are exact in
  // binary, so their text can be compared.
  lua::DoString(L, "Host.Time.timeScale = 0.5");
  EXPECT_FLOAT_EQ(world.Time().TimeScale(), 0.5f);
  world.Step(0.25f);
  EXPECT_EQ(Eval("Host.Time.deltaTime"), "0.125");
  EXPECT_EQ(Eval("Host.Time.unscaledDeltaTime"), "0.25");
  EXPECT_EQ(Eval("Host.Time.time"), "0.375");
}

TEST_F(EngineLuaTest, SceneObjectsAreMadeFoundArrangedAndDestroyedFromLua) {
  world.CreateSceneObject("Board");
  // The script leaves its findings in the global result, which Eval reads afterwards. The last
  // entry expects nil from Find for the path of the cell, which is inactive by then.
  lua::DoString(L, R"(
    local board = Host.SceneObject.Find("Board")
    local cell = Host.SceneObject.New("Cell")
    cell.transform:SetParent(board.transform)
    cell.name = "Cell 1"
    cell:SetActive(false)
    result = table.concat({
      board.name, tostring(board.activeSelf), tostring(board.transform.childCount),
      cell.name, tostring(cell.activeSelf), tostring(cell.activeInHierarchy),
      tostring(board.transform.gameObject:GetInstanceID() == board:GetInstanceID()),
      tostring(Host.SceneObject.Find("Board/Cell 1") == nil),
    }, " ")
  )");
  EXPECT_EQ(Eval("result"), "Board true 1 Cell 1 false false true true");
  engine::SceneObject* board = world.Find("/Board");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetTransform().GetChild(0).GetSceneObject().Name(), "Cell 1");

  lua::DoString(L, "Host.SceneObject.Destroy(Host.SceneObject.Find('Board'))");
  // Destroy called from Lua is deferred too, so the board is gone only after a frame.
  world.Step(0.01f);
  EXPECT_EQ(world.Find("Board"), nullptr);
  EXPECT_TRUE(world.RootObjects().empty()) << "the cell went with its parent";
}

TEST_F(EngineLuaTest, SetParentKeepsTheWorldPositionUnlessToldNotTo) {
  // The board stands at x = 10 and each cell starts at x = 1. Keeping the world position makes the
  // local x 1 - 10 = -9; passing false keeps the local x at 1 and moves the cell to 10 + 1 = 11.
  world.CreateSceneObject("Board").GetTransform().SetPosition({10, 0, 0});
  lua::DoString(L, R"(
    local board = Host.SceneObject.Find("Board").transform
    local function cell(name)
      local t = Host.SceneObject.New(name).transform
      t.localPosition = Host.Vector3(1, 2, 3)
      return t
    end
    local stays, moves, explicit = cell("Stays"), cell("Moves"), cell("Explicit")
    stays:SetParent(board)
    moves:SetParent(board, false)
    explicit:SetParent(board, true)
    result = table.concat({stays.localPosition.x, stays.position.x, moves.localPosition.x, moves.position.x,
                           explicit.localPosition.x, tostring(moves.parent == board)}, " ")
  )");
  EXPECT_EQ(Eval("result"), "-9.0 1.0 1.0 11.0 -9.0 true");
}

// Each load of a whole scene is told to the listener Lua set, with the scene it made and how it joined
// the world; the scene's roots drop out of it as they are destroyed.
TEST_F(EngineLuaTest, SceneLoadsAreToldToTheListenerWithTheirScene) {
  test_support::TempDir dir;
  // Two objects without a parent, so the scene starts with a rootCount of 2.
  test_support::WriteText(dir.Path() / "Scenes" / "Two.scene.json",
                          R"({"objects": [{"id": "a", "name": "A"}, {"id": "b", "name": "B"}]})");
  engine::AppConfig config;
  config.packagedAssetsPath = dir.Path();
  engine::Application::Configure(config);
  // The listener has to be set before Load, which calls it before returning: loads[1] is read on
  // the very next line.
  lua::DoString(L,
                "loads = {}\n"
                "Host.SceneFile.sceneLoaded = function(scene, mode)\n"
                "  loads[#loads + 1] = scene\n"
                "  seen = scene.name .. ' ' .. scene.handle .. ' ' .. scene.rootCount .. ' ' .. mode\n"
                "end\n"
                "local roots = Host.SceneFile.Load('Scenes/Two.scene.json')\n"
                "first = loads[1]\n"
                "Host.SceneObject.Destroy(roots[1])");
  // Name from the file name, handle 1, two roots, mode 1 for additive. The text was built during
  // the load, so destroying a root afterwards does not alter it.
  EXPECT_EQ(Eval("seen"), "Two 1 2 1");
  EXPECT_EQ(Eval("Host.LoadSceneMode.Additive"), "1");
  EXPECT_EQ(Eval("first.path"), "Scenes/Two.scene.json");
  world.Step(0.01f);  // the destroyed root goes at the end of the frame
  EXPECT_EQ(Eval("first.rootCount"), "1");
  // The list closes up after the loss of A, so B moves to index 1, and the scene still counts as
  // loaded.
  EXPECT_EQ(Eval("first:GetRootGameObjects()[1].name"), "B");
  EXPECT_EQ(Eval("first.isLoaded"), "true");

  lua::DoString(L, "Host.SceneFile.Load('Scenes/Two.scene.json')");
  // Loading the same file again makes a new scene with the next handle.
  EXPECT_EQ(Eval("seen"), "Two 2 2 1");
  // Setting the listener to nil ends the calls, so this third load leaves the list at two.
  lua::DoString(L, "Host.SceneFile.sceneLoaded = nil; Host.SceneFile.Load('Scenes/Two.scene.json')");
  EXPECT_EQ(Eval("#loads"), "2");
  engine::Application::Configure(engine::AppConfig{});
}

TEST_F(EngineLuaTest, ComponentsReachTheirObjectAndBehavioursAreEnabledFromLua) {
  engine::Behaviour& behaviour = world.CreateSceneObject("Switch").AddComponent<engine::Behaviour>();
  // The world keeps ownership; Lua gets a handle to the behaviour. lua_setglobal then takes the
  // pushed value off the stack again.
  lua::Convert<engine::Behaviour*>::Push(L, &behaviour);
  lua_setglobal(L, "switch");
  lua::DoString(L, R"(
    switch.enabled = false
    result = tostring(switch.enabled) .. " " .. switch.gameObject.name .. " " .. tostring(switch.transform.childCount)
  )");
  EXPECT_EQ(Eval("result"), "false Switch 0");
  // Asked on the C++ side, to show that the script changed the behaviour itself.
  EXPECT_FALSE(behaviour.Enabled());
}

TEST_F(EngineLuaTest, DebugWritesTheLogAtItsLevels) {
  engine::LogCapture log;
  lua::DoString(L, R"(
    Host.Debug.Log("info line")
    Host.Debug.LogWarning("warning line")
    Host.Debug.LogError("error line")
  )");
  // An assertion that stops the test, because the lines below index into the list.
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text, "info line");
  EXPECT_EQ(log.Lines()[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(log.Lines()[2].level, engine::LogLevel::Error);
}

}  // namespace
