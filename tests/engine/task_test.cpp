// Routines and tasks: waits, nesting, failures, owners, completions fulfilled by callbacks.
#include "engine/task.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"
#include "recorder.h"

namespace {

using engine::Completion;
using engine::NextFrame;
using engine::Task;
using engine::Wait;
using engine::WaitRealtime;
using engine::World;

// Goes through World::Current() so that coroutines and hooks can note the frame without being
// handed the world. The count is 0 before the first Step and 1 during it.
std::int64_t Frame() {
  return World::Current().Time().FrameCount();
}

// Sets its flag while the coroutine frame holding it exists.
struct FrameAlive {
  explicit FrameAlive(bool& flag) : flag_(flag) { flag_ = true; }
  // Runs both when the coroutine body ends and when a suspended frame is destroyed from outside. A
  // flag that has gone back to false therefore proves that the frame's locals were destroyed, not
  // just that the routine stopped being resumed.
  ~FrameAlive() { flag_ = false; }
  bool& flag_;
};

// Adds nothing to Behaviour; the tests need a component because StartRoutine ties a routine to
// one, whereas World::Spawn starts a task without an owner.
class Owner : public engine::Behaviour {};

// ---------------------------------------------------------------------------------------------------------
// When waits resume

enum class Await { Scaled, Realtime, Frame };

// One row of kWaits. seconds is not read for Await::Frame, and dt is the step before timeScale is
// applied to it.
struct WaitCase {
  const char* name;
  Await kind;
  double seconds;
  float dt;
  float timeScale;
  std::int64_t resumesAt;  // -1: not within 100 frames
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WaitCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WaitCase& c, std::ostream* os) {
  *os << c.name;
}

// The case is taken by value because a coroutine copies its parameters into its frame, and a
// caller may pass a temporary that is gone by the time the wait ends. resumed is a reference, so
// the caller's variable must last as long as the routine.
Task<void> WaitOnce(WaitCase c, std::int64_t& resumed) {
  switch (c.kind) {
    case Await::Scaled:
      co_await Wait{c.seconds};
      break;
    case Await::Realtime:
      co_await WaitRealtime{c.seconds};
      break;
    case Await::Frame:
      co_await NextFrame{};
      break;
  }
  resumed = Frame();
}

class WaitTiming : public ::testing::TestWithParam<WaitCase> {};

// The wait begins inside Spawn, at time 0 and frame 0. With steps of 0.01 a wait of 0.015 is not
// over in frame 1 (0.01) but is in frame 2 (0.02), so 2 is expected.
TEST_P(WaitTiming, ResumesOnTheFirstFrameTheWaitIsOver) {
  const WaitCase& c = GetParam();
  World world;
  world.Time().SetTimeScale(c.timeScale);
  std::int64_t resumed = -1;
  world.Spawn(WaitOnce(c, resumed));
  // Stops at the first resumption. The limit of 100 frames ends the frozen case, where resumed
  // keeps its -1 and so equals resumesAt.
  for (int i = 0; i < 100 && resumed < 0; ++i) world.Step(c.dt);
  EXPECT_EQ(resumed, c.resumesAt);
}

// At half speed a step of 0.01 adds 0.005, so 0.015 is reached in frame 3. 0.01f lies slightly
// below 0.01, so two steps add up to just under 0.02, and an exact comparison would resume a frame
// late. Zero, negative and NaN waits must still suspend: resuming inside Spawn would record frame
// 0 instead of 1.
const WaitCase kWaits[] = {
    {"BootDelayAt100Fps", Await::Scaled, 0.015, 0.01f, 1, 2},
    {"BootDelayAt200FpsLandsExactly", Await::Scaled, 0.015, 0.005f, 1, 3},
    {"FloatFrameTimesDoNotMissTheFrame", Await::Scaled, 0.02, 0.01f, 1, 2},
    {"OneSecondAt60Fps", Await::Scaled, 1.0, 1.0f / 60, 1, 60},
    {"HalfSpeedTakesTwiceTheFrames", Await::Scaled, 0.015, 0.01f, 0.5f, 3},
    {"FrozenTimeHoldsScaledWaits", Await::Scaled, 0.015, 0.01f, 0, -1},
    {"RealtimeIgnoresTheScale", Await::Realtime, 0.015, 0.01f, 0.5f, 2},
    {"RealtimeRunsWhileFrozen", Await::Realtime, 0.015, 0.01f, 0, 2},
    {"ZeroWaitsForTheNextFrame", Await::Scaled, 0, 0.01f, 1, 1},
    {"NegativeWaitsForTheNextFrame", Await::Scaled, -3, 0.01f, 1, 1},
    {"NanWaitsForTheNextFrame", Await::Scaled, std::nan(""), 0.01f, 1, 1},
    {"NextFrame", Await::Frame, 0, 0.01f, 1, 1},
};

// The case name becomes the last part of the test name, so names must be unique within the table
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Waits, WaitTiming, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Routines, WaitStartedInUpdateCountsFromThatFrame) {
  // Begun in frame 1 at time 0.01: due at 0.025, which frame 3 (0.03) is the first to reach.
  enginetest::Timeline timeline;
  // Built after the timeline and so destroyed before it, which keeps the timeline there for as
  // long as the world holds the recorder that was given it.
  World world;
  auto& owner = world.CreateSceneObject("o").AddComponent<enginetest::Recorder>(timeline, "o");
  std::int64_t resumed = -1;
  owner.onUpdate = [&resumed](enginetest::Recorder& self) {
    // Without the frame check each update would start another wait, and the one begun in frame 2,
    // due at 0.035, would overwrite the 3 with a 4.
    if (Frame() == 1) self.StartRoutine(WaitOnce({"", Await::Scaled, 0.015, 0, 1, 0}, resumed));
  };
  for (int i = 0; i < 5; ++i) world.Step(0.01f);
  EXPECT_EQ(resumed, 3);
}

