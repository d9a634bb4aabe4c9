// The order of the lifecycle hooks, told as timelines of "frame N" marks and "object.Hook" entries.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "engine/log.h"
#include "engine/world.h"
#include "recorder.h"

namespace {

using engine::Ref;
using engine::SceneObject;
using enginetest::RecordedWorld;
using enginetest::Recorder;
using enginetest::Timeline;

// One row of the table: run drives a fresh world, and expected is the whole timeline it must leave
// behind. The name also becomes part of the test's name.
struct Scenario {
  const char* name;
  std::function<void(RecordedWorld&)> run;
  Timeline expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Scenario's namespace.
// With it a failing row is shown by its name.
void PrintTo(const Scenario& c, std::ostream* os) {
  *os << c.name;
}

class LifecycleOrder : public ::testing::TestWithParam<Scenario> {};

// The comparison covers the complete timeline, so an extra hook fails a row just as a missing or
// misplaced one does.
TEST_P(LifecycleOrder, FollowsTheEngineRules) {
  RecordedWorld w;
  GetParam().run(w);
  EXPECT_EQ(w.timeline, GetParam().expected);
}

// To read a row, follow its calls down the expected list. Adding to an active object records Awake
// and OnEnable at once, before any frame mark, while Start waits for a Step and comes ahead of the
// first Update. Entries after a frame mark can also come from calls made between that Step and the
// next.
const Scenario kScenarios[] = {
    {"AddedToActiveObject",
     [](RecordedWorld& w) {
       w.Make("a");
       w.world.Step(0.1f);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "frame 1", "a.Start", "a.Update", "a.LateUpdate", "frame 2", "a.Update",
      "a.LateUpdate"}},
    {"AddedToInactiveObjectWaitsForActivation",
     [](RecordedWorld& w) {
       SceneObject& a = w.world.CreateSceneObject("a");
       // The object must be inactive before the component is added, since adding to an active one
       // would run Awake straight away.
       a.SetActive(false);
       w.Add(a, "a");
       w.world.Step(0.1f);
       a.SetActive(true);
       w.world.Step(0.1f);
     },
     {"frame 1", "a.Awake", "a.OnEnable", "frame 2", "a.Start", "a.Update", "a.LateUpdate"}},
    {"DisabledBeforeActivationIsAwokenButNotEnabled",
     [](RecordedWorld& w) {
       SceneObject& a = w.world.CreateSceneObject("a");
       a.SetActive(false);
       Recorder& r = w.Add(a, "a");
       // Disabling a component that has not been awoken records nothing. Activation then gives it
       // Awake alone, and OnEnable waits for the SetEnabled(true) after frame 1.
       r.SetEnabled(false);
       a.SetActive(true);
       w.world.Step(0.1f);
       r.SetEnabled(true);
       w.world.Step(0.1f);
     },
     {"a.Awake", "frame 1", "a.OnEnable", "frame 2", "a.Start", "a.Update", "a.LateUpdate"}},
    {"DisableAndEnable",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       w.world.Step(0.1f);
       a.SetEnabled(false);
       // The repeated call changes nothing, so the timeline has a single OnDisable. Start is not
       // repeated either when the component is enabled again.
       a.SetEnabled(false);
       w.world.Step(0.1f);
       a.SetEnabled(true);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "frame 1", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "frame 2",
      "a.OnEnable", "frame 3", "a.Update", "a.LateUpdate"}},
    {"DisabledBeforeItsFirstFrameStartsWhenEnabledAgain",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       // Enabled and disabled again before any frame, the component has a Start still owing. Frame
       // 1 skips it, and frame 2 runs it after the second OnEnable.
       a.SetEnabled(false);
       w.world.Step(0.1f);
       a.SetEnabled(true);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "frame 1", "a.OnEnable", "frame 2", "a.Start", "a.Update",
      "a.LateUpdate"}},
    {"SetActiveOnParentReachesChildren",
     [](RecordedWorld& w) {
       Recorder& parent = w.Make("p");
       w.Make("c", &parent.GetSceneObject());
       // Activation changes travel from the parent down, for disabling as well as enabling.
       // Destruction goes the other way, children first.
       parent.GetSceneObject().SetActive(false);
       parent.GetSceneObject().SetActive(true);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "p.OnDisable", "c.OnDisable", "p.OnEnable",
      "c.OnEnable"}},
    {"ChildDeactivatedItselfStaysQuietWhenParentReturns",
     [](RecordedWorld& w) {
       Recorder& parent = w.Make("p");
       Recorder& child = w.Make("c", &parent.GetSceneObject());
       // The child records its OnDisable here, for its own deactivation. Its own inactive state
       // then outlasts the parent's round trip, so neither later call adds an entry for it.
       child.GetSceneObject().SetActive(false);
       parent.GetSceneObject().SetActive(false);
       parent.GetSceneObject().SetActive(true);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "c.OnDisable", "p.OnDisable", "p.OnEnable"}},
    {"AwakeThatDisablesItselfGetsNoOnEnable",
     [](RecordedWorld& w) {
       w.Make("a");
       SceneObject& b = w.world.CreateSceneObject("b");
       b.SetActive(false);
       Recorder& rb = w.Add(b, "b");
       // The hook is set while the object is inactive; on an active object Awake would already
       // have run inside Add. Object a shows that the frame goes on normally for others.
       rb.onAwake = [](Recorder& self) { self.SetEnabled(false); };
       b.SetActive(true);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "frame 1", "a.Start", "a.Update", "a.LateUpdate"}},
    {"DestroyDuringUpdateSkipsTheRestOfTheFrame",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       Recorder& b = w.Make("b");
       a.onUpdate = [&b](Recorder& self) {
         // The check lets b live through a full frame 1. In frame 2, a updates before b, so b
         // misses both Update and LateUpdate, and its OnDisable and OnDestroy come after
         // a.LateUpdate, at the end of that same frame.
         if (self.GetSceneObject().GetWorld().Time().FrameCount() == 2) {
           self.GetSceneObject().GetWorld().Destroy(b.GetSceneObject());
         }
       };
       w.world.Step(0.1f);
       w.world.Step(0.1f);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "frame 1", "a.Start", "b.Start", "a.Update",
      "b.Update", "a.LateUpdate", "b.LateUpdate", "frame 2", "a.Update", "a.LateUpdate", "b.OnDisable",
      "b.OnDestroy", "frame 3", "a.Update", "a.LateUpdate"}},
    {"CreatedDuringUpdateStartsNextFrame",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       a.onUpdate = [&w](Recorder& self) {
         // The check keeps a from making another n in each frame. Awake and OnEnable run inside
         // Make, between a.Update and a.LateUpdate, but n gets no LateUpdate in frame 1. In frame
         // 2 its Start comes before a.Update, as starts run ahead of all updates.
         if (self.GetSceneObject().GetWorld().Time().FrameCount() == 1) w.Make("n");
       };
       w.world.Step(0.1f);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "frame 1", "a.Start", "a.Update", "n.Awake", "n.OnEnable", "a.LateUpdate",
      "frame 2", "n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"}},
    {"CreatedDuringStartStartsNextFrame",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       // Start runs once, so no frame check is needed. Although n exists before the updates of
       // frame 1 begin, it still joins in frame 2.
       a.onStart = [&w](Recorder&) { w.Make("n"); };
       w.world.Step(0.1f);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "frame 1", "a.Start", "n.Awake", "n.OnEnable", "a.Update", "a.LateUpdate",
      "frame 2", "n.Start", "a.Update", "n.Update", "a.LateUpdate", "n.LateUpdate"}},
    {"DestroyParentDisablesThenDestroysChildrenFirst",
     [](RecordedWorld& w) {
       Recorder& p = w.Make("p");
       Recorder& c = w.Make("c", &p.GetSceneObject());
       w.Make("g", &c.GetSceneObject());
       // Destroyed before their first frame, the three get no Start or Update. The teardown makes
       // two passes, each from the deepest child up: g, c, p for OnDisable, then g, c, p for
       // OnDestroy.
       w.world.Destroy(p.GetSceneObject());
       w.world.Step(0.1f);
     },
     {"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable", "g.Awake", "g.OnEnable", "frame 1", "g.OnDisable",
      "c.OnDisable", "p.OnDisable", "g.OnDestroy", "c.OnDestroy", "p.OnDestroy"}},
    {"DestroyedBeforeBeingAwokenGetsNoHooks",
     [](RecordedWorld& w) {
       SceneObject& a = w.world.CreateSceneObject("a");
       a.SetActive(false);
       w.Add(a, "a");
       // Hooks come in pairs: without an Awake there is no OnDestroy, and without an OnEnable no
       // OnDisable.
       w.world.Destroy(a);
       w.world.Step(0.1f);
     },
     {"frame 1"}},
    {"AwokenButInactiveGetsOnlyOnDestroy",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       // OnDisable is recorded here, so the later destruction adds OnDestroy without a second
       // OnDisable.
       a.GetSceneObject().SetActive(false);
       w.world.Destroy(a.GetSceneObject());
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "frame 1", "a.OnDestroy"}},
    {"DestroyOneComponent",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       w.Add(a.GetSceneObject(), "a2");
       // This overload takes a component, so the object and its a2 live on. The destroyed one gets
       // no Start, but as it was awoken and enabled it still gets OnDisable and OnDestroy at the
       // end of frame 1.
       w.world.Destroy(a);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "a2.Awake", "a2.OnEnable", "frame 1", "a2.Start", "a2.Update", "a2.LateUpdate",
      "a.OnDisable", "a.OnDestroy"}},
    {"OnEnableThatDeactivatesItsObject",
     [](RecordedWorld& w) {
       SceneObject& a = w.world.CreateSceneObject("a");
       a.SetActive(false);
       Recorder& r = w.Add(a, "a");
       // The deactivation happens inside OnEnable, and OnDisable follows at once. Being inactive
       // by frame 1, the component never gets its Start.
       r.onEnable = [](Recorder& self) { self.GetSceneObject().SetActive(false); };
       a.SetActive(true);
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "frame 1"}},
    {"ComponentsAddedToADyingObjectAreNeverAwoken",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       w.world.Destroy(a.GetSceneObject());
       // Destroy has only marked the object, so it can still be added to. Neither the late
       // component nor the new child is awoken, and so neither gets an OnDestroy when they go with
       // it.
       w.Add(a.GetSceneObject(), "late");
       w.Make("child", &a.GetSceneObject());
       w.world.Step(0.1f);
     },
     {"a.Awake", "a.OnEnable", "frame 1", "a.OnDisable", "a.OnDestroy"}},
    {"ChildRescuedFromADyingParentLivesOn",
     [](RecordedWorld& w) {
       Recorder& p = w.Make("p");
       Recorder& c = w.Make("c", &p.GetSceneObject());
       w.world.Step(0.1f);
       // Empties the timeline, so that the expected list starts at frame 2.
       w.Take();
       w.world.Destroy(p.GetSceneObject());
       // What goes with the parent is settled when the frame ends, not when Destroy is called.
       // Moved to the root in time, c runs the whole of frame 2 while p is taken down.
       c.GetTransform().SetParent(nullptr);
       w.world.Step(0.1f);
     },
     {"frame 2", "c.Update", "c.LateUpdate", "p.OnDisable", "p.OnDestroy"}},
    {"MovedIntoADyingObjectGoesWithIt",
     [](RecordedWorld& w) {
       Recorder& p = w.Make("p");
       Recorder& a = w.Make("a");
       w.world.Step(0.1f);
       w.Take();
       w.world.Destroy(p.GetSceneObject());
       // The reverse of the rescue: a was not marked itself, yet under a dying parent it gets no
       // Update in frame 2 and is taken down as a child, ahead of p in both passes.
       a.GetTransform().SetParent(&p.GetTransform());
       w.world.Step(0.1f);
     },
     {"frame 2", "a.OnDisable", "p.OnDisable", "a.OnDestroy", "p.OnDestroy"}},
    {"ReparentingUnderAnInactiveObjectDisables",
     [](RecordedWorld& w) {
       Recorder& a = w.Make("a");
       SceneObject& hidden = w.world.CreateSceneObject("hidden");
       hidden.SetActive(false);
       // The new parent's state counts as much as the object's own: a is disabled under it and
       // enabled again on leaving. Awake is not repeated.
       a.GetTransform().SetParent(&hidden.GetTransform());
       a.GetTransform().SetParent(nullptr);
     },
     {"a.Awake", "a.OnEnable", "a.OnDisable", "a.OnEnable"}},
};

