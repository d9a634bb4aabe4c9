// The world: frame order, time and fixed steps, finding objects, scene loads, the current world.
#include "engine/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/uncaught_error.h"
#include "recorder.h"

namespace {

using engine::FramePhase;
using engine::SceneObject;
using engine::Task;
using engine::World;
using enginetest::RecordedWorld;
using enginetest::Recorder;
using enginetest::Timeline;

// The wait comes before the write, so an entry appears only after the routine has been resumed
// from a NextFrame. The loop has no exit, and the timeline is held by reference, so it has to
// outlive the routine.
Task<void> MarkEveryFrame(Timeline& timeline) {
  while (true) {
    co_await engine::NextFrame{};
    timeline.push_back("routine");
  }
}

// Two frames run, and the second is the one compared. Behaviour callbacks, a routine, hooks of two
// phases and a pending destruction all write to one timeline, so their relative order within the
// frame can be read from a single list.
TEST(FrameLoop, RunsItsPhasesInOrder) {
  RecordedWorld w;
  // With the fixed step as long as the frame, the compared frame holds exactly one FixedUpdate.
  w.world.Time().SetFixedDeltaTime(0.01f);
  Recorder& a = w.Make("a");
  Recorder& doomed = w.Make("doomed");
  w.world.AddFrameHook(FramePhase::AfterUpdate, [&] { w.timeline.push_back("after update"); });
  w.world.AddFrameHook(FramePhase::Late, [&] { w.timeline.push_back("late"); });
  a.StartRoutine(MarkEveryFrame(w.timeline));
  w.world.Step(0.01f);
  // Destroy called between frames leaves the object in place until the end of the next one. Its
  // OnDisable and OnDestroy come after the late hooks, and it gets no update callbacks of its own
  // in that frame.
  w.world.Destroy(doomed.GetSceneObject());
  // Drops the entries from creation and the first frame, so the comparison below covers frame 2
  // alone.
  w.Take();

  w.world.Step(0.01f);
  EXPECT_EQ(w.timeline, (Timeline{"frame 2", "a.FixedUpdate", "a.Update", "routine", "after update",
                                  "a.LateUpdate", "late", "doomed.OnDisable", "doomed.OnDestroy"}));
}

// Additions and removals differ here. A hook added during a pass waits for the next one, but a
// hook removed before its turn is skipped at once: "second" is registered for frame 1 and still
// never runs.
TEST(FrameLoop, HooksAddedOrRemovedDuringAPassTakeEffectOnTheNext) {
  World world;
  std::vector<std::string> calls;
  int second = 0;
  // The lambda captures both ids by reference and reads them only when Step runs it. By then this
  // initialisation has finished and the second id has been assigned below.
  int first = world.AddFrameHook(FramePhase::Late, [&] {
    calls.push_back("first");
    world.RemoveFrameHook(second);
    world.AddFrameHook(FramePhase::Late, [&] { calls.push_back("added"); });
    // A hook may take itself out while it is running. This is the last statement, so nothing
    // captured is read after the removal.
    world.RemoveFrameHook(first);
  });
  second = world.AddFrameHook(FramePhase::Late, [&] { calls.push_back("second"); });
  world.Step(0.01f);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  world.Step(0.01f);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

// The throwing hook is registered before the other one in the same phase, so the flag proves that
// the pass goes on after a failure. In the opposite order it would prove nothing.
TEST(FrameLoop, AFailingHookIsLoggedAndTheOthersRun) {
  engine::LogCapture log;
  World world;
  bool ran = false;
  world.AddFrameHook(FramePhase::AfterUpdate, [] { throw std::runtime_error("hook broke"); });
  world.AddFrameHook(FramePhase::AfterUpdate, [&] { ran = true; });
  world.Step(0.01f);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "hook broke"));
}

Task<void> FailNextFrame() {
  // Puts the throw behind a suspension, so the failure surfaces when the world resumes the task in
  // a frame and not in the call to Spawn.
  co_await engine::NextFrame{};
  throw std::runtime_error("from a task");
}