// ---------------------------------------------------------------------------------------------------------
// Running, nesting, failing

Task<void> Steps(std::vector<std::string>& log) {
  // Needs two resumptions to finish: this entry is written during the starting call, the other two
  // in two later frames.
  log.push_back("begin");
  co_await NextFrame{};
  log.push_back("frame " + std::to_string(Frame()));
  co_await NextFrame{};
  log.push_back("end");
}

// StartRoutine itself runs the body up to the first co_await, so "begin" is there before any Step.
// The id stays alive while the routine is suspended and dies in frame 2, when the body returns.
TEST(Routines, RunAtOnceUpToTheFirstSuspension) {
  World world;
  Owner& owner = world.CreateSceneObject("o").AddComponent<Owner>();
  std::vector<std::string> log;
  engine::RoutineId id = owner.StartRoutine(Steps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(world.IsRoutineAlive(id));
  world.Step(0.01f);
  world.Step(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "frame 1", "end"}));
  EXPECT_FALSE(world.IsRoutineAlive(id));
}

Task<int> Leaf(int value, bool fail) {
  co_await NextFrame{};
  // Thrown after a suspension, when the calls that created the tasks have long returned. The
  // exception has to be stored in the task and rethrown by the co_await of whoever waits for it.
  if (fail) throw std::runtime_error("leaf failed");
  co_return value + 1;
}

// Has no handler of its own, so a failure in Leaf passes through it to Outer. On success 20
// becomes 21 in Leaf and 42 here.
Task<int> Middle(int value, bool fail) {
  int leaf = co_await Leaf(value, fail);
  co_return leaf * 2;
}

Task<void> Outer(bool fail, std::string& result) {
  // The try block spans a suspension, so it also catches what is thrown frames after it was
  // entered.
  try {
    int value = co_await Middle(20, fail);
    result = "value " + std::to_string(value) + " at frame " + std::to_string(Frame());
  } catch (const std::runtime_error& e) {
    result = std::string("caught ") + e.what();
  }
}

// Both chains are suspended in Leaf when Spawn returns. A single Step resumes the leaf and carries
// its result or exception through Middle to Outer in that same frame; a frame lost per level would
// show up as a higher number in ok.
TEST(Routines, NestedTasksReturnTheirResultsAndRethrowTheirExceptions) {
  World world;
  std::string ok, failed;
  world.Spawn(Outer(false, ok));
  world.Spawn(Outer(true, failed));
  world.Step(0.01f);
  EXPECT_EQ(ok, "value 42 at frame 1");
  EXPECT_EQ(failed, "caught leaf failed");
}