// GoogleTest wants these names unique and made of letters and digits, so a row's name must not
// have spaces or hyphens.
INSTANTIATE_TEST_SUITE_P(Scenarios, LifecycleOrder, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// Between Destroy and the end of the next Step the object is marked but still there, and refs to
// it, its component and its transform still hold. After that Step they all read null and Find no
// longer sees it.
TEST(Lifecycle, DestroyIsDeferredAndRefsReadNullAfterwards) {
  RecordedWorld w;
  Recorder& a = w.Make("a");
  Ref<Recorder> component = &a;
  Ref<SceneObject> object = &a.GetSceneObject();
  Ref<engine::Transform> transform = &a.GetTransform();
  // The first Ref to an object made while it dies reads null too.
  Recorder& b = w.Make("b", &a.GetSceneObject());
  // Declared out here so that it outlives the hook. It is filled for the first time inside b's
  // OnDestroy, where it must still read as alive, and must read null once b is gone.
  Ref<Recorder> madeWhileDying;
  bool alive = false;
  b.onDestroy = [&](Recorder& r) {
    madeWhileDying = &r;
    alive = !engine::IsNull(madeWhileDying);
  };

  w.world.Destroy(a.GetSceneObject());
  EXPECT_TRUE(component);
  EXPECT_TRUE(a.IsDestroying());
  EXPECT_FALSE(engine::IsNull(object));

  w.world.Step(0.1f);
  EXPECT_TRUE(engine::IsNull(component));
  EXPECT_TRUE(engine::IsNull(object));
  EXPECT_TRUE(engine::IsNull(transform));
  EXPECT_TRUE(alive);  // in its own OnDestroy
  EXPECT_TRUE(engine::IsNull(madeWhileDying));
  EXPECT_EQ(w.world.Find("a"), nullptr);
}

TEST(Lifecycle, DestroyImmediateFromInsideOwnHooksIsSafe) {
  // Run under AddressSanitizer: the hooks below free the memory of the object that is running them.
  RecordedWorld w;
  Recorder& self = w.Make("self");
  Ref<Recorder> ref = &self;
  // Update destroys the very object it is running on, so the engine must not touch the recorder
  // once this hook returns.
  self.onUpdate = [](Recorder& r) { r.GetSceneObject().GetWorld().DestroyImmediate(r.GetSceneObject()); };
  Recorder& parent = w.Make("parent");
  Recorder& child = w.Make("child", &parent.GetSceneObject());
  // The child destroys its parent while the parent is still passing its deactivation down to the
  // child, so both objects vanish beneath the SetActive call that led here.
  child.onDisable = [](Recorder& r) {
    r.GetSceneObject().GetWorld().DestroyImmediate(r.GetTransform().Parent()->GetSceneObject());
  };
  // The plain reference dangles after SetActive(false) below; this Ref is what can still be asked.
  Ref<Recorder> parent_ref = &parent;

  w.world.Step(0.1f);
  EXPECT_TRUE(engine::IsNull(ref));
  parent.GetSceneObject().SetActive(false);
  EXPECT_TRUE(engine::IsNull(parent_ref));
  // The last four entries belong to the SetActive call. Each object is disabled once, although the
  // destruction starts in the middle of disabling, and the child is destroyed first.
  Timeline tail(w.timeline.end() - 4, w.timeline.end());
  EXPECT_EQ(tail, (Timeline{"parent.OnDisable", "child.OnDisable", "child.OnDestroy", "parent.OnDestroy"}));
}

TEST(Lifecycle, HookExceptionsAreLoggedAndTheFrameGoesOn) {
  engine::LogCapture log;
  RecordedWorld w;
  Recorder& a = w.Make("thrower");
  w.Make("b");
  a.onUpdate = [](Recorder&) { throw std::runtime_error("bad update"); };
  // The throw must not escape from Step. The log names the hook, the object and the message, and b
  // still gets its LateUpdate, the last entry of the frame.
  w.world.Step(0.1f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Update of"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'thrower' failed: bad update"));
  EXPECT_EQ(w.timeline.back(), "b.LateUpdate");
}