// One frame produces three failures, and they are heard in phase order: the Update callback, then
// the resumed task, then the late hook. None of them leaves Step, or the later ones would not be
// heard.
TEST(FrameLoop, FailuresReachTheUncaughtErrorListeners) {
  engine::LogCapture log;
  std::vector<std::string> heard;
  // An exception_ptr gives no access to its content, so the listener has to rethrow it to read the
  // text. Anything not derived from std::exception would escape this lambda.
  engine::UncaughtErrorListener listener([&](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      heard.push_back(e.what());
    }
  });
  RecordedWorld w;
  w.Make("a").onUpdate = [](Recorder&) { throw std::runtime_error("from a hook"); };
  w.world.AddFrameHook(FramePhase::Late, [] { throw std::runtime_error("from a frame hook"); });
  w.world.Spawn(FailNextFrame());
  w.world.Step(0.01f);
  EXPECT_EQ(heard, (std::vector<std::string>{"from a hook", "from a task", "from a frame hook"}));
}

// A refused frame must leave no trace, which is why the frame count is still 0 after three bad
// calls. NaN needs a case of its own because it compares false with everything, so a plain "less
// than zero" check lets it through.
TEST(FrameLoop, RefusesBadFrameTimesAndNestedSteps) {
  engine::LogCapture log;
  RecordedWorld w;
  EXPECT_THROW(w.world.Step(-0.01f), std::invalid_argument);
  EXPECT_THROW(w.world.Step(std::nanf("")), std::invalid_argument);
  EXPECT_THROW(w.world.Step(INFINITY), std::invalid_argument);
  EXPECT_EQ(w.world.Time().FrameCount(), 0);

  // Calls Step while the outer Step is still running. The refusal ends up in the log like other
  // callback failures, the outer frame completes, and the count of 1 shows that the inner call
  // added no frame.
  w.Make("a").onUpdate = [](Recorder& self) { self.GetSceneObject().GetWorld().Step(0.01f); };
  w.world.Step(0.01f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "called from inside a frame"));
  EXPECT_EQ(w.world.Time().FrameCount(), 1);
}

// The frame loop leaves a behaviour out of a hook it has no code for, once it has reached the base
// version; each hook keeps its own list, and whoever has the hook keeps getting it.
struct HookCounts {
  int updates = 0, lates = 0, fixeds = 0;
};
struct OnlyUpdate : engine::Behaviour {
  // Must be set before the first frame, because the callback writes through it without a null
  // check. The same goes for the other counting behaviours below.
  HookCounts* counts = nullptr;
  void Update() override { ++counts->updates; }
};
struct OnlyLate : engine::Behaviour {
  HookCounts* counts = nullptr;
  void LateUpdate() override { ++counts->lates; }
};
struct EveryHook : engine::Behaviour {
  HookCounts* counts = nullptr;
  void FixedUpdate() override { ++counts->fixeds; }
  void Update() override { ++counts->updates; }
  void LateUpdate() override { ++counts->lates; }
};
struct NoHook : engine::Behaviour {};
// Reaches the base version of Update, and with it the mark that takes it out of the Update list.
struct UpdateThenBase : engine::Behaviour {
  HookCounts* counts = nullptr;
  void Update() override {
    // Counts before calling the base version, so the frame in which the behaviour is taken out
    // still counts as one.
    ++counts->updates;
    Behaviour::Update();
  }
};