Task<void> AwaitTwice(std::string& result) {
  Task<int> task = Leaf(1, false);
  int first = co_await task;
  try {
    // The first await has already taken the result, so this one throws instead of waiting or
    // returning the value again.
    co_await task;
  } catch (const std::logic_error&) {
    result = "second await refused after " + std::to_string(first);
  }
}

// Leaf turns 1 into 2 in frame 1, and the refusal follows in the same frame, so one Step is
// enough.
TEST(Routines, ATaskIsConsumedByAwaitingIt) {
  World world;
  std::string result;
  world.Spawn(AwaitTwice(result));
  world.Step(0.01f);
  EXPECT_EQ(result, "second await refused after 2");
}

// Only the pointer is copied into the coroutine frame, so the text must still exist after the
// suspension; the callers pass string literals.
Task<void> FailAfterAFrame(const char* message) {
  co_await NextFrame{};
  throw std::runtime_error(message);
}

// Ownership decides the wording of the log: a spawned task is reported as a task, an owned routine
// with the name of its object. Steps runs beside the failing routine on the same owner and must
// still reach its end in frame 2, so one failure does not stop its siblings.
TEST(Routines, AnEscapingExceptionEndsTheRoutineAndIsLogged) {
  engine::LogCapture log;
  World world;
  Owner& owner = world.CreateSceneObject("owner").AddComponent<Owner>();
  std::vector<std::string> steps;
  engine::RoutineId task = world.Spawn(FailAfterAFrame("kaput"));
  engine::RoutineId routine = owner.StartRoutine(FailAfterAFrame("broken"));
  owner.StartRoutine(Steps(steps));

  world.Step(0.01f);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[engine] task failed: kaput"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[engine] routine of 'owner' failed: broken"));
  EXPECT_FALSE(world.IsRoutineAlive(task));
  EXPECT_FALSE(world.IsRoutineAlive(routine));
  world.Step(0.01f);
  EXPECT_EQ(steps.back(), "end");
}

TEST(Routines, AnExceptionBeforeTheFirstSuspensionIsLoggedToo) {
  engine::LogCapture log;
  World world;
  auto throws_at_once = []() -> Task<void> {
    throw std::runtime_error("at once");
    // Never reached, but it is what makes the lambda a coroutine. Without it the throw would
    // happen in the plain call, before Spawn had a task to run.
    co_return;
  };
  // The body fails while Spawn is running it, and the exception must end up in the log rather than
  // reach the caller. Nothing may stay behind as pending either.
  EXPECT_NO_THROW(world.Spawn(throws_at_once()));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[engine] task failed: at once"));
  EXPECT_FALSE(world.HasPendingWork());
}

TEST(Routines, EmptyTasksAndInactiveOwnersAreRefused) {
  World world;
  Owner& owner = world.CreateSceneObject("o").AddComponent<Owner>();
  // The lambda captures nothing, which matters because captures live in the closure and not in the
  // coroutine frame, and this closure is a temporary.
  Task<void> moved = []() -> Task<void> { co_return; }();
  Task<void> taken = std::move(moved);
  EXPECT_THROW(world.Spawn(std::move(moved)), std::invalid_argument);
  owner.GetSceneObject().SetActive(false);
  // Passes the task that still holds a coroutine, so that only the inactive object can be the
  // reason for the refusal. An empty task raises invalid_argument, which is itself a logic_error
  // and would blur the check.
  EXPECT_THROW(owner.StartRoutine(std::move(taken)), std::logic_error);
}

// ---------------------------------------------------------------------------------------------------------
// Owners

Task<void> Forever(bool& alive, int& resumes) {
  // Set up before the first suspension, so alive is already true when StartRoutine or Spawn
  // returns. The loop has no exit, so the flag is cleared only when something else destroys the
  // frame.
  FrameAlive guard(alive);
  while (true) {
    co_await NextFrame{};
    ++resumes;
  }
}

// act is a plain function pointer, so the lambdas in the table must not capture; they get what
// they need through their parameters.
struct OwnerCase {
  const char* name;
  void (*act)(World&, Owner&);
  bool stops;
};

void PrintTo(const OwnerCase& c, std::ostream* os) {
  *os << c.name;
}

class RoutineOwner : public ::testing::TestWithParam<OwnerCase> {};

