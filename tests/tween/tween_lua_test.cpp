// The tween library as Lua scripts use it: chains, callbacks, kills, sequences, shortcuts and errors.
#include "tween/tween_lua.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/log.h"
#include "engine/lua/engine_lua.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/uncaught_error.h"
#include "lua/convert.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "stepping_world.h"
#include "support/lua_chunks.h"
#include "support/uncaught_lua_errors.h"
#include "tween/tweens.h"

namespace {

using ::testing::HasSubstr;

// Gives each test a fresh Lua state next to the stepping world. The Lua state is a member of this
// class and the world one of its base, so the state is destroyed first and the world may still
// hold tweens with Lua callbacks at that moment.
class TweenLuaTest : public tweentest::SteppingWorld {
 protected:
  TweenLuaTest() {
    // The order matters: the exports are filled before InstallHost takes them, and the Lua code
    // below reads Tweens, Ease and LoopType from the Host that this installs.
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterTweenLua(exports);
    // As the engine's animation curves reach Lua, so that one may ease a tween.
    exports.Class<engine::AnimationCurve>("AnimationCurve");
    lua::InstallHost(L, exports);
    // note(text) does not log by itself; it returns a function that does, ready to be passed as a
    // callback. get and set work on the global value, which the C++ side reads back with Eval.
    Lua(R"(
      Tweens, Ease, LoopType = Host.Tweens, Host.Ease, Host.LoopType
      log = {}
      function note(text) return function() log[#log + 1] = text end end
      function logged() return table.concat(log, " ") end
      value = 0
      function get() return value end
      function set(v) value = v end
    )");
  }

  // The leading "=" makes Lua use the chunk name as it stands, so error positions read "test:3:".
  // The failing callback test relies on that form.
  void Lua(const std::string& code) { lua::DoString(L, code, "=test"); }
  template <class T>
  T Eval(const std::string& expression) {
    return test_support::EvalAs<T>(L, expression);
  }
  // The message of the error that running `code` raises, or "" when it raises none.
  std::string ErrorOf(const std::string& code) {
    // Only lua::Error is turned into a message. Another exception type leaves this function and
    // fails the test, and code that raises nothing yields "", which matches none of the expected
    // messages.
    try {
      Lua(code);
    } catch (const lua::Error& e) {
      return e.Message();
    }
    return "";
  }
  // Makes a global of the component, as Lua would get it from the engine.
  void Global(const char* name, engine::Component& component) {
    lua::Push(L, &component);
    // lua_setglobal pops the value pushed above, so the stack is left as it was.
    lua_setglobal(L, name);
  }

  lua::State L;
};

TEST_F(TweenLuaTest, SettersAnswerTheHandleTheyWereCalledOnSoChainsKeepIt) {
  Lua(R"(
    t = Tweens.To(get, set, 8, 1)
    updates = 0
    chained = t:SetEase(Ease.Linear):SetDelay(0.25):SetLoops(2, LoopType.Yoyo):SetUpdate(true)
               :OnUpdate(function() updates = updates + 1 end):OnComplete(note("done"))
    s = Tweens.Sequence()
    sequenceChained = s:SetEase(Ease.Linear):SetLoops(1):Append(Tweens.Virtual(0, 1, 0.5, nil)):AppendInterval(1)
  )");
  // rawequal compares identity and skips any __eq, so a setter that answered with a new handle to
  // the same tween would fail here.
  EXPECT_TRUE(Eval<bool>("rawequal(chained, t) and rawequal(sequenceChained, s)"));
  EXPECT_EQ(Eval<std::string>("tostring(t) .. ' ' .. tostring(s)"), "Tweener Sequence");
  // A duration is that of one pass, without delay or loops: 1 for t, and 0.5 + 1 for the sequence.
  EXPECT_EQ(Eval<float>("t:Duration() + s:Duration()"), 2.5f);

  // It follows the unscaled time: the stopped game does not stop it.
  world.Time().SetTimeScale(0);
  // The first quarter second is the delay. Then one pass of a second climbs to 8 and the yoyo pass
  // falls back to 0, each looked at half way and at its end, 2.25 s in total.
  const struct {
    float seconds;
    float value;
  } steps[] = {{0.25f, 0}, {0.5f, 4}, {0.5f, 8}, {0.5f, 4}, {0.5f, 0}};
  for (const auto& step : steps) {
    Run(step.seconds);
    EXPECT_EQ(Eval<float>("value"), step.value) << "after " << world.Time().UnscaledTime();
  }
  EXPECT_EQ(Eval<std::string>("logged()"), "done");
  EXPECT_FALSE(Eval<bool>("t:IsActive()"));
  // Every frame from the end of the delay to the end of the second pass.
  EXPECT_EQ(Eval<int>("updates"), 17);
}

TEST_F(TweenLuaTest, CallbacksGetTheirValuesAndRunWhenTheirTimeComes) {
  Lua(R"(
    seen = {}
    Tweens.Virtual(0, 10, 1, function(v) seen[#seen + 1] = v end):SetEase(Ease.Linear)
    flickers = 0
    Tweens.DelayedCall(0.5, note("called")):OnUpdate(function() flickers = flickers + 1 end)
    Tweens.DelayedCall(0.25, note("unscaled"), true)
  )");
  // At half speed, 0.5 scaled seconds take 1 real second, while the call that ignores the time
  // scale comes after 0.25 real seconds, inside the first Run.
  world.Time().SetTimeScale(0.5f);
  Run(0.5f);
  EXPECT_EQ(Eval<std::string>("logged()"), "unscaled");
  Run(0.5f);
  EXPECT_EQ(Eval<std::string>("logged()"), "unscaled called");
  // The scaled call waits through 8 frames of 0.125 s, and its update callback runs in each of
  // them, the last included.
  EXPECT_EQ(Eval<int>("flickers"), 8);
  Run(1);
  // One scaled second is 2 real ones, so 16 frames. Each adds 0.0625 of the way to 10, which gives
  // the 0.625 steps below.
  EXPECT_EQ(Eval<int>("#seen"), 16);
  EXPECT_EQ(Eval<std::string>("table.concat(seen, ' ', 1, 3)"), "0.625 1.25 1.875");
  EXPECT_EQ(Eval<float>("seen[#seen]"), 10);
  EXPECT_EQ(Eval<int>("Tweens.TotalActive()"), 0);
}

TEST_F(TweenLuaTest, AnEaseIsANamedEaseOrACurve) {
  // Flat at both ends: 3t^2 - 2t^3.
  lua::Push(L, engine::AnimationCurve{{0, 0, 0, 0}, {1, 1, 0, 0}});
  lua_setglobal(L, "smooth");
  Lua(R"(
    a, b, c = 0, 0, 0
    Tweens.To(function() return a end, function(v) a = v end, 1, 1):SetEase(smooth)
    Tweens.To(function() return b end, function(v) b = v end, 1, 1):SetEase(Ease.InQuad)
    Tweens.To(function() return c end, function(v) c = v end, 1, 1):SetEase(smooth):SetEase(Ease.Linear)
  )");
  Run(0.25f);
  // 3 * 0.25^2 - 2 * 0.25^3 = 0.1875 - 0.03125 = 0.15625. For c the later SetEase replaces the
  // curve, so it stands at the linear 0.25.
  EXPECT_EQ(Eval<float>("a"), 0.15625f);
  EXPECT_EQ(Eval<float>("b"), 0.0625f);
  EXPECT_EQ(Eval<float>("c"), 0.25f);
}

TEST_F(TweenLuaTest, KillingWithAndWithoutCompletingAndDeadHandles) {
  engine::SceneObject& cell = world.CreateSceneObject("Cell");
  // Lua sees the transform under this name, so the transform, not the scene object, is what
  // SetTarget and Kill receive.
  Global("cell", cell.GetTransform());
  Lua(R"(
    a, b = 0, 0
    stopped = Tweens.To(function() return a end, function(v) a = v end, 10, 1):SetEase(Ease.Linear)
              :OnComplete(note("stopped done"))
    completed = Tweens.To(function() return b end, function(v) b = v end, 10, 1):OnComplete(note("completed done"))
    Tweens.Virtual(0, 1, 1, nil):SetTarget(cell)
    Tweens.DelayedCall(1, note("by target")):SetTarget(cell)
  )");
  Run(0.5f);
  Lua(R"(
    stopped:Kill()
    completed:Kill(true)
    killedByTarget = Tweens.Kill(cell, true)
  )");
  // The plain kill leaves a at its linear half way value, whereas the completing kill moves b on
  // to its end.
  EXPECT_EQ(Eval<float>("a"), 5);
  EXPECT_EQ(Eval<float>("b"), 10);
  // Completing a delayed call runs it early: it was due at 1 s and is killed at 0.5 s. The tween
  // on the same target with a nil callback logs nothing but is counted below.
  EXPECT_EQ(Eval<std::string>("logged()"), "completed done by target");
  EXPECT_EQ(Eval<int>("killedByTarget"), 2);

  // Dead handles: setters and controls do nothing and still chain; nothing runs any more.
  Lua(R"(
    local again = stopped:SetDelay(1):SetLoops(3):OnComplete(note("late")):Pause():Play()
    assert(rawequal(again, stopped))
    stopped:Kill(true)
    completed:Complete()
    dead = not stopped:IsActive() and not stopped:IsPlaying() and stopped:Duration() == 0
  )");
  EXPECT_TRUE(Eval<bool>("dead"));
  // Another second would expose a setter that had revived a dead tween or attached the "late"
  // callback.
  Run(1);
  EXPECT_EQ(Eval<std::string>("logged()"), "completed done by target");
  EXPECT_EQ(Eval<float>("a"), 5);

  Lua(R"(
    Tweens.To(get, set, 1, 1)
    Tweens.DelayedCall(1, nil):SetTarget(cell)
    paused = Tweens.Virtual(0, 1, 1, nil):Pause()
  )");
  EXPECT_FALSE(Eval<bool>("paused:IsPlaying()"));
  // Of the three tweens just made, one has cell as its target. The other two, the paused one among
  // them, remain for KillAll.
  EXPECT_EQ(Eval<int>("cell:DOKill()"), 1);
  // A nil target matches no tween. It neither raises an error nor kills the tweens that have no
  // target.
  EXPECT_EQ(Eval<int>("Tweens.Kill(nil)"), 0);
  EXPECT_EQ(Eval<int>("Tweens.KillAll()"), 2);
  EXPECT_EQ(Eval<int>("Tweens.TotalActive()"), 0);
}

TEST_F(TweenLuaTest, SequencesBuiltFromLuaPlayTheirEntriesOnTheirTimeline) {
  Lua(R"(
    x, y, z = 0, 0, 0
    local function to(name, duration)
      return Tweens.To(function() return _G[name] end, function(v) _G[name] = v end, 1, duration)
             :SetEase(Ease.Linear):OnComplete(note(name))
    end
    s = Tweens.Sequence()
      :Append(to("x", 1))                 -- 0.5 .. 1.5 once the first entry is prepended
      :Join(to("y", 0.5))                 -- 0.5 .. 1
      :AppendInterval(0.5)
      :AppendCallback(note("call"))       -- 2
      :Insert(0.25, to("z", 0.5))         -- 0.75 .. 1.25
      :InsertCallback(0.5, note("half"))  -- 1
      :Prepend(Tweens.DelayedCall(0.5, note("first")))  -- 0 .. 0.5
      :OnComplete(note("end"))
  )");
  // Appending gives 1 s for x and 0.5 s of interval, with the joined and inserted entries inside
  // that span. Prepending 0.5 s then shifts everything already placed, so the sequence ends at 2.
  EXPECT_EQ(Eval<float>("s:Duration()"), 2);
  // The log shows the order within one moment too. At 1 s y completes before the callback inserted
  // at that time runs, and at 2 s the last callback comes before the sequence's own completion. z
  // starts at 0.75, so it is still 0 in the second row and half way in the third.
  const struct {
    float until;
    const char* log;
    float x, y, z;
  } checks[] = {
      {0.5f, "first", 0, 0, 0},
      {0.75f, "first", 0.25f, 0.5f, 0},
      {1, "first y half", 0.5f, 1, 0.5f},
      {1.5f, "first y half z x", 1, 1, 1},
      {2, "first y half z x call end", 1, 1, 1},
  };
  float passed = 0;
  for (const auto& check : checks) {
    // until counts from the start of the sequence, so only the difference to the previous row is
    // run.
    Run(check.until - passed);
    passed = check.until;
    SCOPED_TRACE(check.until);
    EXPECT_EQ(Eval<std::string>("logged()"), check.log);
    EXPECT_EQ(Eval<float>("x"), check.x);
    EXPECT_EQ(Eval<float>("y"), check.y);
    EXPECT_EQ(Eval<float>("z"), check.z);
  }
  EXPECT_FALSE(Eval<bool>("s:IsActive()"));
}

TEST_F(TweenLuaTest, ShortcutsOnEngineObjectsTweenThemAndAreKilledThroughThem) {
  engine::SceneObject& panel = world.CreateSceneObject("Panel");
  Global("panel", panel.GetTransform());
  Global("group", panel.AddComponent<engine::CanvasGroup>());
  engine::SceneObject& label = world.CreateSceneObject("Label");
  auto& text = label.AddComponent<engine::Text>();
  Global("label", text);
  auto& icon = world.CreateSceneObject("Icon").AddComponent<engine::Graphic>();
  Global("icon", icon);
  // The move's table leaves out z, which stays 0 here, although a missing y is refused in the bad
  // arguments test. DOScale takes a single number for all three axes.
  Lua(R"(
    panel:DOLocalMove({ x = 10, y = -20 }, 1):SetEase(Ease.Linear)
    panel:DOScale(2, 1)
    panel:DOLocalRotate({ x = 0, y = 0, z = 90 }, 1)
    group:DOFade(0, 1)
    label:DOText("Score", 1)
    icon:DOColor({ r = 1, g = 0, b = 0, a = 0.5 }, 1)
    fading = icon:DOFade(0, 2)
  )");
  Run(0.5f);
  // Only the move is linear, so it alone is checked half way; the other tweens are checked once
  // they have ended.
  EXPECT_EQ(panel.GetTransform().LocalPosition(), (engine::Vector3{5, -10, 0}));
  Run(0.5f);
  EXPECT_EQ(panel.GetTransform().LocalScale(), (engine::Vector3{2, 2, 2}));
  EXPECT_NEAR(panel.GetTransform().LocalEulerAngles().z, 90, 1e-3);
  EXPECT_EQ(panel.GetComponent<engine::CanvasGroup>()->GetAlpha(), 0);
  EXPECT_EQ(text.GetText(), "Score");
  // DOColor and DOFade both write the icon's colour. Red is checked because alpha is contested
  // between the two.
  EXPECT_EQ(icon.GetColor().r, 1);
  // The colour tween ended after 1 s, so the two-second fade is the one tween left on the icon.
  EXPECT_EQ(Eval<int>("icon:DOKill()"), 1);
  EXPECT_FALSE(Eval<bool>("fading:IsActive()"));
}

TEST_F(TweenLuaTest, BadArgumentsAreRefusedWithWhatWasWrong) {
  engine::SceneObject& cell = world.CreateSceneObject("Cell");
  Global("cell", cell.GetTransform());
  // No frame is stepped in this test, so t is still active for each of the cases that use it.
  Lua("t = Tweens.To(get, set, 1, 1)");
  // The expected text is matched as a part of the message. In t.SetDelay(1, 2) the dot passes no
  // object, so the 1 stands where the tween should be and is reported as argument 1. 0/0 is how
  // the Lua code makes a NaN.
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"t:SetEase(99)", "SetEase: 99 is not one of Host.Ease"},
      {"t:SetEase('OutQuad')", "bad argument #1 to 'SetEase' (Ease or AnimationCurve expected, got string)"},
      {"t:SetLoops(2, 9)", "SetLoops: 9 is not one of Host.LoopType"},
      {"t.SetDelay(1, 2)", "bad argument #1 to 'SetDelay' (Tween expected, got number)"},
      {"t:OnComplete(42)", "bad argument #1 to 'OnComplete' (function expected, got number)"},
      {"Tweens.To(get, nil, 1, 1)", "a tween needs both a getter and a setter"},
      {"Tweens.Virtual(0, 1, 0/0, nil)", "is not a finite number of seconds"},
      {"Tweens.Sequence():Append(nil)", "bad argument #1 to 'Append' (Tween expected, got nil)"},
      {"local s = Tweens.Sequence(); s:Kill(); s:AppendInterval(1)", "the sequence is no longer active"},
      {"local d = Tweens.DelayedCall(1, nil); d:Kill(); Tweens.Sequence():Append(d)",
       "the tween is no longer active"},
      {"local v = Tweens.Virtual(0, 1, 1, nil):SetLoops(-1); Tweens.Sequence():Join(v)",
       "the tween loops endlessly"},
      {"cell:DOLocalMove({ x = 1 }, 1)",
       "bad argument #1 to 'DOLocalMove' (field 'y' of a Vector3: number expected, got nil)"},
      {"cell:DOLocalMove(5, 1)", "bad argument #1 to 'DOLocalMove' (Vector3 expected, got number)"},
      {"cell:DOColor({ r = 1, g = 1, b = 1 }, 1)",
       "DOColor needs a Graphic, not the engine::Transform of 'Cell'"},
      {"cell:DOFade(0, 1)", "DOFade needs a CanvasGroup or a Graphic, not the engine::Transform of 'Cell'"},
  };
  // Lua counts the arguments of a method call after the object: #1 is the first in the parentheses.
  for (const auto& c : cases) {
    EXPECT_THAT(ErrorOf(c.code), HasSubstr(c.error)) << c.code;
  }
}

TEST_F(TweenLuaTest, ACallbackThatFailsEndsOnlyItsTweenAndReachesTheUncaughtListeners) {
  // The listener and the log capture exist before the first frame runs, so that they receive the
  // errors raised inside it.
  test_support::UncaughtLuaErrors uncaught;
  engine::LogCapture log;
  Lua(R"(
    local function check(v)
      if v > 0.5 then error("too far: " .. v) end
    end
    failing = Tweens.Virtual(0, 1, 1, function(v) check(v) end):SetEase(Ease.Linear):OnComplete(note("never"))
    going = Tweens.To(get, set, 1, 1):OnComplete(note("going done"))
    badSetter = Tweens.To(get, function(v) return v .. {} end, 1, 1)
  )");
  Run(1);
  EXPECT_EQ(Eval<std::string>("logged()"), "going done");
  EXPECT_EQ(Eval<float>("value"), 1);
  EXPECT_FALSE(Eval<bool>("failing:IsActive() or badSetter:IsActive()"));
  ASSERT_EQ(uncaught.size(), 2u);
  // badSetter was made last but fails first: its setter raises on the first frame, while check
  // lets values pass until they exceed 0.5. In steps of 0.125 the first such value is 0.625.
  EXPECT_THAT(uncaught[0].Message(), HasSubstr("attempt to concatenate"));
  EXPECT_THAT(uncaught[1].Message(), HasSubstr("test:3: too far: 0.625"));
  // check is a local captured by the callback, so Lua's traceback names it as an upvalue. Finding
  // it there shows that the trace reaches the function that raised the error.
  EXPECT_THAT(uncaught[1].Traceback(), HasSubstr("in upvalue 'check'"));
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "[tween] a callback of a tween (the tween is killed) failed"));