// Five frames run in all: three, then one after the late arrival is added, then one after it has
// been switched off and on. Each kind has three instances, so one that keeps its hook reaches 3 *
// 5 = 15.
TEST(FrameLoop, BehavioursWithoutAHookAreLeftOutOfItAndTheOthersStay) {
  World world;
  world.Time().SetFixedDeltaTime(0.1f);
  HookCounts onlyUpdate, onlyLate, every, late, base;
  // Works for each behaviour type that has a member called counts, and returns the pointer so that
  // the caller can keep it.
  auto add = [&](auto* behaviour, HookCounts& counts) {
    behaviour->counts = &counts;
    return behaviour;
  };
  // Interleaved, so that leaving some out must not shift the others.
  for (int i = 0; i < 3; ++i) {
    world.CreateSceneObject("None").AddComponent<NoHook>();
    add(&world.CreateSceneObject("Update").AddComponent<OnlyUpdate>(), onlyUpdate);
    add(&world.CreateSceneObject("Late").AddComponent<OnlyLate>(), onlyLate);
    add(&world.CreateSceneObject("Every").AddComponent<EveryHook>(), every);
    add(&world.CreateSceneObject("Base").AddComponent<UpdateThenBase>(), base);
  }
  for (int frame = 0; frame < 3; ++frame) world.Step(0.1f);
  // Added after the others were left out, and disabled and enabled again after its first frame.
  auto* later = add(&world.CreateSceneObject("Later").AddComponent<OnlyLate>(), late);
  world.Step(0.1f);
  // Off and on again with no frame in between must leave the behaviour in the LateUpdate list
  // exactly once. Its total of 2 shows that: a lost entry would give 1 and a doubled one 3.
  later->SetEnabled(false);
  later->SetEnabled(true);
  world.Step(0.1f);

  EXPECT_EQ(onlyUpdate.updates, 3 * 5);
  EXPECT_EQ(onlyLate.lates, 3 * 5);
  EXPECT_EQ(every.updates, 3 * 5);
  EXPECT_EQ(every.lates, 3 * 5);
  EXPECT_EQ(every.fixeds, 3 * 5);
  EXPECT_EQ(late.lates, 2);
  EXPECT_EQ(base.updates, 3 * 1);  // once each, in the first frame, and left out from then on
}

// ---------------------------------------------------------------------------------------------------------
// Time

