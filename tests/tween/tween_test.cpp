/*
 * Exercises the tween library from C++, first the easing functions by themselves and then tweens
 * driven by a stepped world. A tween test usually binds a local variable through a getter and
 * setter, steps frames and compares the variable, the handle and the callbacks that ran. Time
 * advances in steps that are sums of powers of two, which lets many checks use exact equality. The
 * later tests concentrate on lifetimes: kills from inside callbacks, destroyed targets, reused
 * records and several worlds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/uncaught_error.h"
#include "stepping_world.h"
#include "tween/ease.h"
#include "tween/tweens.h"

namespace tween {
namespace {

using tweentest::SteppingWorld;
using tweentest::UpdateProbe;

// Kept by hand: an ease that is missing here is skipped by the tests that loop over this list.
constexpr Ease kAllEases[] = {
    Ease::Linear,       Ease::InSine,  Ease::OutSine,  Ease::InOutSine,  Ease::InQuad,    Ease::OutQuad,
    Ease::InOutQuad,    Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart,   Ease::OutQuart,
    Ease::InOutQuart,   Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo,    Ease::OutExpo,
    Ease::InOutExpo,    Ease::InCirc,  Ease::OutCirc,  Ease::InOutCirc,  Ease::InElastic, Ease::OutElastic,
    Ease::InOutElastic, Ease::InBack,  Ease::OutBack,  Ease::InOutBack,  Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(EaseTest, EveryEaseRunsFromZeroToOneWithoutJumps) {
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(static_cast<int>(ease));
    EXPECT_EQ(EvaluateEase(ease, 0), 0);
    EXPECT_EQ(EvaluateEase(ease, 1), 1);
    EXPECT_EQ(EvaluateEase(ease, -0.5f), 0);
    EXPECT_EQ(EvaluateEase(ease, 1.5f), 1);
    float before = 0;
    for (int i = 1; i <= 1000; ++i) {
      const float now = EvaluateEase(ease, static_cast<float>(i) / 1000);
      // A limit of 0.05 for a step of 0.001 allows a slope of 50, so steep curves pass while a
      // break between two pieces of a formula is caught.
      ASSERT_LT(std::abs(now - before), 0.05f) << "at " << i;
      before = now;
    }
  }
}

TEST(EaseTest, NamedEasesHaveTheirShapes) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const float pi = 3.14159265f;
  // Values that can be worked out by hand: OutQuad at 0.5 is 1 - 0.5^2 = 0.75, InOutQuad at 0.25
  // is 2 * 0.25^2 = 0.125, and OutQuint at 0.5 is 1 - 0.5^5.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuint, 0.5f, 1 - 0.03125f},
      {Ease::InSine, 0.5f, 1 - std::cos(pi / 4)},
      {Ease::OutSine, 0.5f, std::sin(pi / 4)},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutBounce, 1 / 2.75f, 1},
      {Ease::InOutCirc, 0.5f, 0.5f},
      {Ease::InOutExpo, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f);
  }
}

TEST(EaseTest, BackAndElasticEasesLeaveZeroToOneOnTheWay) {
  auto extremes = [](Ease ease, float overshoot) {
    // Starting from 0 and 1 means the result differs from {0, 1} only if the ease leaves that
    // range.
    float low = 0, high = 1;
    for (int i = 0; i <= 1000; ++i) {
      const float v = EvaluateEase(ease, static_cast<float>(i) / 1000, overshoot);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    return std::pair{low, high};
  };
  EXPECT_LT(extremes(Ease::InBack, kDefaultOvershoot).first, -0.05f);
  EXPECT_GT(extremes(Ease::OutBack, kDefaultOvershoot).second, 1.05f);
  EXPECT_GT(extremes(Ease::OutBack, 4).second, extremes(Ease::OutBack, kDefaultOvershoot).second);
  // Without overshoot the curve must not pass 1 at all, so this comparison is exact.
  EXPECT_EQ(extremes(Ease::OutBack, 0).second, 1);
  EXPECT_GT(extremes(Ease::OutElastic, kDefaultOvershoot).second, 1.1f);
  EXPECT_LT(extremes(Ease::InElastic, kDefaultOvershoot).first, -0.1f);
}

class TweenTest : public SteppingWorld {
 protected:
  // The tween keeps a reference to value, so the variable must live through every step in which
  // the tween still runs.
  static Tween Linear(float& value, float end, float duration) {
    return Tweens::To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
};

TEST_F(TweenTest, StartsFromWhatTheGetterReturnsWhenItStarts) {
  float plain = 0;
  float delayed = 0;
  Linear(plain, 10, 1);
  Linear(delayed, 10, 1).SetDelay(0.5f);
  plain = 4;  // moved after the tween was made, before its first frame
  delayed = 2;

  world.Step(0.25f);
  // 4 + (10 - 4) * 0.25 = 5.5. Had the start been read when the tween was made, this would be 2.5.
  EXPECT_FLOAT_EQ(plain, 5.5f);
  EXPECT_FLOAT_EQ(delayed, 2) << "still waiting";
  delayed = 3;
  world.Step(0.25f);
  EXPECT_FLOAT_EQ(delayed, 3) << "read when its delay was over";
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(plain, 10);
  // The delay ended at 0.5 s with the value at 3, and half of the one-second run has passed since:
  // 3 + 7 * 0.5 = 6.5.
  EXPECT_FLOAT_EQ(delayed, 6.5f);
}

TEST_F(TweenTest, EveryEaseEndsExactlyOnTheEndValueAndCompletesOnce) {
  for (Ease ease : kAllEases) {
    SCOPED_TRACE(static_cast<int>(ease));
    float value = 0.1f;
    int completions = 0;
    // 0.3 s falls between the frames at 0.25 and 0.375, so the last frame goes past the end. The
    // exact comparison below then requires the end value itself, with no rounding left over from
    // the interpolation.
    Tween tween = Linear(value, 0.7f, 0.3f).SetEase(ease).OnComplete([&] { ++completions; });
    Run(0.375f);
    EXPECT_EQ(value, 0.7f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween.IsActive());
    value = 3;
    world.Step(0.125f);
    EXPECT_EQ(value, 3) << "a finished tween writes no more";
  }
}

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
  float value = 0;
  Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 100, 1);
  // Half way through, OutQuad stands at 1 - 0.5^2 = 0.75.
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(value, 75);
}

TEST_F(TweenTest, EveryKindOfValueRunsToItsEnd) {
  int whole = 0;
  engine::Vector2 v2{0, 0};
  engine::Vector3 v3{1, 1, 1};
  engine::Color color = engine::Color::Red();
  engine::Rect rect{0, 0, 10, 10};
  Tweens::To<int>([&] { return whole; }, [&](int v) { whole = v; }, 10, 1).SetEase(Ease::Linear);
  Tweens::To<engine::Vector2>([&] { return v2; }, [&](engine::Vector2 v) { v2 = v; }, {4, -8}, 1)
      .SetEase(Ease::Linear);
  Tweens::To<engine::Vector3>([&] { return v3; }, [&](engine::Vector3 v) { v3 = v; }, {3, 5, -1}, 1)
      .SetEase(Ease::Linear);
  Tweens::To<engine::Color>([&] { return color; }, [&](engine::Color c) { color = c; }, engine::Color::Blue(),
                            1)
      .SetEase(Ease::Linear);
  Tweens::To<engine::Rect>([&] { return rect; }, [&](engine::Rect r) { rect = r; }, {2, 4, 20, 30}, 1)
      .SetEase(Ease::Linear);

  // Chosen so that the integer lands between two whole numbers: cutting 3.75 off would give 3,
  // rounding gives 4.
  world.Step(0.375f);
  EXPECT_EQ(whole, 4) << "3.75 rounds to the nearest";
  world.Step(0.125f);
  EXPECT_EQ(whole, 5);
  EXPECT_EQ(v2, (engine::Vector2{2, -4}));
  EXPECT_EQ(v3, (engine::Vector3{2, 3, 0}));
  EXPECT_EQ(color, (engine::Color{0.5f, 0, 0.5f, 1}));
  EXPECT_EQ(rect, (engine::Rect{1, 2, 15, 20}));
  world.Step(0.5f);
  EXPECT_EQ(whole, 10);
  EXPECT_EQ(v2, (engine::Vector2{4, -8}));
  EXPECT_EQ(v3, (engine::Vector3{3, 5, -1}));
  EXPECT_EQ(color, engine::Color::Blue());
  EXPECT_EQ(rect, (engine::Rect{2, 4, 20, 30}));
}

TEST_F(TweenTest, VirtualTweensHandTheirValueToTheCallback) {
  std::vector<float> seen;
  Tweens::Virtual(2, 4, 0.5f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Run(0.75f);
  // Four frames of 0.125 s fill the 0.5 s, each adding a quarter of the way from 2 to 4. The start
  // value is not reported, and the two extra frames add nothing.
  EXPECT_EQ(seen, (std::vector<float>{2.5f, 3, 3.5f, 4}));
}

TEST_F(TweenTest, IgnoringTheTimeScaleKeepsItsSpeedAtTimeScaleZero) {
  float scaled = 0;
  float unscaled = 0;
  Linear(scaled, 1, 1);
  Linear(unscaled, 1, 1).SetUpdate(true);
  world.Time().SetTimeScale(0);
  world.Step(0.5f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 0.5f);
  world.Time().SetTimeScale(2);
  world.Step(0.125f);
  // The frame of 0.125 s counts double for the scaled tween, which had not moved before. The other
  // one adds the plain 0.125 to its 0.5.
  EXPECT_EQ(scaled, 0.25f);
  EXPECT_EQ(unscaled, 0.625f);
}

TEST_F(TweenTest, ATweenMadeDuringAFrameFirstMovesOnTheNextOne) {
  float value = 0;
  world.CreateSceneObject("maker").AddComponent<UpdateProbe>([&](std::int64_t frame) {
    if (frame == 1) Linear(value, 1, 1);
  });
  world.Step(0.25f);
  EXPECT_EQ(value, 0);
  world.Step(0.125f);
  // The 0.25 s of the frame that made the tween are not charged to it; otherwise this would read
  // 0.375.
  EXPECT_EQ(value, 0.125f) << "only the next frame's time counts";
}

TEST_F(TweenTest, ADelayedCallOfZeroDelayRunsOnALaterFrame) {
  struct Case {
    bool madeInUpdate;
    bool ignoreTimeScale;
    float timeScale;
  };
  // The last case has scaled time standing still. A delay of zero needs no time to pass, so the
  // call must come there too.
  for (const Case& c : {Case{true, true, 1}, Case{false, true, 1}, Case{true, false, 1}, Case{true, true, 0},
                        Case{false, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.madeInUpdate << c.ignoreTimeScale << c.timeScale);
    // A world of its own gives each case a fresh frame count. It is the current world while it
    // lives, so the calls made through Tweens land in it.
    engine::World own;
    own.Time().SetTimeScale(c.timeScale);
    std::vector<std::int64_t> calls;
    auto call = [&] { calls.push_back(own.Time().FrameCount()); };
    if (c.madeInUpdate) {
      own.CreateSceneObject("maker").AddComponent<UpdateProbe>([&](std::int64_t frame) {
        if (frame == 1) Tweens::DelayedCall(0, call, c.ignoreTimeScale);
      });
      own.Step(0.125f);
    } else {
      own.Step(0.125f);
      Tweens::DelayedCall(0, call, c.ignoreTimeScale);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(own.HasPendingWork());
    own.Step(0.125f);
    own.Step(0.125f);
    // Called in frame 2 and not again in frame 3, which is why two frames are stepped.
    EXPECT_EQ(calls, (std::vector<std::int64_t>{2}));
    EXPECT_FALSE(own.HasPendingWork());
  }
}

TEST_F(TweenTest, ADelayedCallWaitsItsSecondsAndUpdatesWhileWaiting) {
  std::vector<std::string> events;
  world.Time().SetTimeScale(0.5f);
  Tweens::DelayedCall(
      0.5f, [&] { events.push_back("scaled"); }, false)
      .OnUpdate([&] { events.push_back("scaled update"); });
  Tweens::DelayedCall(
      0.5f, [&] { events.push_back("unscaled"); }, true);
  // At half speed each step gives the scaled call 0.125 s, so it needs four steps where the
  // unscaled one needs two.
  world.Step(0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"scaled update"}));
  world.Step(0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"scaled update", "scaled update", "unscaled"}));
  world.Step(0.25f);
  world.Step(0.25f);
  EXPECT_EQ(events, (std::vector<std::string>{"scaled update", "scaled update", "unscaled", "scaled update",
                                              "scaled update", "scaled"}))
      << "the last update comes before the call";
}

TEST_F(TweenTest, KillingByTargetStopsOrCompletesOnlyThatTargetsTweens) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    engine::SceneObject& a = world.CreateSceneObject("a");
    engine::SceneObject& b = world.CreateSceneObject("b");
    float x = 0, y = 0, waiting = 0, other = 0;
    int completions = 0;
    Tween tx = Linear(x, 10, 1).SetTarget(a).OnComplete([&] { ++completions; });
    Linear(y, 10, 1).SetTarget(a).OnComplete([&] { ++completions; });
    // Still inside its delay when killed, yet it counts as active and belongs to the target like
    // the others.
    Linear(waiting, 10, 1).SetTarget(a).SetDelay(5).OnComplete([&] { ++completions; });
    Linear(other, 10, 1).SetTarget(b);
    world.Step(0.5f);

    EXPECT_EQ(Tweens::Kill(a, complete), 3);
    EXPECT_FALSE(tx.IsActive());
    EXPECT_EQ(x, complete ? 10 : 5);
    EXPECT_EQ(y, complete ? 10 : 5);
    EXPECT_EQ(waiting, complete ? 10 : 0) << "completing jumps to the end even before the start";
    EXPECT_EQ(completions, complete ? 3 : 0);
    // Killed tweens leave the target at once, without waiting for a frame, so a second kill finds
    // none.
    EXPECT_EQ(Tweens::Kill(a, complete), 0);

    world.Step(0.5f);
    EXPECT_EQ(x, complete ? 10 : 5);
    EXPECT_EQ(other, 10);
    EXPECT_EQ(Tweens::TotalActive(), 0);
    world.DestroyImmediate(a);
    world.DestroyImmediate(b);
  }
}

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedIsDroppedWithoutCompleting) {
  engine::SceneObject& owner = world.CreateSceneObject("owner");
  // Goes with its object; the tween must never write to it afterwards.
  auto value = std::make_unique<float>(0);
  float* raw = value.get();
  int completions = 0;
  Tween tween = Tweens::To<float>([raw] { return *raw; }, [raw](float v) { *raw = v; }, 1, 1)
                    .SetTarget(owner)
                    .OnComplete([&] { ++completions; });
  world.Step(0.25f);
  world.Destroy(owner);
  // Destroy takes effect at the end of the frame, so the tween still gets this step and reaches
  // 0.5 s, where OutQuad gives 0.75.
  world.Step(0.25f);  // the object goes at the end of this frame
  EXPECT_EQ(*raw, 0.75f) << "the default ease, half way";
  // The memory behind raw is freed here. A tween that still called its setter in the next step
  // would write to freed memory.
  value.reset();
  world.Step(0.25f);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(Tweens::TotalActive(), 0);
}

TEST_F(TweenTest, ATweenMayKillOrCompleteItselfFromItsOwnCallbacks) {
  enum class Act { Kill, KillCompleting, Complete };
  struct Case {
    Act act;
    float value;
    int completions;
  };
  for (const Case& c :
       {Case{Act::Kill, 0.25f, 0}, Case{Act::KillCompleting, 1, 1}, Case{Act::Complete, 1, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.act));
    float value = 0;
    int updates = 0;
    int completions = 0;
    // Declared ahead of the chain because the callbacks need the handle that the chain returns
    // only at its end; they see it through the reference capture.
    Tween self;
    self = Linear(value, 1, 1)
               .OnUpdate([&] {
                 // The second update comes at 0.25 s, after the setter has written 0.25. That is
                 // the value a plain kill leaves behind, while both completing ways go on to 1.
                 if (++updates != 2) return;
                 if (c.act == Act::Kill) self.Kill();
                 if (c.act == Act::KillCompleting) self.Kill(true);
                 if (c.act == Act::Complete) self.Complete();
               })
               .OnComplete([&] {
                 ++completions;
                 self.Complete();  // already completing: nothing more
                 self.Kill();
               });
    Run(1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(completions, c.completions);
    world.Step(0.125f);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(TweenTest, ACallbackMayReplaceItselfAndTheNewOneRunsFromTheNextCall) {
  float value = 0;
  std::vector<std::string> calls;
  Tween tween;
  // The long capture lives on the heap: replacing the callback while it ran would free it under its feet.
  tween = Linear(value, 1, 0.5f).OnUpdate([&, name = std::string(64, 'a')] {
    tween.OnUpdate([&] { calls.push_back("second"); });
    // Reads the capture after the replacement above, which is valid only if the running callback
    // is kept alive until it returns.
    calls.push_back(name.substr(0, 5));
  });
  tween.OnComplete([&, name = std::string(64, 'c')] {
    // A null function removes a callback, and doing so from inside the completion must not disturb
    // the call in progress.
    tween.OnComplete(nullptr);
    tween.OnUpdate(nullptr);
    calls.push_back(name.substr(0, 4));
  });
  Run(0.5f);
  // 0.5 s make four updates: the first runs the original callback and the next three its
  // replacement. The completion follows the last of them.
  EXPECT_EQ(calls, (std::vector<std::string>{"aaaaa", "second", "second", "second", "cccc"}));

  // In a looping sequence an entry's replaced completion is the one of the next pass.
  calls.clear();
  float inner = 0;
  Tween entry = Linear(inner, 1, 0.25f);
  entry.OnComplete([&, name = std::string(64, 'x')] {
    entry.OnComplete([&] { calls.push_back("later passes"); });
    calls.push_back(name.substr(0, 1));
  });
  // The entry's handle goes on working after the append, so its completion can still be replaced
  // while the sequence loops through its three passes.
  Tweens::CreateSequence().Append(entry).SetLoops(3);
  Run(0.75f);
  EXPECT_EQ(calls, (std::vector<std::string>{"x", "later passes", "later passes"}));
}

TEST_F(TweenTest, CallbacksMayMakeAndKillOtherTweens) {
  float first = 0, second = 0, made = 0;
  Tween later;
  Linear(first, 1, 1).OnUpdate([&] {
    // Exact equality is meant: after the first frame the value is precisely 0.25, so this body
    // acts once.
    if (first != 0.25f) return;
    later.Kill();
    Linear(made, 1, 1);
  });
  // Made after the first tween, so its turn in a frame comes later. That lets the kill above reach
  // it before it has moved.
  later = Linear(second, 1, 1);
  world.Step(0.25f);
  EXPECT_EQ(second, 0) << "killed before its turn in the frame";
  EXPECT_EQ(made, 0) << "made during the frame: moves from the next one";
  world.Step(0.25f);
  EXPECT_EQ(made, 0.25f);
  EXPECT_EQ(second, 0);

  // Killing everything from inside a step, the caller included.
  float a = 0, b = 0;
  // Ends the calling tween, the one after it and those left from above, all while the frame is
  // still stepping them.
  Linear(a, 1, 1).OnUpdate([] { Tweens::KillAll(); });
  Linear(b, 1, 1);
  world.Step(0.25f);
  EXPECT_EQ(Tweens::TotalActive(), 0);
  EXPECT_EQ(b, 0);
}

TEST_F(TweenTest, AFailingCallbackIsReportedAndEndsOnlyItsOwnTween) {
  engine::LogCapture log;
  int uncaught = 0;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr&) { ++uncaught; });
  float failing = 0, fine = 0;
  // On the first frame of a tween and on a later one, which frames step another way.
  for (int failingCall : {1, 2}) {
    SCOPED_TRACE(failingCall);
    uncaught = 0;
    fine = 0;
    int calls = 0;
    Tween bad = Linear(failing, 1, 1).OnUpdate([&calls, failingCall] {
      if (++calls == failingCall) throw std::runtime_error("no such widget");
    });
    Tween good = Linear(fine, 1, 1);
    // Two or four frames of 0.125 s, so the failing call is followed by further frames in which
    // only the good tween moves.
    Run(0.25f * static_cast<float>(failingCall));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no such widget"));
    EXPECT_EQ(uncaught, 1);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(fine, 0.25f * static_cast<float>(failingCall));
    // Keeps this pass's tween from writing to fine during the next pass, which starts it again
    // from 0.
    good.Kill();
  }

  // Outside a frame the error reaches the caller, and the tween is still gone.
  float value = 0;
  Tween complete = Linear(value, 1, 1).OnComplete([] { throw std::runtime_error("late"); });
  EXPECT_THROW(complete.Complete(), std::runtime_error);
  EXPECT_FALSE(complete.IsActive());
  // The end value is written before the completion callback runs, so the exception does not leave
  // the tween half way.
  EXPECT_EQ(value, 1);
}

TEST_F(TweenTest, LoopsRestartGoBackOrAddUp) {
  struct Case {
    LoopType type;
    float atOneAndAQuarter;
    float atEnd;
  };
  // At 1.25 s the second pass is a quarter done. Restart gives 2.5 again, Yoyo comes back from 10
  // to 7.5, and Incremental adds its 2.5 to the 10 of the first pass.
  for (const Case& c : {Case{LoopType::Restart, 2.5f, 10}, Case{LoopType::Yoyo, 7.5f, 0},
                        Case{LoopType::Incremental, 12.5f, 20}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    float value = 0;
    int completions = 0;
    Linear(value, 10, 1).SetLoops(2, c.type).OnComplete([&] { ++completions; });
    Run(1.25f);
    EXPECT_FLOAT_EQ(value, c.atOneAndAQuarter);
    EXPECT_EQ(completions, 0);
    // Runs 0.25 s past the end of the second pass, so a third pass or a second completion would
    // show.
    Run(1);
    EXPECT_FLOAT_EQ(value, c.atEnd);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, EndlessAndPausedTweensAreNotPendingWork) {
  float endless = 0, paused = 0;
  Tween loop = Linear(endless, 1, 0.5f).SetLoops(-1, LoopType::Yoyo);
  Tween held = Linear(paused, 1, 0.5f);
  held.Pause();
  // Neither tween can finish by stepping alone, so code that steps until nothing is pending would
  // otherwise never stop.
  EXPECT_FALSE(world.HasPendingWork());
  EXPECT_FALSE(held.IsPlaying());
  EXPECT_TRUE(held.IsActive());
  Run(10);
  EXPECT_TRUE(loop.IsActive());
  EXPECT_EQ(paused, 0);

  held.Play();
  EXPECT_TRUE(world.HasPendingWork());
  // The held tween did not age during the ten seconds of pause, so it needs its full 0.5 s now.
  Run(0.5f);
  EXPECT_EQ(paused, 1);
  EXPECT_FALSE(world.HasPendingWork());

  // Completing an endless tween ends it where one pass ends.
  loop.Complete();
  EXPECT_EQ(endless, 1);
  EXPECT_FALSE(loop.IsActive());
}

TEST_F(TweenTest, AnimationCurvesEaseAndMayOvershoot) {
  float value = 0;
  const engine::AnimationCurve swing{{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}};
  Tweens::To<float>([&] { return value; }, [&](float v) { value = v; }, 10, 1).SetEase(swing);
  world.Step(0.5f);
  // The curve holds 1.5 at half its time, and the value follows it to 10 * 1.5 = 15. Eased
  // progress is therefore not clamped to 1, and the last key brings it back.
  EXPECT_FLOAT_EQ(value, 15);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(value, 10);
}

TEST_F(TweenTest, HandlesOfEndedTweensStayInertWhenTheirPlaceIsReused) {
  float a = 0, b = 0;
  Tween first = Linear(a, 1, 0.125f);
  Tween copy = first;
  EXPECT_TRUE(first == copy);
  world.Step(0.125f);
  world.Step(0.125f);  // its record is free again
  // May take over the record that the first tween left, so the old handles have to notice that it
  // is no longer theirs.
  Tween second = Linear(b, 1, 1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(first == second);
  first.Kill();
  first.SetEase(Ease::InBack).SetDelay(3).OnComplete([] { FAIL() << "an inert handle changed a tween"; });
  EXPECT_TRUE(second.IsActive());
  EXPECT_EQ(second.Duration(), 1);
  // Had the SetDelay(3) above reached this tween, b would still be 0 after one second.
  Run(1);
  EXPECT_EQ(b, 1);
  // The handle of an ended tween equals an empty one, which is also why two unrelated ended tweens
  // cannot be told apart by comparison.
  EXPECT_TRUE(Tween() == first);
  EXPECT_FALSE(Tween().IsActive());
}

TEST_F(TweenTest, EachWorldStepsItsOwnTweensAndHandlesOutliveTheirWorld) {
  float value = 0;
  Tween orphan;
  {
    engine::World other;  // current while it lives
    orphan = Linear(value, 1, 1);
    // Stepping the fixture's world leaves the tween alone, since it belongs to the world that was
    // current when it was made.
    world.Step(0.5f);
    EXPECT_EQ(value, 0);
    other.Step(0.5f);
    EXPECT_EQ(value, 0.5f);
  }
  EXPECT_FALSE(orphan.IsActive());
  orphan.SetEase(Ease::OutBack).Kill(true);
  // Kill(true) would jump to 1 on a live tween. With its world gone the handle writes nothing, so
  // the value stays where the last step left it.
  EXPECT_EQ(value, 0.5f);
  EXPECT_EQ(Tweens::TotalActive(), 0);
}

TEST_F(TweenTest, ImpossibleTweensAreRefused) {
  float value = 0;
  auto get = [&] { return value; };
  auto set = [&](float v) { value = v; };
  // Neither value describes a time at which a tween could end.
  for (float duration : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_THROW(Tweens::To<float>(get, set, 1, duration), std::invalid_argument);
    EXPECT_THROW(Tweens::Virtual(0, 1, duration, nullptr), std::invalid_argument);
    EXPECT_THROW(Tweens::DelayedCall(
                     duration, [] {}, true),
                 std::invalid_argument);
  }
  EXPECT_THROW(Tweens::To<float>(nullptr, set, 1, 1), std::invalid_argument);
  EXPECT_THROW(Tweens::To<float>(get, nullptr, 1, 1), std::invalid_argument);
  // A refused call leaves no half-made tween behind.
  EXPECT_EQ(Tweens::TotalActive(), 0);

  // A negative duration is none: the tween ends on its first frame.
  Linear(value, 3, -1);
  world.Step(0.125f);
  EXPECT_EQ(value, 3);
}

TEST(TweenWithoutWorldTest, NeedsAWorld) {
  // Uses plain TEST because the fixture would bring a world with it. A zero delay is accepted
  // elsewhere, so it is the missing world that causes the error.
  EXPECT_THROW(Tweens::DelayedCall(
                   0, [] {}, true),
               std::logic_error);
}

}  // namespace
}  // namespace tween