// One resumption in frame 1, then the act, then two more frames. A stopped routine stays at 1, a
// surviving one reaches 3.
TEST_P(RoutineOwner, StopsItsRoutinesWhenItGoes) {
  World world;
  engine::SceneObject& parent = world.CreateSceneObject("parent");
  Owner& owner = world.CreateSceneObject("owner", &parent).AddComponent<Owner>();
  bool alive = false;
  int resumes = 0;
  owner.StartRoutine(Forever(alive, resumes));
  world.Step(0.01f);
  // Makes sure the routine was really running beforehand; otherwise the checks for a stopped one
  // would prove nothing.
  ASSERT_EQ(resumes, 1);

  GetParam().act(world, owner);
  world.Step(0.01f);
  world.Step(0.01f);
  if (GetParam().stops) {
    EXPECT_FALSE(alive);
    EXPECT_EQ(resumes, 1);
    EXPECT_FALSE(world.HasPendingWork());
  } else {
    EXPECT_TRUE(alive);
    EXPECT_EQ(resumes, 3);
  }
}

// The parent rows show that destroying or deactivating an ancestor reaches the routines below it.
// The last row marks the limit: disabling the behaviour leaves them running, unlike deactivating
// its object.
const OwnerCase kOwners[] = {
    {"DestroyedObject", [](World& w, Owner& o) { w.Destroy(o.GetSceneObject()); }, true},
    {"DestroyedComponent", [](World& w, Owner& o) { w.Destroy(o); }, true},
    {"DestroyedParent", [](World& w, Owner& o) { w.Destroy(o.GetTransform().Parent()->GetSceneObject()); },
     true},
    {"DeactivatedObject", [](World&, Owner& o) { o.GetSceneObject().SetActive(false); }, true},
    {"DeactivatedParent",
     [](World&, Owner& o) { o.GetTransform().Parent()->GetSceneObject().SetActive(false); }, true},
    {"StopAllRoutines", [](World&, Owner& o) { o.StopAllRoutines(); }, true},
    {"DisabledBehaviourKeepsThem", [](World&, Owner& o) { o.SetEnabled(false); }, false},
};

INSTANTIATE_TEST_SUITE_P(Owners, RoutineOwner, ::testing::ValuesIn(kOwners),
                         [](const auto& info) { return std::string(info.param.name); });

// The routine is due in frame 1, but its object is already marked for destruction by then. The
// Step must destroy the frame without resuming it, hence 0 resumptions.
TEST(Routines, DestroyRequestedMidFrameGetsNoFurtherResumption) {
  World world;
  Owner& owner = world.CreateSceneObject("o").AddComponent<Owner>();
  bool alive = false;
  int resumes = 0;
  owner.StartRoutine(Forever(alive, resumes));
  world.Destroy(owner.GetSceneObject());
  world.Step(0.01f);
  EXPECT_EQ(resumes, 0);
  EXPECT_FALSE(alive);
}

Task<void> StopsItself(Owner& owner, std::vector<std::string>& log) {
  co_await NextFrame{};
  // Stops the very routine that is making the call. The body carries on to its next co_await, so
  // "after stop" is still logged, but it is never resumed from there.
  owner.StopAllRoutines();
  log.push_back("after stop");
  co_await NextFrame{};
  log.push_back("never");
}

Task<void> DestroysItsOwner(Owner& owner, std::vector<std::string>& log, bool& alive) {
  FrameAlive guard(alive);
  co_await NextFrame{};
  // From here on owner must be treated as gone, so the body uses only the log and its own frame,
  // which has to stay intact until the next suspension.
  owner.GetSceneObject().GetWorld().DestroyImmediate(owner.GetSceneObject());
  log.push_back("after destroy");
  co_await NextFrame{};
  log.push_back("never");
}