  // Called from Lua, a completion that fails fails the call; the tween is gone all the same.
  Lua("broken = Tweens.DelayedCall(1, function() error('no luck') end)");
  EXPECT_THAT(ErrorOf("broken:Kill(true)"), HasSubstr("no luck"));
  EXPECT_FALSE(Eval<bool>("broken:IsActive()"));
}

TEST_F(TweenLuaTest, TweensWhoseLuaEnvironmentHasClosedEndQuietly) {
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr& error) { uncaught.push_back(error); });
  // The tweens hold Lua functions in different roles: getter and setter, value callback, delayed
  // call, sequence callback and update callback. Each role must cope with the closed state.
  Lua(R"(
    Tweens.To(get, set, 1, 1)
    Tweens.Virtual(0, 1, 1, function(v) end)
    Tweens.DelayedCall(0.5, note("never"))
    Tweens.Sequence():AppendInterval(0.5):AppendCallback(note("never"))
    Tweens.Virtual(0, 1, 1, nil):OnUpdate(note("never"))
  )");
  // All of them are under way before the state closes, and the calls due at 0.5 s fall into the
  // second Run, after the closing.
  Run(0.25f);
  L.Close();
  Run(0.25f);
  EXPECT_TRUE(uncaught.empty());
  // Asked through C++, because the Lua state can no longer be used.
  EXPECT_EQ(tween::Tweens::TotalActive(), 0);
}

}  // namespace
