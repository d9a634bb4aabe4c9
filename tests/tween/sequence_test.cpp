/*
 * Checks sequences: timelines of tweens, intervals and callbacks that are built first and then
 * played by stepping the world. Each test lays out entries, advances time, and compares the
 * animated floats and the order of the recorded event names with hand-computed positions. Together
 * they cover placement, ownership of entries, killing, looping, nesting and the rules for what may
 * be added and when. Building has to come before the sequence's first frame, and an entry must not
 * have started either.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "stepping_world.h"
#include "tween/shortcuts.h"
#include "tween/tweens.h"

namespace tween {
namespace {

using tweentest::SteppingWorld;

class SequenceTest : public SteppingWorld {
 protected:
  // The tween keeps a reference, so the float must outlive each step that still plays it. Linear
  // easing makes the value equal to the elapsed share of the duration when it runs from 0 to 1.
  Tween Linear(float& value, float end, float duration) {
    return Tweens::To<float>([&value] { return value; }, [&value](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
  std::vector<std::string> events;
  // Returns a callback that owns its copy of the name and appends it when called, so the list
  // shows the order of calls, not the order of building.
  auto Note(std::string event) {
    return [this, event = std::move(event)] { events.push_back(event); };
  }
};

// The boot view's health advice: a wait, a fade of the panel, then a callback that ends it.
TEST_F(SequenceTest, AnIntervalAFadeAndACallbackRunOneAfterAnother) {
  engine::CanvasGroup& panel = world.CreateSceneObject("Health Advice").AddComponent<engine::CanvasGroup>();
  bool ended = false;
  Sequence advice = Tweens::CreateSequence();
  advice.AppendInterval(5).Append(DoFade(panel, 0, 0.5f)).AppendCallback([&] { ended = true; });
  EXPECT_EQ(advice.Duration(), 5.5f);

  Run(2);
  panel.SetAlpha(0.8f);  // the fade starts from whatever the panel shows when its turn comes
  Run(3);
  EXPECT_EQ(panel.GetAlpha(), 0.8f);
  EXPECT_FALSE(ended);
  Run(0.25f);
  // Half way, the default ease has covered 1 - (1 - 0.5)^2 = 0.75 of the distance, which leaves a
  // quarter of 0.8.
  EXPECT_FLOAT_EQ(panel.GetAlpha(), 0.8f * 0.25f) << "the default ease, half way";
  EXPECT_FALSE(ended);
  Run(0.125f);
  EXPECT_FALSE(ended);
  Run(0.125f);
  EXPECT_EQ(panel.GetAlpha(), 0);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(advice.IsActive());
}

TEST_F(SequenceTest, EntriesAndTheirCallbacksRunInOrderBeforeTheSequencesCompletion) {
  float a = 0, b = 0;
  int updates = 0;
  Tweens::CreateSequence()
      .Append(Linear(a, 1, 0.5f).OnComplete(Note("a done")))
      .AppendCallback(Note("first"))
      .Append(Linear(b, 1, 0.5f).OnComplete(Note("b done")))
      .AppendCallback(Note("second"))
      .OnUpdate([&] { ++updates; })
      .OnComplete(Note("sequence done"));
  Run(0.25f);
  EXPECT_EQ(a, 0.5f);
  EXPECT_EQ(b, 0);
  // At 0.75 seconds the first tween and its callback are over and the second tween is half way
  // through its own 0.5 seconds.
  Run(0.5f);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0.5f);
  EXPECT_EQ(events, (std::vector<std::string>{"a done", "first"}));
  Run(0.5f);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"a done", "first", "b done", "second", "sequence done"}));
  // The sequence lasts 1 second, which is 8 frames of 0.125; the time run after its end adds no
  // updates.
  EXPECT_EQ(updates, 8);
}

// One long frame passes every entry: they still run in the order of where they start, those that start
// together in the order they were added.
TEST_F(SequenceTest, JoinedInsertedAndPrependedEntriesRunInTheOrderOfWhereTheyStart) {
  float a = 0, b = 0, c = 0;
  Sequence sequence = Tweens::CreateSequence();
  // The insert at -1 lands at 0. The prepended interval then shifts what is there by 0.5 and the
  // prepended call by another 1, so the insert at 0.25 ends up at 0.25 + 1.5 = 1.75. A prepended
  // callback takes no time and shifts nothing, but goes ahead of what already starts at 0.
  sequence
      .Append(Linear(a, 1, 1).OnComplete(Note("appended")))                // at 1.5 in the end, to 2.5
      .InsertCallback(0.25f, Note("inserted callback"))                    // 1.75
      .Join(Linear(b, 1, 0.5f).OnComplete(Note("joined")))                 // with the callback
      .Insert(-1, Linear(c, 1, 0.25f).OnComplete(Note("inserted tween")))  // with the appended tween
      .PrependInterval(0.5f)
      .Prepend(Tweens::DelayedCall(1, Note("prepended"), false))  // 0 to 1
      .PrependCallback(Note("first"))
      .AppendCallback(Note("last"));
  EXPECT_EQ(sequence.Duration(), 2.5f);
  world.Step(0.125f);
  EXPECT_EQ(events, (std::vector<std::string>{"first"}));
  world.Step(3);
  // Start decides, not end: "appended" finishes at 2.5 and "inserted tween" at 1.75, yet the
  // former is reported first because both start at 1.5 and it was added earlier.
  EXPECT_EQ(events, (std::vector<std::string>{"first", "prepended", "appended", "inserted tween",
                                              "inserted callback", "joined", "last"}));
  EXPECT_EQ(a + b + c, 3);
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, ATweenInASequenceBelongsToIt) {
  engine::SceneObject& target = world.CreateSceneObject("target");
  float value = 0;
  Tween inner = Linear(value, 1, 1).SetTarget(target);
  Sequence sequence = Tweens::CreateSequence();
  sequence.Append(inner);
  // The entry is not counted beside its sequence.
  EXPECT_EQ(Tweens::TotalActive(), 1);
  world.Step(0.25f);
  // Neither call has an effect on a tween that a sequence owns, and killing by target finds
  // nothing to kill. The value still reaches 0.5 after two frames of 0.25, and the tween ends
  // together with its sequence.
  inner.Kill();
  inner.Pause();
  EXPECT_EQ(Tweens::Kill(target), 0);
  world.Step(0.25f);
  EXPECT_EQ(value, 0.5f);
  EXPECT_TRUE(inner.IsActive());
  sequence.Kill();
  EXPECT_FALSE(inner.IsActive());
}

TEST_F(SequenceTest, KillingASequenceCompletesWhatIsLeftOnlyWhenAsked) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    events.clear();
    float a = 0, b = 0;
    Sequence sequence = Tweens::CreateSequence();
    sequence.Append(Linear(a, 1, 1))
        .AppendCallback(Note("middle"))
        .AppendInterval(3)
        .Append(Linear(b, 1, 1).OnComplete(Note("b done")))
        .AppendCallback(Note("last"))
        .OnComplete(Note("done"));
    Run(0.5f);
    // Completing plays the remaining entries at once and in order, without waiting for the
    // 3-second interval; a plain kill leaves the values where they are and reports nothing.
    sequence.Kill(complete);
    EXPECT_EQ(a, complete ? 1 : 0.5f);
    EXPECT_EQ(b, complete ? 1 : 0);
    const std::vector<std::string> rest{"middle", "b done", "last", "done"};
    EXPECT_EQ(events, complete ? rest : std::vector<std::string>());
    // Time enough for the whole sequence, to show that nothing of it still runs.
    Run(5);
    EXPECT_EQ(b, complete ? 1 : 0);
  }
}

// Lengths that do not add up exactly in single precision (5 + 0.1) still end every entry at its end.
TEST_F(SequenceTest, TheLastEntryCompletesWhateverTheFrameTimes) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed);
    events.clear();
    float value = 0;
    Sequence sequence = Tweens::CreateSequence();
    // In single precision 5 + 0.1 is about 5.0999999, so taking 5 away again leaves slightly less
    // than 0.1. Judged by that time alone, the entry would stop just short of its end.
    sequence.AppendInterval(5)
        .Append(Linear(value, 1, 0.1f).OnComplete(Note("entry done")))
        .OnComplete(Note("done"));
    if (killed) {
      world.Step(1.0f / 60);
      sequence.Kill(true);
    } else {
      // 360 frames make 6 seconds, well past the length of 5.1.
      for (int frame = 0; frame < 60 * 6; ++frame) world.Step(1.0f / 60);
    }
    EXPECT_EQ(value, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"entry done", "done"}));
  }
}

TEST_F(SequenceTest, ALoopingSequenceRewindsOrPlaysBackward) {
  struct Case {
    LoopType type;
    int callbacks;
    float end;
  };
  // Restart passes the callback on both loops and ends at 1. Yoyo plays the second loop backward,
  // where the callback does not fire, and ends at 0.
  for (const Case& c : {Case{LoopType::Restart, 2, 1}, Case{LoopType::Yoyo, 1, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    float value = 0;
    int callbacks = 0;
    Tweens::CreateSequence()
        .Append(Linear(value, 1, 1))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(2, c.type);
    Run(1.25f);
    // A quarter into the second loop: 0.25 from the start again, or 1 - 0.25 = 0.75 on the way
    // back.
    EXPECT_FLOAT_EQ(value, c.type == LoopType::Restart ? 0.25f : 0.75f);
    Run(1);
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(value, c.end);
  }
}

TEST_F(SequenceTest, SequencesNestAndWaitForTheirDelay) {
  Sequence inner = Tweens::CreateSequence();
  inner.AppendInterval(0.25f).AppendCallback(Note("inner"));
  Tweens::CreateSequence().Append(inner).AppendCallback(Note("outer")).SetDelay(0.5f);
  Run(0.625f);
  EXPECT_TRUE(events.empty());
  // Reaches 0.5 of delay plus 0.25 of inner interval. The outer callback sits at the inner
  // sequence's end, so both fire in this frame.
  Run(0.125f);
  EXPECT_EQ(events, (std::vector<std::string>{"inner", "outer"}));

  // With nothing in it a sequence ends on its first frame.
  events.clear();
  Tweens::CreateSequence().OnComplete(Note("empty"));
  world.Step(0.125f);
  EXPECT_EQ(events, (std::vector<std::string>{"empty"}));
}

TEST_F(SequenceTest, AnEntryMayKillItsSequence) {
  float a = 0, b = 0;
  Sequence sequence = Tweens::CreateSequence();
  // The kill comes from inside the sequence's own update. Whatever follows the callback must not
  // run, neither the second tween nor the completion, although the run lasts past the full 0.5
  // seconds.
  sequence.Append(Linear(a, 1, 0.25f))
      .AppendCallback([&] { sequence.Kill(); })
      .Append(Linear(b, 1, 0.25f))
      .OnComplete([] { FAIL() << "a killed sequence completed"; });
  Run(1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, ASequenceIsBuiltBeforeItStartsFromTweensThatHaveNot) {
  float value = 0;
  Sequence started = Tweens::CreateSequence();
  started.AppendInterval(1);
  Tween running = Linear(value, 1, 1);
  Sequence other = Tweens::CreateSequence();
  Tween taken = Linear(value, 1, 1);
  other.Append(taken);
  // This frame starts what exists so far. The endless tween is made afterwards, so its loops are
  // the reason for refusing it, not a start.
  world.Step(0.125f);
  Tween endless = Linear(value, 1, 1).SetLoops(-1);

  // Wrong timing or state gives logic_error, an unsuitable argument invalid_argument. The latter
  // derives from the former, so the logic_error checks would accept either.
  EXPECT_THROW(started.AppendInterval(1), std::logic_error);
  EXPECT_THROW(started.AppendCallback([] {}), std::logic_error);
  Sequence fresh = Tweens::CreateSequence();
  EXPECT_THROW(fresh.Append(running), std::logic_error);
  EXPECT_THROW(fresh.Append(taken), std::logic_error);
  EXPECT_THROW(fresh.Append(endless), std::invalid_argument);
  EXPECT_THROW(fresh.Append(fresh), std::invalid_argument);
  EXPECT_THROW(fresh.Append(Tween()), std::invalid_argument);
  EXPECT_THROW(Sequence().AppendInterval(1), std::logic_error);
  {
    // A tween made while this second world exists belongs to it, and a sequence takes no entry
    // from another world.
    engine::World elsewhere;
    Tween foreign = Tweens::DelayedCall(
        1, [] {}, true);
    EXPECT_THROW(fresh.Append(foreign), std::invalid_argument);
  }
  // The refused entries left nothing behind in the sequence.
  EXPECT_EQ(fresh.Duration(), 0);
}

}  // namespace
}  // namespace tween