TEST(Routines, ARoutineMayStopOrDestroyItsOwnOwner) {
  // Under AddressSanitizer this shows that no frame is destroyed while it runs.
  World world;
  Owner& a = world.CreateSceneObject("a").AddComponent<Owner>();
  Owner& b = world.CreateSceneObject("b").AddComponent<Owner>();
  std::vector<std::string> log;
  bool alive = false;
  engine::RoutineId stopper = a.StartRoutine(StopsItself(a, log));
  b.StartRoutine(DestroysItsOwner(b, log, alive));
  world.Step(0.01f);
  world.Step(0.01f);
  // The routine of a was started first and is resumed first, which fixes the order of the entries.
  // The second Step gives a wrongly kept routine the chance to log "never".
  EXPECT_EQ(log, (std::vector<std::string>{"after stop", "after destroy"}));
  EXPECT_FALSE(world.IsRoutineAlive(stopper));
  EXPECT_FALSE(alive);
  EXPECT_FALSE(world.HasPendingWork());
}

Task<int> SuspendedChild(bool& alive) {
  FrameAlive guard(alive);
  // Far longer than the test runs, so the child is still suspended when its owner is destroyed.
  co_await Wait{1000};
  co_return 0;
}

Task<void> SuspendedParent(bool& parent_alive, bool& child_alive) {
  FrameAlive guard(parent_alive);
  // The temporary task lives in this frame until the co_await is over, so destroying the parent's
  // frame also has to deal with a suspended child.
  co_await SuspendedChild(child_alive);
}

TEST(Routines, StoppingARoutineMidChildDestroysTheWholeChainOnce) {
  World world;
  Owner& owner = world.CreateSceneObject("o").AddComponent<Owner>();
  bool parent_alive = false, child_alive = false;
  owner.StartRoutine(SuspendedParent(parent_alive, child_alive));
  world.Step(0.01f);
  // Both frames must exist and be suspended first; flags that were never set would pass the later
  // checks as well.
  ASSERT_TRUE(parent_alive && child_alive);
  world.Destroy(owner.GetSceneObject());
  world.Step(0.01f);
  EXPECT_FALSE(child_alive);
  EXPECT_FALSE(parent_alive);
}

TEST(Routines, RoutinesStartedByDestructionHooksDieWithTheOwner) {
  enginetest::Timeline timeline;
  World world;
  bool from_disable = false, from_destroy = false;
  int resumes = 0;
  auto& doomed = world.CreateSceneObject("doomed").AddComponent<enginetest::Recorder>(timeline, "doomed");
  doomed.onDisable = [&](enginetest::Recorder& self) { self.StartRoutine(Forever(from_disable, resumes)); };
  doomed.onDestroy = [&](enginetest::Recorder& self) { self.StartRoutine(Forever(from_destroy, resumes)); };
  auto& single = world.CreateSceneObject("single").AddComponent<enginetest::Recorder>(timeline, "single");
  bool single_alive = false;
  single.onDestroy = [&](enginetest::Recorder& self) { self.StartRoutine(Forever(single_alive, resumes)); };

  // One recorder goes with its whole object and the other as a single component, so the hooks are
  // reached by both routes. Whatever they start must be gone after this Step, and the second Step
  // shows that none of it is ever resumed.
  world.Destroy(doomed.GetSceneObject());
  world.Destroy(single);
  world.Step(0.01f);
  EXPECT_FALSE(from_disable);
  EXPECT_FALSE(from_destroy);
  EXPECT_FALSE(single_alive);
  world.Step(0.01f);
  EXPECT_EQ(resumes, 0);
  EXPECT_FALSE(world.HasPendingWork());
}

// StopRoutine reports whether it ended something. The other behaviour gets false and changes
// nothing, the owner gets true and the frame is destroyed within the call, with no Step needed. An
// id that has already ended may be passed again and gives false.
TEST(Routines, StopRoutineOnlyStopsTheBehavioursOwn) {
  World world;
  Owner& a = world.CreateSceneObject("a").AddComponent<Owner>();
  Owner& b = world.CreateSceneObject("b").AddComponent<Owner>();
  bool alive = false;
  int resumes = 0;
  engine::RoutineId id = a.StartRoutine(Forever(alive, resumes));
  EXPECT_FALSE(b.StopRoutine(id));
  EXPECT_TRUE(world.IsRoutineAlive(id));
  EXPECT_TRUE(a.StopRoutine(id));
  EXPECT_FALSE(alive);
  EXPECT_FALSE(a.StopRoutine(id));
}

