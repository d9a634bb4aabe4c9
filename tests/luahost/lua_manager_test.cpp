/*
 * Drives a LuaManager through the frames of a small world and checks what reaches Lua, what
 * reaches the host, and what is left after a teardown or a failure. A test usually passes an entry
 * module to Start, which packages it and runs Initialize; world.Step then plays frames, and Eval
 * reads the Lua globals the module filled in. Extra source given to RecordingEntry runs after the
 * recording functions are defined, so a function defined there again replaces the recording one.
 * The later tests follow environments past a restart, a second Initialize and the end of their
 * manager. The manager instance, the audio service and the time scale are reached through statics,
 * so their state is not confined to one fixture object.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "lua/error.h"
#include "lua/function.h"
#include "lua_host_fixture.h"
#include "luahost/disposable_behaviour.h"
#include "luahost/kept_environments.h"
#include "luahost/lua_audio_manager.h"
#include "luahost/lua_environment.h"

namespace luahost_test {
namespace {

class LuaManagerTest : public LuaHostTest {};

// Registration happens while the entry module runs, so the update is already in the list when
// Initialize returns. The %g format keeps six significant digits, which turns the float 0.1f into
// 0.1 instead of 0.10000000149012.
const char* kRegisteredRecorder = R"(
  function registered(dt) calls[#calls + 1] = string.format("registered %g", dt) end
  Host.LuaManager.Instance:RegisterUpdate(registered)
)";

// A step of 0.1 at time scale 0.5 is 0.05 of game time: the registered update gets 0.05, while
// LuaUpdate gets the 0.1 that was there before scaling. At scale 0 both get 0.
TEST_F(LuaManagerTest, FrameTimeReachesLuaUnscaledAndRegisteredUpdatesScaled) {
  struct Case {
    float timeScale;
    const char* expected;
  };
  const Case cases[] = {
      {1.0f, "update 0.1, registered 0.1"},
      {0.5f, "update 0.1, registered 0.05"},
      {0.0f, "update 0, registered 0"},  // no division by a zero time scale
  };
  Start(RecordingEntry("function LuaUpdate(dt) calls[#calls + 1] = string.format('update %g', dt) end\n" +
                       std::string(kRegisteredRecorder)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeScale);
    engine::Time::SetTimeScale(c.timeScale);
    // Each case starts with an empty list, so that its expected text covers one frame only.
    lua::DoString(L(), "calls = {}");
    world.Step(0.1f);
    // Only the frame's update calls: physics and late frames are recorded too.
    EXPECT_EQ(Eval("(function() local t = {} for _, c in ipairs(calls) do "
                   "if c:match('update') or c:match('registered') then t[#t + 1] = c end end return "
                   "table.concat(t, ', ') end)()"),
              c.expected);
  }
}

// A pause or focus change made before Initialize is not replayed afterwards, and one made after
// the teardown is not delivered.
TEST_F(LuaManagerTest, FrameFunctionsRunOnlyWhileInitialised) {
  world.Step(0.1f);
  world.SetPaused(true);
  world.SetFocus(false);
  Start(RecordingEntry());
  EXPECT_EQ(Calls(), "");

  world.SetPaused(false);
  // With the fixed step equal to the frame step, one frame holds exactly one fixed update.
  world.Time().SetFixedDeltaTime(0.1f);
  world.Step(0.1f);
  // Lua turns a float into text with 14 significant digits, so 0.1f shows its rounding here. Focus
  // does not appear because it was lost before Start and has not changed since.
  EXPECT_EQ(Calls(), "pause false, fixed, update 0.10000000149012, late");

  lua::DoString(L(), "calls = {}");
  manager->SetEnabled(false);  // tears down
  EXPECT_FALSE(manager->Initialized);
  world.Step(0.1f);
  world.SetFocus(true);
  // Calls still reads the old list, because disabling the manager leaves its environment
  // reachable. The later frame and the focus change added nothing after LuaDestroy.
  EXPECT_EQ(Calls(), "destroy");
}

// The accumulator starts at 1.0 and a tick takes one second off. The first half second makes 1.5,
// which ticks and leaves 0.5; the next makes exactly 1.0, which is not above the limit. Halves are
// exact in binary, so the comparison has no rounding in it.
TEST_F(LuaManagerTest, TickComesOnlyWhenTheAccumulatorIsStrictlyAboveOneSecond) {
  Start(RecordingEntry());
  const long expectedTicks[] = {1, 1, 2, 2, 3};  // 1.5, then 1.0 (no tick), 1.5, 1.0, 1.5
  for (long expected : expectedTicks) {
    world.Step(0.5f);
    EXPECT_EQ(manager->LuaEnvironment()->TickCount(), expected);
  }
}

// Only the first interval is 29 seconds. The second collection comes 30 seconds after the first,
// at step 59, so the loop of 29 further steps must still show a count of 1.
TEST_F(LuaManagerTest, FirstFullCollectionAfterTwentyNineRealSeconds) {
  Start(RecordingEntry());
  engine::Time::SetTimeScale(0.0f);  // real time counts, not game time
  for (int frame = 1; frame <= 28; ++frame) world.Step(1.0f);
  EXPECT_EQ(manager->LuaEnvironment()->FullGcCount(), 0);
  world.Step(1.0f);
  EXPECT_EQ(manager->LuaEnvironment()->FullGcCount(), 1);
  for (int frame = 1; frame <= 29; ++frame) world.Step(1.0f);
  EXPECT_EQ(manager->LuaEnvironment()->FullGcCount(), 1);
  world.Step(1.0f);
  EXPECT_EQ(manager->LuaEnvironment()->FullGcCount(), 2);
}

// Registering the same function twice gives two calls a frame, so the count goes to 2. One removal
// leaves one entry, and the next frame adds only 1, making 3.
TEST_F(LuaManagerTest, UpdateListKeepsDuplicatesAndRemovesOneEntryAtATime) {
  Start(RecordingEntry(R"(
    count = 0
    function counted() count = count + 1 end
    local m = Host.LuaManager.Instance
    m:RegisterUpdate(counted)
    m:RegisterUpdate(counted)
  )"));
  world.Step(0.1f);
  EXPECT_EQ(Eval("count"), "2");
  lua::DoString(L(), "Host.LuaManager.Instance:UnregisterUpdate(counted)");
  world.Step(0.1f);
  EXPECT_EQ(Eval("count"), "3");
  // A new closure equals no registered function, so the call changes nothing and raises no error.
  lua::DoString(L(), "Host.LuaManager.Instance:UnregisterUpdate(function() end)");  // no such entry
  EXPECT_EQ(manager->UpdateCount(), 1u);
}

// The list starts with 201 entries. The loop removes the 193 numbers from 4 to 200 that are not
// multiples of 50, and the last call removes one entry of the first function, which leaves 7.
TEST_F(LuaManagerTest, ManyEntriesRemovedInAnyOrderLeaveTheRestInTheirOrder) {
  // Enough entries that removing most of them compacts the list; the first one is there twice.
  Start(RecordingEntry(R"(
    log = {}
    fns = {}
    local m = Host.LuaManager.Instance
    for i = 1, 200 do
      fns[i] = function() log[#log + 1] = i end
      m:RegisterUpdate(fns[i])
    end
    m:RegisterUpdate(fns[1])
  )"));
  lua::DoString(L(), R"(
    local m = Host.LuaManager.Instance
    for i = 200, 4, -1 do
      if i % 50 ~= 0 then m:UnregisterUpdate(fns[i]) end
    end
    m:UnregisterUpdate(fns[1])  -- the earlier of its two entries
  )");
  EXPECT_EQ(manager->UpdateCount(), 7u);
  world.Step(0.1f);
  // The closing 1 shows which duplicate went: the entry at the front was removed and the one at
  // the end kept its place.
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "2 3 50 100 150 200 1");

  // Entries added after a removal has made the index are found as well as the ones before them.
  lua::DoString(L(), R"(
    log = {}
    local m = Host.LuaManager.Instance
    m:UnregisterUpdate(fns[50])
    for i = 201, 202 do
      fns[i] = function() log[#log + 1] = i end
      m:RegisterUpdate(fns[i])
    end
    m:UnregisterUpdate(fns[201])
  )");
  // One removal, two additions and one more removal bring the 7 back to 7. Entry 202 must come
  // last, after the survivors in their old order.
  EXPECT_EQ(manager->UpdateCount(), 7u);
  world.Step(0.1f);
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "2 3 100 150 200 1 202");
}

// A pass runs the entries that were in the list when it began. If the entry for later took over
// the place of second during the pass, it would run a frame too early, and the first expected text
// would show it.
TEST_F(LuaManagerTest, ChangesDuringAPassTakeEffectOnTheNextFrame) {
  Start(RecordingEntry(R"(
    log = {}
    local m = Host.LuaManager.Instance
    function late() log[#log + 1] = "late" end
    function second() log[#log + 1] = "second" end
    function later() log[#log + 1] = "later" end
    function first()
      log[#log + 1] = "first"
      if not done then
        done = true
        m:RegisterUpdate(late)       -- runs from the next frame
        m:UnregisterUpdate(second)   -- still runs in this pass
        m:RegisterUpdate(later)      -- may be handed what the removed entry let go of
      end
    end
    m:RegisterUpdate(first)
    m:RegisterUpdate(second)
  )"));
  world.Step(0.1f);
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "first second");
  world.Step(0.1f);
  // The log is not cleared between frames, so the first two words belong to the first frame. The
  // flag done stops the second frame from changing the list again.
  EXPECT_EQ(Eval("table.concat(log, ' ')"), "first second first late later");
}

// Errors raised in a frame go to the log and do not leave world.Step. LuaUpdate runs before the
// registered updates, so its failure skips their whole pass, and a failing entry skips the entries
// after it. Neither failure removes an entry or disables the manager.
TEST_F(LuaManagerTest, AnErrorEndsTheFrameStepAndTheNextFrameRunsAgain) {
  Start(RecordingEntry(R"(
    failUpdate, failFirst, runs = false, false, {}
    function LuaUpdate() if failUpdate then error("update failed") end end
    local m = Host.LuaManager.Instance
    m:RegisterUpdate(function() runs[#runs + 1] = "a"; if failFirst then error("a failed") end end)
    m:RegisterUpdate(function() runs[#runs + 1] = "b" end)
  )"));
  engine::LogCapture log;
  lua::DoString(L(), "failUpdate = true");
  world.Step(0.1f);
  EXPECT_EQ(Eval("#runs"), "0");  // the update pass did not run
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "update failed"));

  lua::DoString(L(), "failUpdate, failFirst = false, true");
  world.Step(0.1f);
  EXPECT_EQ(Eval("table.concat(runs)"), "a");  // the rest of the pass is skipped
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "a failed"));

  lua::DoString(L(), "failFirst = false");
  world.Step(0.1f);
  // The first a is from the failed pass, since that entry records itself before it raises; the
  // healthy frame then adds a and b.
  EXPECT_EQ(Eval("table.concat(runs)"), "aab");
}

// The error is passed on to the caller of Initialize with its Lua traceback, not just logged as a
// frame error is.
TEST_F(LuaManagerTest, EntryErrorLeavesTheManagerUninitialised) {
  Packaged("Application.init", "error('broken entry')");
  Publish();
  try {
    manager->Initialize();
    FAIL() << "Initialize succeeded";
  } catch (const lua::Error& error) {
    EXPECT_NE(error.Message().find("broken entry"), std::string::npos);
    EXPECT_FALSE(error.Traceback().empty());
  }
  EXPECT_FALSE(manager->Initialized);
  world.Step(0.1f);  // nothing to call, nothing fails
}

// Restart tears down at once but initialises again during a later step. Updates registered by the
// old environment stay in the list beside those of the new one.
TEST_F(LuaManagerTest, RestartKeepsRegisteredUpdatesAndInitialisesOnALaterFrame) {
  Start(RecordingEntry(R"(
    count = (count or 0)
    Host.LuaManager.Instance:RegisterUpdate(function() counter = (counter or 0) + 1 end)
  )"));
  world.Step(0.1f);
  ASSERT_EQ(manager->UpdateCount(), 1u);
  engine::Time::SetTimeScale(0);  // a paused game restarts all the same
  manager->Restart();
  EXPECT_FALSE(manager->Initialized);
  world.Step(0.1f);  // the restart's delayed step runs after this frame's updates
  EXPECT_TRUE(manager->Initialized);
  // The new environment exists only since the end of this step, after the updates had run, so its
  // function has not yet been called.
  EXPECT_EQ(Eval("counter"), "nil");
  // The fresh entry module registered once more; the old entry survives the restart.
  EXPECT_EQ(manager->UpdateCount(), 2u);
  engine::Time::SetTimeScale(1);
  world.Step(0.1f);
  // Both entries ran in this frame, but each writes the counter of its own environment, so the new
  // one shows 1 and not 2.
  EXPECT_EQ(Eval("counter"), "1");  // the new environment's own function ran once
}

// The instance changes as soon as the newer component is added, while the older manager lives
// until the world steps. After that step the fixture's manager pointer dangles, so the test looks
// at the older one only through its Ref.
TEST_F(LuaManagerTest, NewestManagerWins) {
  engine::Ref<LuaManager> first(manager);
  engine::SceneObject& second = world.CreateSceneObject("Lua Manager");
  LuaManager& newer = second.AddComponent<LuaManager>();
  EXPECT_EQ(LuaManager::Instance.Get(), &newer);
  world.Step(0.1f);
  EXPECT_TRUE(engine::IsNull(first));
  EXPECT_TRUE(second.IsDontDestroyOnLoad());
}

TEST_F(LuaManagerTest, ComponentConstructorsBeforeInitializeNameTheCallAndTheMissingStart) {
  engine::SceneObject& object = world.CreateSceneObject("Object");
  const std::function<void()> calls[] = {
      [&] { manager->CreateLuaComponentByName(&object, "Board"); },
      [&] { manager->CreateLuaComponentByType(&object, lua::Ref()); },
  };
  // The names match the calls above by index, so the two arrays must be kept in the same order.
  const char* names[] = {"LuaManager.CreateLuaComponentByName", "LuaManager.CreateLuaComponentByType"};
  for (int i = 0; i < 2; ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << names[i] << " succeeded";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(names[i]), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find("Initialize has not run"), std::string::npos) << error.what();
    }
  }
}

// A newer manager replaces older ones in its own world only, although the instance is shared
// between worlds. When the newest goes, the instance becomes null and does not fall back to the
// manager that is still alive elsewhere.
TEST_F(LuaManagerTest, AManagerOfAnotherWorldStaysThereAndTheNewestIsTheInstance) {
  engine::Ref<LuaManager> first(manager);
  {
    engine::World other;
    LuaManager& newer = other.CreateSceneObject("Lua Manager").AddComponent<LuaManager>();
    EXPECT_EQ(LuaManager::Instance.Get(), &newer);
    other.Step(0.1f);
    world.Step(0.1f);
    EXPECT_FALSE(engine::IsNull(first));
  }
  EXPECT_EQ(LuaManager::Instance.Get(), nullptr);  // the other world's manager went with it
  world.Step(0.1f);
  EXPECT_FALSE(engine::IsNull(first));
}

TEST_F(LuaManagerTest, MemoryIsZeroWithoutEnvironmentAndWholeKilobytesWithOne) {
  EXPECT_EQ(manager->GetMemory(), 0);
  Start(RecordingEntry());
  int memory = manager->GetMemory();
  EXPECT_GT(memory, 0);
  EXPECT_EQ(memory % 1024, 0);
}

// Lets components that the world constructs reach a test's local list. It must be null again
// before that list goes out of scope, because the fixture's world, and the components in it, are
// destroyed after the test body.
std::vector<std::string>* teardownLog = nullptr;

class RecordingDisposable : public DisposableBehaviour {
 public:
  void LuaDispose() override {
    if (teardownLog) teardownLog->push_back("dispose " + Name());
  }
};

// The two steps are registered in the opposite order to their stages, so the result can only come
// from the stage. The hidden object shows that disposal also reaches inactive objects, and
// LuaDestroy comes after the host's own steps.
TEST_F(LuaManagerTest, TeardownLetsGoInAFixedOrder) {
  std::vector<std::string> log;
  teardownLog = &log;
  luahost::TeardownStep triggers = LuaManager::AddTeardownStep(
      world, LuaManager::TeardownStage::ClearEventTriggers, [&] { log.push_back("event triggers"); });
  luahost::TeardownStep ui = LuaManager::AddTeardownStep(world, LuaManager::TeardownStage::UIDestroy,
                                                         [&] { log.push_back("ui destroy"); });
  engine::SceneObject& inactive = world.CreateSceneObject("hidden");
  inactive.AddComponent<RecordingDisposable>().SetName("hidden");
  inactive.SetActive(false);
  Start(RecordingEntry("function LuaDestroy() Host.Debug.Log('lua destroy') end"));
  engine::LogCapture capture;
  // Turns the line that LuaDestroy logs into an entry of the same list, which puts the Lua call in
  // one sequence with the host's callbacks. The sink holds the list by reference and is removed
  // before the list goes.
  int sink = engine::Log::AddSink([&](engine::LogLevel, std::string_view line) {
    if (line == "lua destroy") log.push_back("lua destroy");
  });
  manager->SetEnabled(false);
  engine::Log::RemoveSink(sink);
  teardownLog = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"ui destroy", "dispose hidden", "event triggers", "lua destroy"}));
  EXPECT_FALSE(manager->Initialized);
  // The environment is still there after the teardown, so its count of live references can be
  // read; a value above zero means that some host object kept a Lua value.
  EXPECT_EQ(lua::Ref::LiveCount(L()), 0u) << "the teardown left Lua values held";
}

// A step stays registered only as long as its handle does, and a teardown runs only the steps of
// the manager's own world.
TEST_F(LuaManagerTest, TeardownStepsGoWithTheirHandleAndBelongToTheirWorld) {
  std::vector<std::string> log;
  std::optional<luahost::TeardownStep> removed = LuaManager::AddTeardownStep(
      world, LuaManager::TeardownStage::UIDestroy, [&] { log.push_back("removed"); });
  luahost::TeardownStep kept = LuaManager::AddTeardownStep(world, LuaManager::TeardownStage::UIDestroy,
                                                           [&] { log.push_back("kept"); });
  // Declared before the step that removes it, so that the lambda can capture it; it gets its
  // registration afterwards.
  luahost::TeardownStep removedByStep;
  // Registered ahead of its target, so it runs first and removes a step that the same teardown has
  // still to reach. That step must then be skipped.
  luahost::TeardownStep removesAnother = LuaManager::AddTeardownStep(
      world, LuaManager::TeardownStage::UIDestroy, [&] { removedByStep.Remove(); });
  removedByStep = LuaManager::AddTeardownStep(world, LuaManager::TeardownStage::UIDestroy,
                                              [&] { log.push_back("removed by a step"); });
  removed.reset();
  Start(RecordingEntry());
  luahost::TeardownStep outlivesItsWorld;
  {
    engine::World other;
    outlivesItsWorld = LuaManager::AddTeardownStep(other, LuaManager::TeardownStage::UIDestroy,
                                                   [&] { log.push_back("other world"); });
    manager->SetEnabled(false);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
  // The two left are the kept step and the one that removed another; running a step does not
  // unregister it.
  EXPECT_EQ(world.Service<luahost::TeardownSteps>().Count(), 2u);
  outlivesItsWorld.Remove();  // its world has gone: nothing to do
}

// The function found for a name is kept, so redefining the global affects only names that have not
// been called yet. Buy therefore reaches the first version twice, and Sell, called after the
// change, reaches the second.
TEST_F(LuaManagerTest, HostCallLuaMethodCachesTheDispatchFunctionPerName) {
  Start(RecordingEntry(R"(
    dispatched = {}
    function HostCallLuaMethod(script, func, argv)
      dispatched[#dispatched + 1] = "v1 " .. script .. "." .. func .. " " .. tostring(argv[1])
    end
  )"));
  lua_createtable(L(), 1, 0);
  lua_pushstring(L(), "x");
  lua_rawseti(L(), -2, 1);
  // Takes the argument table off the stack into a reference. Each call is given a clone, so this
  // reference remains usable for the next one.
  lua::Ref argv = lua::Ref::Pop(L());
  manager->HostCallLuaMethod("Shop", "Buy", argv.Clone());
  lua::DoString(L(), "function HostCallLuaMethod() dispatched[#dispatched + 1] = 'v2' end");
  manager->HostCallLuaMethod("Shop", "Buy", argv.Clone());   // cached: still the first function
  manager->HostCallLuaMethod("Shop", "Sell", argv.Clone());  // a new name reads the global again
  EXPECT_EQ(Eval("table.concat(dispatched, ', ')"), "v1 Shop.Buy x, v1 Shop.Buy x, v2");
}

TEST_F(LuaManagerTest, ComponentFactoriesComeFromTheEntryModule) {
  Start(RecordingEntry());
  lua::Ref table = manager->CreateLuaComponentByName(&manager->GetSceneObject(), "Shop.View");
  table.Push(L());
  lua_getfield(L(), -1, "typeName");
  EXPECT_STREQ(lua_tostring(L(), -1), "Shop.View");
  lua_pop(L(), 2);
}

// The bridge functions are called as methods, with the table itself as the first argument;
// PlayMusic records that comparison. A function the table lacks is reported when it is called, not
// during Initialize.
TEST_F(LuaManagerTest, AudioServiceIsTheLuaTableAndNamesMissingFunctions) {
  Start(RecordingEntry(R"(
    played = {}
    AudioManagerBridge = {
      PlayMusic = function(self, event) played[#played + 1] = tostring(self == AudioManagerBridge) .. " " .. event end,
      GetMusicVolume = function() return 0.25 end,
    }
  )"));
  ASSERT_NE(ILuaAudioManager::Instance, nullptr);
  ILuaAudioManager::Instance->PlayMusic("bgm_main");
  EXPECT_EQ(Eval("played[1]"), "true bgm_main");
  EXPECT_FLOAT_EQ(ILuaAudioManager::Instance->GetMusicVolume(), 0.25f);
  try {
    ILuaAudioManager::Instance->StopMusic();
    FAIL() << "a missing function was called";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no such function StopMusic");
  }
}

TEST_F(LuaManagerTest, NoAudioServiceWithoutTheGlobal) {
  Start(RecordingEntry());
  EXPECT_EQ(ILuaAudioManager::Instance, nullptr);
}

// A missing global is accepted silently, but a value of the wrong type is logged as an error. In
// both cases Initialize succeeds without an audio service.
TEST_F(LuaManagerTest, AudioServiceOfTheWrongTypeIsReportedAndTheGameRunsSilent) {
  engine::LogCapture log;
  Start(RecordingEntry("AudioManagerBridge = 'sounds'"));
  EXPECT_TRUE(manager->Initialized);
  EXPECT_EQ(ILuaAudioManager::Instance, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "[LuaManager]Initialize: \"AudioManagerBridge\" is a string, not a table of audio "
                           "functions; no audio is played"));
  world.Step(0.1f);  // what the entry module built runs
  EXPECT_NE(Calls().find("update"), std::string::npos);
}

// One exception lists the faulty functions together instead of stopping at the first. A table with
// a __call metamethod is accepted, while the plain table given for the pause function is not.
TEST_F(LuaManagerTest, InitializeNamesEveryContractFunctionThatIsMissingOrNotAFunction) {
  Packaged("Application.init", R"(
    function LuaUpdate() end
    LuaFixedUpdate = setmetatable({}, { __call = function() end })  -- callable, so a function to the host
    LuaLateUpdate = 42
    function LuaDestroy() end
    LuaOnApplicationPause = {}
    function CreateLuaComponentByName() end
    function CreateLuaComponentByType() end
  )");
  Publish();
  try {
    manager->Initialize();
    FAIL() << "Initialize succeeded";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "LuaManager.Initialize: Application.init must define these global functions: "
                 "\"LuaLateUpdate\" is a number, not a function (called after every frame's updates); "
                 "\"LuaOnApplicationFocus\" is missing (called when the game gains or loses focus, with "
                 "whether it has focus); \"LuaOnApplicationPause\" is a table, not a function (called when "
                 "the game pauses or resumes, with whether it is paused)");
  }
  EXPECT_FALSE(manager->Initialized);
  // The capture starts after the failed Initialize, so it sees only what the pause and the two
  // frames would log.
  engine::LogCapture log;
  world.SetPaused(true);
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_TRUE(log.Lines().empty());  // said once: no frame function is called
}

// The nil is refused at registration, before anything is stored, so the list holds only the valid
// update. The method is passed to pcall with its object as an explicit argument, which the colon
// syntax would otherwise supply.
TEST_F(LuaManagerTest, RegisterUpdateRefusesNilAndTheEntriesAfterItRun) {
  Start(RecordingEntry(R"(
    local m = Host.LuaManager.Instance
    ok, err = pcall(m.RegisterUpdate, m, nil)
    ran = 0
    m:RegisterUpdate(function() ran = ran + 1 end)
  )"));
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_NE(Eval("err").find("LuaManager.RegisterUpdate: the update is nil"), std::string::npos)
      << Eval("err");
  EXPECT_EQ(manager->UpdateCount(), 1u);
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_EQ(Eval("ran"), "2");
  EXPECT_THROW(manager->RegisterUpdate({}), std::invalid_argument);
}

}  // namespace
}  // namespace luahost_test

namespace luahost_test {
namespace {

class LuaManagerLifetime : public LuaHostTest {};

// The guard raises an error for a read of an undefined global. The audio table is optional and
// absent here, so looking for it must not let that error end Initialize.
TEST_F(LuaManagerLifetime, StrictGlobalsGuardDoesNotHideOrBreakOptionalGlobals) {
  Start(RecordingEntry(R"(
    setmetatable(_G, { __index = function(_, name) error("undefined global " .. tostring(name)) end })
  )"));
  EXPECT_TRUE(manager->Initialized);
  EXPECT_EQ(ILuaAudioManager::Instance, nullptr);
  world.Step(0.1f);
  EXPECT_NE(Calls().find("update"), std::string::npos);
}

// The service table itself is empty and GetSoundVolume is found through its metatable, so the
// lookup has to follow __index.
TEST_F(LuaManagerLifetime, AudioServiceMethodsMayComeFromItsClass) {
  Start(RecordingEntry(R"(
    local Audio = { GetSoundVolume = function() return 0.5 end }
    Audio.__index = Audio
    AudioManagerBridge = setmetatable({}, Audio)
  )"));
  EXPECT_FLOAT_EQ(ILuaAudioManager::Instance->GetSoundVolume(), 0.5f);
}

// The second Initialize is called by a Lua function of the environment being replaced, so that
// environment must stay open at least until the call returns. Its registered update also stays in
// the list and goes on counting in its own globals.
TEST_F(LuaManagerLifetime, InitializeAgainKeepsTheEarlierEnvironmentCallable) {
  Start(RecordingEntry(R"(
    Host.LuaManager.Instance:RegisterUpdate(function() counter = (counter or 0) + 1 end)
    function reinitialise() Host.LuaManager.Instance:Initialize() end
  )"));
  lua_State* first = L();
  lua::DoString(first, "reinitialise()");  // from Lua, inside the environment it replaces
  EXPECT_NE(L(), first);
  EXPECT_EQ(manager->UpdateCount(), 2u);
  world.Step(0.1f);
  EXPECT_EQ(Eval("counter"), "1");  // the new environment's update ran; the old one did not fail the pass
  lua_getglobal(first, "counter");
  EXPECT_EQ(lua_tointeger(first, -1), 1);
  lua_pop(first, 1);
}

// The Initialized flag is cleared only after LuaDestroy has run. The error reaches the caller of
// Restart, but the flag is cleared all the same.
TEST_F(LuaManagerLifetime, LuaDestroySeesTheManagerInitialisedAndItsFailureStillTearsDown) {
  Start(RecordingEntry(R"(
    function LuaDestroy()
      seenInitialized = Host.LuaManager.Instance.Initialized
      error("destroy failed")
    end
  )"));
  EXPECT_THROW(manager->Restart(), lua::Error);
  EXPECT_EQ(Eval("seenInitialized"), "true");
  EXPECT_FALSE(manager->Initialized);
  world.Step(0.1f);  // nothing is called any more
}

TEST_F(LuaManagerLifetime, TheEnvironmentsOutliveTheManagerUnlessTheyAreToBeDisposed) {
  // Fetches the global from the current environment into a host-side function, which holds its own
  // reference and so survives the pop and later environments.
  auto answer = [this] {
    lua_getglobal(L(), "answer");
    lua::Function<int()> function(L(), -1);
    lua_pop(L(), 1);
    return function;
  };
  for (bool dispose : {false, true}) {
    SCOPED_TRACE(dispose);
    Start(RecordingEntry("function answer() return 42 end"));
    lua::Function<int()> beforeRestart = answer();
    manager->Restart();
    world.Step(0.1f);  // initialised again, in a new environment
    lua::Function<int()> afterRestart = answer();
    // Counted anew in each round, because the environments kept in the first round are still in
    // the world during the second.
    const std::size_t keptBefore = world.Service<luahost::KeptEnvironments>().Count();
    manager->disposeLuaEnvWhenDestroy = dispose;
    world.DestroyImmediate(manager->GetSceneObject());
    if (dispose) {
      EXPECT_THROW(beforeRestart(), std::exception);
      EXPECT_THROW(afterRestart(), std::exception);
      EXPECT_EQ(world.Service<luahost::KeptEnvironments>().Count(), keptBefore);
    } else {
      EXPECT_EQ(beforeRestart(), 42);
      EXPECT_EQ(afterRestart(), 42);
      // The two added are the environment replaced by Restart and the one in use when the manager
      // was destroyed.
      EXPECT_EQ(world.Service<luahost::KeptEnvironments>().Count(), keptBefore + 2);
    }
    // The manager was destroyed with its scene object, so the next round needs a new one.
    manager = &world.CreateSceneObject("Lua Manager").AddComponent<LuaManager>();
  }
}

// Each environment has its own open archive. Were the state shared, the older manager's end would
// close the archive under the newer one, and the require below would fail.
TEST_F(LuaManagerLifetime, AnOlderManagerGoingLeavesTheNewerOnesCoreArchiveOpen) {
  Packaged("Game.Rules", "return 'archive'");
  Start(RecordingEntry());
  // Taken now, because the manager it comes from is destroyed in the step below.
  luahost::LuaEnvironment* older = manager->LuaEnvironment();
  LuaManager& newer = world.CreateSceneObject("Lua Manager").AddComponent<LuaManager>();
  newer.Initialize();
  world.Step(0.1f);  // the older manager goes at the end of the frame
  // Eval goes through the fixture's pointer, which would otherwise still refer to the destroyed
  // manager.
  manager = &newer;
  EXPECT_EQ(Eval("require('Game.Rules')"), "archive");
  EXPECT_FALSE(Zerun::Zerun::IsArchiveOpen(*older));  // its own closed with it
  EXPECT_TRUE(Zerun::Zerun::IsArchiveOpen(*newer.LuaEnvironment()));
}

// Initialize first tears down the running side, then builds the new one, so a failure does not
// bring the old side back. The entry module is a downloaded file here, which lets the test replace
// it between two calls.
TEST_F(LuaManagerLifetime, AFailedInitializeTearsTheRunningSideDownAndLeavesTheManagerUninitialised) {
  struct Case {
    const char* what;
    std::string entry;
    const char* message;
  };
  const Case cases[] = {
      {"the entry module fails", "error('broken entry')", "broken entry"},
      {"a contract function is missing", "function LuaUpdate() end", "\"LuaFixedUpdate\" is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Downloaded("s", "Application.init", RecordingEntry());
    manager->Initialize();
    lua_State* running = L();
    Downloaded("s", "Application.init", c.entry);
    try {
      manager->Initialize();
      FAIL() << "Initialize succeeded";
    } catch (const std::exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    EXPECT_FALSE(manager->Initialized);
    world.Step(0.1f);
    // Read from the earlier environment, whose list holds only the teardown: no frame ran before
    // it, and the one after it called nothing.
    EXPECT_EQ(Eval(running, "table.concat(calls, ', ')"), "destroy");  // torn down, then nothing called
  }
  // Mended, it starts again.
  Downloaded("s", "Application.init", RecordingEntry());
  manager->Initialize();
  world.Step(0.1f);
  EXPECT_NE(Calls().find("update"), std::string::npos);
}

// Refuses a nested call made while Initialize is still running the entry module, unlike a call
// from Lua once it has finished. Caught by pcall, the refusal leaves the outer Initialize to
// complete.
TEST_F(LuaManagerLifetime, InitializeRefusesACallFromTheCodeItRuns) {
  Start(RecordingEntry(R"(
    local m = Host.LuaManager.Instance
    ok, err = pcall(m.Initialize, m)
  )"));
  EXPECT_TRUE(manager->Initialized);
  EXPECT_EQ(Eval("ok"), "false");
  const std::string refusal = "LuaManager.Initialize: called again by the code that Initialize is running";
  EXPECT_NE(Eval("err").find(refusal), std::string::npos) << Eval("err");

  // Unprotected, the refusal ends the Initialize that ran the code.
  Downloaded("s", "Application.init", RecordingEntry("Host.LuaManager.Instance:Initialize()"));
  try {
    manager->Initialize();
    FAIL() << "Initialize succeeded";
  } catch (const lua::Error& error) {
    EXPECT_NE(error.Message().find(refusal), std::string::npos) << error.Message();
  }
  EXPECT_FALSE(manager->Initialized);
}

TEST(KeptEnvironmentsTest, KeptEnvironmentsCloseWithTheirWorld) {
  // Declared outside the block so that it outlives the world and its environment. The call after
  // the block must then throw instead of entering a closed Lua state.
  std::optional<lua::Function<int()>> answer;
  {
    engine::World world;
    auto environment = std::make_unique<luahost::LuaEnvironment>();
    environment->DoString("function answer() return 42 end");
    environment->PushGlobal("answer");
    answer.emplace(environment->L(), -1);
    lua_pop(environment->L(), 1);
    // Ownership passes to the world's service, so the environment stays callable until the world
    // is destroyed.
    world.Service<luahost::KeptEnvironments>().Keep(std::move(environment));
    EXPECT_EQ((*answer)(), 42);
  }
  EXPECT_THROW((*answer)(), std::exception);
}

}  // namespace
}  // namespace luahost_test