TEST(Lifecycle, PauseAndFocusReachActiveAndEnabledBehavioursOnChange) {
  RecordedWorld w;
  w.Make("on");
  Recorder& off = w.Make("off");
  // One behaviour is disabled and the other sits on an inactive object, so neither may hear of
  // pause or focus.
  off.SetEnabled(false);
  Recorder& hidden = w.Make("hidden");
  hidden.GetSceneObject().SetActive(false);
  w.Take();

  w.world.SetPaused(true);
  // Setting the value it already has is no change, so this adds no second entry.
  w.world.SetPaused(true);
  w.world.SetFocus(false);
  w.world.SetFocus(true);
  w.world.SetPaused(false);
  EXPECT_EQ(w.timeline, (Timeline{"on.Pause(true)", "on.Focus(false)", "on.Focus(true)", "on.Pause(false)"}));
  EXPECT_FALSE(w.world.IsPaused());
  EXPECT_TRUE(w.world.HasFocus());
}

TEST(Lifecycle, WorldDestructionDisablesAndDestroysEverything) {
  // Declared outside the block because the world's destructor still writes to it through the
  // recorders.
  Timeline timeline;
  {
    engine::World world;
    SceneObject& p = world.CreateSceneObject("p");
    p.AddComponent<Recorder>(timeline, "p");
    world.CreateSceneObject("c", &p).AddComponent<Recorder>(timeline, "c");
    world.Step(0.1f);
    // Drops the entries of setup and frame 1, leaving what the end of the block records.
    timeline.clear();
  }
  EXPECT_EQ(timeline, (Timeline{"c.OnDisable", "p.OnDisable", "c.OnDestroy", "p.OnDestroy"}));
}

}  // namespace