TEST(Routines, TheWorldDestroysEveryFrameItStillHolds) {
  // Declared outside the block because the guards write to these flags while the world is being
  // destroyed.
  bool routine_alive = false, task_alive = false;
  int resumes = 0;
  {
    World world;
    Owner& owner = world.CreateSceneObject("o").AddComponent<Owner>();
    owner.StartRoutine(Forever(routine_alive, resumes));
    world.Spawn(Forever(task_alive, resumes));
    world.Step(0.01f);
    ASSERT_TRUE(routine_alive && task_alive);
  }
  EXPECT_FALSE(routine_alive);
  EXPECT_FALSE(task_alive);
}

Task<void> SpawnsAnother(std::vector<std::string>& log) {
  co_await NextFrame{};
  // Steps logs "begin" inside this call, still in frame 1. Its NextFrame then means frame 2, even
  // though the pass that resumed this routine has not finished.
  World::Current().Spawn(Steps(log));
}

TEST(Routines, ARoutineStartedDuringTheRoutinePassWaitsForTheNextFrame) {
  World world;
  std::vector<std::string> log;
  world.Spawn(SpawnsAnother(log));
  world.Step(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  world.Step(0.01f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "frame 2"}));
}

// ---------------------------------------------------------------------------------------------------------
// Completions

template <class T>
Task<void> Receive(Completion<T> completion, std::string& result) {
  // The completion is a copy that shares its state with the caller's, so a Set on the caller's
  // object ends this wait. Both outcomes record the frame, which lets the tests tell when the task
  // was resumed as well as how.
  try {
    T value = co_await completion;
    result = "got " + std::to_string(value) + " at frame " + std::to_string(Frame());
  } catch (const std::exception& e) {
    result = std::string("failed: ") + e.what() + " at frame " + std::to_string(Frame());
  }
}

// The task waits through frame 1, and Set is called between the frames. It marks the completion as
// done at once, but the waiter gets the 7 only when frame 2 runs.
TEST(Completions, ResumeOnALaterFrameNeverInsideTheCallback) {
  World world;
  Completion<int> completion;
  std::string result;
  world.Spawn(Receive(completion, result));
  world.Step(0.01f);
  completion.Set(7);
  EXPECT_EQ(result, "");
  EXPECT_TRUE(completion.IsDone());
  world.Step(0.01f);
  EXPECT_EQ(result, "got 7 at frame 2");
}

struct FulfilCase {
  const char* name;
  engine::FramePhase phase;
};

void PrintTo(const FulfilCase& c, std::ostream* os) {
  *os << c.name;
}

class CompletionFulfilledInAFrame : public ::testing::TestWithParam<FulfilCase> {};

// The answer must not depend on the phase. Even a value set at the start of frame 3, ahead of the
// routines, is delivered in frame 4.
TEST_P(CompletionFulfilledInAFrame, ResumesInTheNextFrame) {
  World world;
  Completion<int> completion;
  std::string result;
  world.Spawn(Receive(completion, result));
  world.AddFrameHook(GetParam().phase, [&] {
    // The hook runs in each frame, and the check also keeps Set to a single call, as a second one
    // would throw.
    if (Frame() == 3) completion.Set(3);
  });
  for (int i = 0; i < 5; ++i) world.Step(0.01f);
  EXPECT_EQ(result, "got 3 at frame 4");
}