TEST(Time, ScaledUnscaledAndRealTime) {
  // The first frame runs at full speed and the second at half, so scaled time is 0.1 + 0.05 = 0.15
  // while unscaled time is 0.2. The static Time functions read the clock of the current world,
  // which is this one.
  World world;
  world.Step(0.1f);
  engine::Time::SetTimeScale(0.5f);
  world.Step(0.1f);
  const engine::FrameClock& clock = world.Time();
  EXPECT_FLOAT_EQ(engine::Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(engine::Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(engine::Time::CurrentTime(), 0.15, 1e-6);
  EXPECT_NEAR(engine::Time::UnscaledTime(), 0.2, 1e-6);
  EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 0.2, 1e-6);
  EXPECT_EQ(engine::Time::FrameCount(), 2);
  EXPECT_FLOAT_EQ(clock.TimeScale(), 0.5f);

  // Until a source is set, real time equals the sum of the unscaled frames, 0.2 here. Afterwards
  // the source's value is passed on unchanged, hence the exact comparison.
  world.Time().SetRealtimeSource([] { return 42.0; });
  EXPECT_EQ(engine::Time::RealtimeSinceStartup(), 42.0);
}

// A refused value must leave the earlier setting in force, so the defaults of 1 and 0.02 are read
// back at the end. A zero time scale is legal and freezes time, but a fixed step of zero length
// could never use up the time that has gathered.
TEST(Time, RefusesBadSettings) {
  World world;
  engine::FrameClock& clock = world.Time();
  EXPECT_THROW(clock.SetTimeScale(-1), std::invalid_argument);
  EXPECT_THROW(clock.SetTimeScale(std::nanf("")), std::invalid_argument);
  EXPECT_THROW(clock.SetFixedDeltaTime(0), std::invalid_argument);
  EXPECT_THROW(clock.SetMaxFixedStepsPerFrame(0), std::invalid_argument);
  EXPECT_FLOAT_EQ(clock.TimeScale(), 1);
  EXPECT_FLOAT_EQ(clock.FixedDeltaTime(), 0.02f);
}

// Holds only while no World is alive in the process. The other tests keep theirs as locals, so a
// World with static lifetime in this binary would break it.
TEST(Time, TheFacadeNeedsAWorld) {
  EXPECT_EQ(World::CurrentOrNull(), nullptr);
  EXPECT_THROW(engine::Time::DeltaTime(), std::logic_error);
  EXPECT_THROW(World::Current(), std::logic_error);
}

TEST(Time, TheNewestWorldIsCurrentUntilItGoes) {
  World outer;
  EXPECT_EQ(&World::Current(), &outer);
  {
    // Ends before the outer world does, so the current world has to fall back to the older one and
    // not to null.
    World inner;
    EXPECT_EQ(&World::Current(), &inner);
  }
  EXPECT_EQ(&World::Current(), &outer);
}

class Counter : public engine::Behaviour {
 public:
  int fixed = 0;
  float fixed_dt = 0;

 protected:
  void FixedUpdate() override {
    ++fixed;
    // Inside FixedUpdate the delta time is the fixed step and not the frame: a frame of 0.05 s
    // still reads 0.02 here.
    fixed_dt = engine::Time::DeltaTime();
  }
};

struct FixedCase {
  const char* name;
  // Unscaled frame lengths in seconds, passed to Step in this order.
  std::vector<float> frames;
  float timeScale;
  // The number of fixed steps over all the frames together, not per frame.
  int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FixedCase. Without it a failing case is printed as raw bytes.
void PrintTo(const FixedCase& c, std::ostream* os) {
  *os << c.name;
}

class FixedSteps : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedSteps, RunOncePerWholeStepOfScaledTime) {
  World world;
  Counter& counter = world.CreateSceneObject("c").AddComponent<Counter>();
  world.Time().SetTimeScale(GetParam().timeScale);
  for (float dt : GetParam().frames) world.Step(dt);
  EXPECT_EQ(counter.fixed, GetParam().expected);
  // With time frozen FixedUpdate never runs and fixed_dt keeps its initial 0, so it is checked
  // only after at least one step.
  if (counter.fixed > 0) {
    EXPECT_FLOAT_EQ(counter.fixed_dt, 0.02f);
  }
}

// The step is the default 0.02 s. A frame of 0.05 s holds two steps and leaves 0.01 s, which the
// next 0.01 s frame completes into a third. At half speed four frames of 0.02 s make 0.04 s, so
// two steps. A stall of 1 s would hold 50 steps but gives 5, and the short frame after it adds
// none, because the rest was dropped. Sixty frames of 1/60 s must reach 50 despite float rounding.
const FixedCase kFixed[] = {
    {"TwoFramesMakeOneStep", {0.01f, 0.01f}, 1, 1},
    {"OneFrameMakesOne", {0.02f}, 1, 1},
    {"ALongFrameMakesSeveral", {0.05f}, 1, 2},
    {"TheRemainderCarriesOver", {0.05f, 0.01f}, 1, 3},
    {"HalfSpeedHalvesThem", {0.02f, 0.02f, 0.02f, 0.02f}, 0.5f, 2},
    {"FrozenTimeHasNone", {0.02f, 0.02f}, 0, 0},
    {"AStallIsCappedAndItsBacklogDropped", {1.0f, 0.01f}, 1, 5},
    {"SixtyFramesAtSixtyFps", std::vector<float>(60, 1.0f / 60), 1, 50},
};

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, FixedSteps, ::testing::ValuesIn(kFixed),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------------------
// Finding objects

class Marker : public engine::Behaviour {};
// Derives from Marker, so a query for Marker has to return it as well, while a query for
// SpecialMarker must pass plain Markers over.
class SpecialMarker : public Marker {};

TEST(Finding, FindSeesActiveObjectsByNameOrPath) {
  World world;
  SceneObject& canvas = world.CreateSceneObject("Canvas");
  SceneObject& panel = world.CreateSceneObject("Panel", &canvas);
  SceneObject& button = world.CreateSceneObject("Button", &panel);
  SceneObject& hidden = world.CreateSceneObject("Hidden");
  hidden.SetActive(false);
  // Repeats the names Canvas and Panel under an inactive root. These objects are active
  // themselves, so a search that looked only at an object's own flag could return them.
  SceneObject& nested_canvas = world.CreateSceneObject("Canvas", &hidden);
  world.CreateSceneObject("Panel", &nested_canvas);

  EXPECT_EQ(world.Find("Button"), &button);
  EXPECT_EQ(world.Find("Canvas"), &canvas);
  EXPECT_EQ(world.Find("Canvas/Panel/Button"), &button);
  EXPECT_EQ(world.Find("/Canvas/Panel"), &panel);
  // A leading slash anchors the path at a root object, and Panel is a child of Canvas.
  EXPECT_EQ(world.Find("/Panel"), nullptr);
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  EXPECT_EQ(world.Find("Missing"), nullptr);

  // Button's own flag stays on, yet it can no longer be found, because an inactive ancestor hides
  // the whole branch.
  panel.SetActive(false);
  EXPECT_EQ(world.Find("Button"), nullptr);
  EXPECT_EQ(world.Find("Canvas/Panel"), nullptr);
}

// Inactive refers to the object and not to the component. The switched-off Marker on an active
// object is found by default, while the enabled one below an inactive parent needs the extra
// argument.
TEST(Finding, FindObjectsOfTypeWithAndWithoutInactiveOnes) {
  World world;
  Marker& active = world.CreateSceneObject("a").AddComponent<Marker>();
  SceneObject& parent = world.CreateSceneObject("p");
  SpecialMarker& special = world.CreateSceneObject("s", &parent).AddComponent<SpecialMarker>();
  Marker& disabled = world.CreateSceneObject("d").AddComponent<Marker>();
  disabled.SetEnabled(false);
  parent.SetActive(false);

  EXPECT_EQ(world.FindObjectsOfType<Marker>(), (std::vector<Marker*>{&active, &disabled}));
  EXPECT_EQ(world.FindObjectsOfType<Marker>(true), (std::vector<Marker*>{&active, &special, &disabled}));
  EXPECT_EQ(world.FindObjectsOfType<SpecialMarker>(), std::vector<SpecialMarker*>{});
  EXPECT_EQ(world.FindObjectOfType<SpecialMarker>(true), &special);
  EXPECT_EQ(world.FindObjectOfType<Counter>(true), nullptr);

  // Takes effect at once, with no Step in between. The reference is dead from here on, so the next
  // check names the other two only.
  world.DestroyImmediate(active);
  EXPECT_EQ(world.FindObjectsOfType<Marker>(true), (std::vector<Marker*>{&special, &disabled}));
}

TEST(Finding, ComponentQueriesOnTheTree) {
  World world;
  SceneObject& root = world.CreateSceneObject("root");
  Marker& own = root.AddComponent<Marker>();
  SceneObject& off = world.CreateSceneObject("off", &root);
  // This child comes before the active one, so a search that includes inactive objects meets its
  // component first and one that leaves them out goes on to the sibling.
  off.SetActive(false);
  SpecialMarker& inside_off = off.AddComponent<SpecialMarker>();
  SceneObject& on = world.CreateSceneObject("on", &root);
  SpecialMarker& inside_on = on.AddComponent<SpecialMarker>();

  EXPECT_EQ(root.GetComponent<Marker>(), &own);
  EXPECT_EQ(root.GetComponent<engine::Transform>(), &root.GetTransform());
  EXPECT_EQ(root.GetComponent<SpecialMarker>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<SpecialMarker>(), &inside_on);
  EXPECT_EQ(root.GetComponentInChildren<SpecialMarker>(true), &inside_off);
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(), (std::vector<Marker*>{&own, &inside_on}));
  EXPECT_EQ(root.GetComponentsInChildren<Marker>(true),
            (std::vector<Marker*>{&own, &inside_off, &inside_on}));
  EXPECT_EQ(off.GetComponentInChildren<SpecialMarker>(), nullptr);
  // The search upwards starts at the object itself, so its own SpecialMarker wins over the Marker
  // on the root.
  EXPECT_EQ(on.GetComponentInParent<Marker>(), &inside_on);
  EXPECT_EQ(on.GetComponentInParent<Counter>(), nullptr);
  EXPECT_EQ(inside_on.GetComponent<engine::Transform>()->Parent(), &root.GetTransform());
  // The Transform counts as a component: it and the Marker make two.
  EXPECT_EQ(root.GetComponents<engine::Component>().size(), 2u);
}