INSTANTIATE_TEST_SUITE_P(Phases, CompletionFulfilledInAFrame,
                         ::testing::Values(FulfilCase{"BeforeTheRoutines", engine::FramePhase::FrameStart},
                                           FulfilCase{"AfterUpdate", engine::FramePhase::AfterUpdate},
                                           FulfilCase{"LikeTheWebLayer", engine::FramePhase::Late}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fail is called before the first Step and, like Set, does not run the waiter itself. The
// exception comes out of the co_await in frame 1.
TEST(Completions, FailureRethrowsInTheAwaitingTask) {
  World world;
  Completion<int> completion;
  std::string result;
  world.Spawn(Receive(completion, result));
  completion.Fail(std::make_exception_ptr(std::runtime_error("no answer")));
  world.Step(0.01f);
  EXPECT_EQ(result, "failed: no answer at frame 1");
}

// The completion is done before anyone awaits it, so the task runs to its end inside Spawn. The
// frame is still 1 because no further Step is made.
TEST(Completions, AlreadyFulfilledDoesNotWait) {
  World world;
  Completion<int> completion;
  completion.Set(1);
  world.Step(0.01f);
  std::string result;
  world.Spawn(Receive(completion, result));
  EXPECT_EQ(result, "got 1 at frame 1");
}

// A completion settles once, whether with a value or a failure. After that Set and Fail throw,
// while TrySet and TryFail report false.
TEST(Completions, FulfilOnlyOnce) {
  Completion<int> value;
  value.Set(1);
  EXPECT_THROW(value.Set(2), std::logic_error);
  EXPECT_FALSE(value.TrySet(3));
  EXPECT_FALSE(value.TryFail(std::make_exception_ptr(std::runtime_error("late"))));
  EXPECT_THROW(value.Fail(std::make_exception_ptr(std::runtime_error("late"))), std::logic_error);

  Completion<void> signal;
  // A null exception is refused without using up the completion, as the successful TrySet after it
  // shows.
  EXPECT_THROW(signal.Fail(nullptr), std::invalid_argument);
  EXPECT_TRUE(signal.TrySet());
  EXPECT_THROW(signal.Set(), std::logic_error);
}

Task<void> ReceiveOwned(Completion<std::unique_ptr<int>> completion, int& result) {
  // A unique_ptr cannot be copied out of the shared state; awaiting the completion as an rvalue
  // lets the value be moved out.
  std::unique_ptr<int> value = co_await std::move(completion);
  result = *value;
}

Task<void> ReceiveSignal(Completion<void> completion, bool& done) {
  co_await completion;
  done = true;
}

TEST(Completions, CarryMoveOnlyValuesAndPlainSignals) {
  World world;
  Completion<std::unique_ptr<int>> owned;
  Completion<void> signal;
  int result = 0;
  bool done = false;
  // The handle is copied into the task even though its value type is move-only, so the original
  // can still be fulfilled below.
  world.Spawn(ReceiveOwned(owned, result));
  world.Spawn(ReceiveSignal(signal, done));
  owned.Set(std::make_unique<int>(9));
  signal.Set();
  world.Step(0.01f);
  EXPECT_EQ(result, 9);
  EXPECT_TRUE(done);
}

// The waiter's frame is destroyed before the value arrives. Set must then neither throw nor try to
// resume that frame.
TEST(Completions, FulfillingAfterTheWaiterIsGoneIsHarmless) {
  World world;
  Completion<int> completion;
  std::string result;
  engine::RoutineId id = world.Spawn(Receive(completion, result));
  world.StopRoutine(id);
  completion.Set(5);
  world.Step(0.01f);
  EXPECT_EQ(result, "");
}

// ---------------------------------------------------------------------------------------------------------
// Pending work

TEST(PendingWork, CountsWaitingRoutinesAndProbes) {
  World world;
  EXPECT_FALSE(world.HasPendingWork());

  Completion<int> completion;
  std::string result;
  world.Spawn(Receive(completion, result));
  // Counts as pending although no passing of time would end this wait; only the completion can.
  EXPECT_TRUE(world.HasPendingWork());
  completion.Set(1);
  // Fulfilled but not yet resumed is still pending, so a loop that steps while work is pending
  // does not leave before the result is delivered.
  EXPECT_TRUE(world.HasPendingWork());
  world.Step(0.01f);
  EXPECT_FALSE(world.HasPendingWork());

  bool in_flight = true;
  // The probe is asked again at each query, so a change of in_flight shows at once.
  int probe = world.AddPendingWorkProbe([&] { return in_flight; });
  EXPECT_TRUE(world.HasPendingWork());
  in_flight = false;
  EXPECT_FALSE(world.HasPendingWork());
  // Raised again so that only the removal of the probe can explain the false that follows.
  in_flight = true;
  world.RemovePendingWorkProbe(probe);
  EXPECT_FALSE(world.HasPendingWork());
}

TEST(PendingWork, AScriptRunnerStepsUntilNothingWaits) {
  World world;
  std::vector<std::string> log;
  world.Spawn(Steps(log));
  int frames = 0;
  // Steps needs two resumptions, so the loop makes two steps. The limit keeps a routine that never
  // ends from hanging the test.
  while (world.HasPendingWork() && frames < 100) {
    world.Step(0.01f);
    ++frames;
  }
  EXPECT_EQ(frames, 2);
  EXPECT_EQ(log.back(), "end");
}

}  // namespace