TEST(Finding, ComponentsShareTheirObjectsName) {
  World world;
  SceneObject& object = world.CreateSceneObject("before");
  Marker& marker = object.AddComponent<Marker>();
  object.SetName("Http Client");
  EXPECT_EQ(marker.Name(), "Http Client");
  EXPECT_EQ(object.GetTransform().Name(), "Http Client");
  // The name belongs to the object, so setting it through a component renames the object that Find
  // then returns.
  marker.SetName("Lua Manager");
  EXPECT_EQ(world.Find("Lua Manager"), &object);
}

// ---------------------------------------------------------------------------------------------------------
// Scene loads and misuse

TEST(SceneLoad, DestroysEveryRootNotMarkedToSurvive) {
  // The mark counts on roots only. The unmarked child stays with its marked parent, and the marked
  // child goes with its unmarked parent.
  RecordedWorld w;
  Recorder& keeper = w.Make("keeper");
  keeper.GetSceneObject().DontDestroyOnLoad();
  Recorder& kept_child = w.Make("kept child", &keeper.GetSceneObject());
  Recorder& scene = w.Make("scene");
  Recorder& marked_child = w.Make("marked child", &scene.GetSceneObject());
  marked_child.GetSceneObject().DontDestroyOnLoad();
  // Refs can still be asked after the load whether their target is gone. The plain references to
  // these two must not be used by then.
  engine::Ref<Recorder> scene_ref = &scene;
  engine::Ref<Recorder> marked_ref = &marked_child;
  w.Take();

  w.world.LoadScene();
  EXPECT_TRUE(engine::IsNull(scene_ref));
  EXPECT_TRUE(engine::IsNull(marked_ref));
  EXPECT_EQ(w.world.RootObjects(), (std::vector<SceneObject*>{&keeper.GetSceneObject()}));
  EXPECT_EQ(w.world.Find("kept child"), &kept_child.GetSceneObject());
  // Everything in the tree is disabled before anything is destroyed, children ahead of parents in
  // both passes, and all of it happens inside LoadScene without a Step.
  EXPECT_EQ(w.timeline, (Timeline{"marked child.OnDisable", "scene.OnDisable", "marked child.OnDestroy",
                                  "scene.OnDestroy"}));
}

TEST(Misuse, IsRefusedWithTheThingNamed) {
  World world;
  SceneObject& object = world.CreateSceneObject("thing");
  // The newer world is the current one, yet each call below is judged by the world it is made on
  // and by the one its argument belongs to.
  World other;
  SceneObject& stranger = other.CreateSceneObject("stranger");

  EXPECT_THROW(world.Destroy(object.GetTransform()), std::invalid_argument);
  EXPECT_THROW(world.DestroyImmediate(object.GetTransform()), std::invalid_argument);
  EXPECT_THROW(world.Destroy(stranger), std::invalid_argument);
  EXPECT_THROW(world.CreateSceneObject("child", &stranger), std::invalid_argument);
  EXPECT_THROW(object.GetTransform().SetParent(&stranger.GetTransform()), std::invalid_argument);
  EXPECT_THROW(object.SetLayer(32), std::out_of_range);
  // That the call throws is settled above. EXPECT_THROW gives no access to the exception, so this
  // second attempt reads the message for the object's name.
  try {
    world.Destroy(object.GetTransform());
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("'thing'"), std::string::npos) << e.what();
  }
  object.SetLayer(5);
  EXPECT_EQ(object.Layer(), 5);
}

// Asks three times before a frame runs, twice for the object and once for its component, and the
// frame then delivers a single OnDestroy.
TEST(Misuse, DestroyingTwiceIsHarmless) {
  RecordedWorld w;
  Recorder& a = w.Make("a");
  w.world.Destroy(a.GetSceneObject());
  w.world.Destroy(a.GetSceneObject());
  w.world.Destroy(a);
  w.world.Step(0.01f);
  EXPECT_EQ(std::count(w.timeline.begin(), w.timeline.end(), "a.OnDestroy"), 1);
}

}  // namespace
