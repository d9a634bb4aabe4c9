// Animation control and camera shake as Lua scripts use them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/skeletal_animation.h"
#include "engine/lua/animation_lua.h"
#include "engine/lua/engine_lua.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "lua/convert.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "presentation/animation/animation_event_control.h"
#include "presentation/animation/animation_lua.h"
#include "presentation/animation/call_from_anim.h"
#include "presentation/animation/curve_asset.h"
#include "presentation/animation/rig_animator.h"
#include "presentation/camera/animation_main_cam_shake.h"
#include "presentation/camera/camera_lua.h"
#include "presentation/camera/camera_shake.h"
#include "support/lua_chunks.h"
#include "tween/tween_lua.h"

namespace {

using engine::AnimationClip;

// Runs Lua scripts against live engine objects. A test builds the objects in C++, hands them to
// the script with Global, lets the script call the functions under the Host table, steps the
// world, and reads results back through Eval or from the C++ objects.
class PresentationLuaTest : public ::testing::Test {
 protected:
  PresentationLuaTest() {
    // The registrars fill one Exports first, and InstallHost then makes the collected types
    // reachable from scripts in L.
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterEngineAnimationLua(exports);
    RegisterPresentationAnimationLua(exports);
    RegisterPresentationCameraLua(exports);
    RegisterTweenLua(exports);
    lua::InstallHost(L, exports);
  }

  // Push leaves the object on top of the Lua stack and lua_setglobal pops it, so the stack ends as
  // it began.
  template <class T>
  void Global(const char* name, T* object) {
    lua::Push(L, object);
    lua_setglobal(L, name);
  }
  // Results come back as text, which is why numbers and booleans are compared with strings such as
  // "0" and "true".
  std::string Eval(const std::string& expression) { return test_support::Eval(L, "return " + expression); }

  // Members are destroyed in reverse order, so the Lua state goes first, while the world's objects
  // that scripts refer to still exist.
  engine::World world;
  lua::State L;
};

TEST_F(PresentationLuaTest, CallbacksFromLuaRunWhenAuthoredEventsNameThem) {
  engine::SceneObject& object = world.CreateSceneObject("chest");
  auto& animation = object.AddComponent<engine::Animation>();
  object.AddComponent<CallFromAnim>();
  auto clip = std::make_shared<AnimationClip>("Open", 1);
  // The third value is the key by which CallFromAnim picks a callback; one event lies at the very
  // start, one halfway.
  clip->SetEvents({{"InvokeFromAnim", 0, "default"}, {"InvokeFromAnim", 0.5f, "lid"}});
  animation.AddClip(clip, "Open");
  Global("anim", &animation);
  // WithCallback without a key files the function under "default". It returns the animation it was
  // given, so calls can be chained, and the returned value must compare equal to the global in
  // Lua.
  lua::DoString(L, R"(
    calls = {}
    local same = Host.AnimationExtensions.WithCallback(anim, function() calls[#calls + 1] = "default" end)
    Host.AnimationExtensions.WithCallback(same, "lid", function() calls[#calls + 1] = "lid" end)
    assert(same == anim)
    Host.AnimatorExtension.PlayWithTime(anim, "Open")
    names = table.concat(Host.AnimationExtensions.GetClipNameList(anim), ",")
  )");
  // One step covers both events, at 0 and at 0.5, and they must run in the order of their times.
  world.Step(0.5f);
  EXPECT_EQ(Eval("table.concat(calls, ',')"), "default,lid");
  EXPECT_EQ(Eval("names"), "Open");
  lua::DoString(L, R"(
    Host.AnimatorExtension.Pause(anim, "Open", true)
    assert(Host.AnimatorExtension.GetSpeed(anim, "Open") == 0)
    assert(Host.AnimatorExtension.GetState(anim, "Open").name == "Open")
    Host.AnimatorExtension.Kill(anim, "Open")
  )");
  // Playback had reached 0.5 and was paused there; Kill moves the state to the end of its clip,
  // whose length is 1.
  EXPECT_EQ(animation.GetState("Open")->Time(), 1);
}

TEST_F(PresentationLuaTest, AnEventControlCallsALuaFunctionAtItsTime) {
  engine::SceneObject& object = world.CreateSceneObject("chest");
  auto& animation = object.AddComponent<engine::Animation>();
  // This clip has no events of its own; the only one comes from the control.
  animation.AddClip(std::make_shared<AnimationClip>("Open", 1), "Open");
  auto& control = object.AddComponent<AnimationEventControl>();
  Global("control", &control);
  // No time is given to AddAnimationEvent, so the function is due at the end of the clip: after
  // 0.5 s of 1 s it has not run.
  lua::DoString(L, R"(
    opened = 0
    control:AddAnimationEvent(function() opened = opened + 1 end, "Open")
    control:Play("Open")
  )");
  world.Step(0.5f);
  EXPECT_EQ(Eval("opened"), "0");
  // Without the jump to the end that Kill makes with true, the following step would bring the clip
  // only to 0.6 and the function would still be waiting.
  lua::DoString(L, "control:Kill('Open', true)");
  world.Step(0.1f);
  EXPECT_EQ(Eval("opened"), "1");
}

TEST_F(PresentationLuaTest, TheAnimatorHelpersTakeAnimatorsAndTheirClips) {
  engine::SceneObject& object = world.CreateSceneObject("hero");
  auto& animator = object.AddComponent<engine::Animator>();
  auto controller = std::make_shared<engine::AnimatorController>("hero");
  controller->AddState("Jump", std::make_shared<AnimationClip>("Jump", 2));
  animator.SetRuntimeAnimatorController(controller);
  Global("animator", &animator);
  // GetClip answers nil for a name the controller lacks. The last argument of InnerPlay is a time
  // in seconds: 1 s into a clip of 2 s gives the normalized time 0.5. Update(0) brings the new
  // state into effect without moving time on.
  lua::DoString(L, R"(
    local clip = Host.AnimatorExtension.GetClip(animator, "Jump")
    assert(clip.length == 2 and Host.AnimatorExtension.GetClip(animator, "Fly") == nil)
    Host.AnimatorExtension.InnerPlay(animator, clip, 1)
    animator:Update(0)
  )");
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // The helpers accept an Animation or an Animator; a Transform is refused with a Lua error, which
  // reaches C++ as lua::Error.
  EXPECT_THROW(
      lua::DoString(L, "Host.AnimatorExtension.PlayWithTime(Host.SceneObject.New('x').transform, 'Jump')"),
      lua::Error);
}

TEST_F(PresentationLuaTest, ARigAnimatorsSequenceIsSetFromLua) {
  engine::SceneObject& object = world.CreateSceneObject("dragon");
  // Kept inactive during the build, so the components are not enabled before the skeleton has its
  // data.
  object.SetActive(false);
  auto& skeleton = object.AddComponent<engine::UiSkeletalAnimation>();
  auto data = std::make_shared<engine::SkeletonData>("dragon");
  data->AddAnimation("rise", 0.5f);
  data->AddAnimation("idle", 1);
  skeleton.SetSkeletonDataAsset(data);
  auto& rig = object.AddComponent<RigAnimator>();
  object.SetActive(true);
  Global("rig", &rig);
  // The rig was activated with an empty sequence, so it takes Replay to start the one assigned
  // here. The listener is added after Replay, when track 0 holds the entry for "rise".
  lua::DoString(L, R"(
    local rise, idle = Host.AnimationData(), Host.AnimationData()
    rise.animationName, idle.animationName, idle.loop = "rise", "idle", true
    rig.animationSequence = { rise, idle }
    rig:Replay()
    local state = rig.skeletonAnimation.AnimationState
    completed = 0
    state:GetCurrent(0):AddCompleteListener(function(entry) completed = completed + 1 end)
  )");
  // Exactly the length of "rise": its entry completes once and "idle" takes over the track in the
  // same step.
  world.Step(0.5f);
  EXPECT_EQ(skeleton.AnimationState()->GetCurrent(0)->AnimationName(), "idle");
  EXPECT_EQ(Eval("completed"), "1");
  EXPECT_EQ(Eval("rig.currentAnimationIndex"), "2");
}

TEST_F(PresentationLuaTest, TheCameraShakeAndItsAnimationToolFromLua) {
  engine::SceneObject& camera = world.CreateSceneObject("Main Camera");
  auto& shake = camera.AddComponent<CameraShake>();
  // Both keys have value 1 and flat tangents, so the curve is 1 throughout and the angle equals
  // the power whatever the moment.
  shake.UpAndDownCurve = engine::AnimationCurve{{0, 1, 0, 0}, {1, 1, 0, 0}};
  auto& tool = world.CreateSceneObject("boss").AddComponent<AnimationMainCamShake>();
  Global("tool", &tool);
  lua::DoString(L, R"(
    local shake = Host.CameraShake.Instance
    assert(shake.UpAndDownCurve:Evaluate(0.5) == 1)
    shake.ShakeTime = 0.5
    tool.Y_Power_Get = 2
    tool:ShakeUD()
  )");
  world.Step(0.125f);
  // Power 2 times curve value 1 gives 2 degrees. The tolerance allows for rounding in the
  // rotation.
  EXPECT_NEAR(camera.GetTransform().LocalEulerAngles().y, 2, 1e-3f);
  EXPECT_EQ(Eval("Host.CameraShake.Instance.ShakeTween:IsActive()"), "true");
  lua::DoString(L, "Host.CameraShake.Instance:StopShakeTween()");
  EXPECT_EQ(Eval("Host.CameraShake.Instance.ShakeTween:IsActive()"), "false");
  // Stopping also puts the rotation back, here exactly to 0.
  EXPECT_EQ(camera.GetTransform().LocalEulerAngles().y, 0);
}

TEST_F(PresentationLuaTest, CurveAssetsAndAFailingCallbackThatReachesTheListeners) {
  CurveAsset asset("ease", engine::AnimationCurve::StraightRamp());
  Global("asset", &asset);
  EXPECT_EQ(Eval("asset.curve:Evaluate(0.25)"), "0.25");
  lua::DoString(L, R"(
    asset.curve = Host.AnimationCurve({ Host.Keyframe(0, 0), Host.Keyframe(1, 2) })
    assert(asset.curve.length == 2)
  )");
  // The assignment in Lua changed the C++ asset itself: its curve now ends with value 2 at time 1,
  // where the ramp had 1.
  EXPECT_EQ(asset.curve.Evaluate(1), 2);

  engine::SceneObject& object = world.CreateSceneObject("door");
  auto& animation = object.AddComponent<engine::Animation>();
  object.AddComponent<CallFromAnim>();
  auto clip = std::make_shared<AnimationClip>("Open", 1);
  clip->SetEvents({{"InvokeFromAnim", 0, "default"}});
  animation.AddClip(clip, "Open");
  Global("anim", &animation);
  // This script finishes without an error; the callback raises its own later, when the step
  // reaches the event at time 0.
  lua::DoString(L, R"(
    Host.AnimationExtensions.WithCallback(anim, function() error("the lid is stuck") end)
    anim:Play("Open")
  )");
  std::vector<std::string> errors;
  // Must be in place before the step. The errors vector is declared first, so it outlives the
  // listener that writes to it.
  engine::UncaughtErrorListener listener(
      [&](std::exception_ptr e) { errors.push_back(engine::DescribeException(e)); });
  // The step itself returns normally: the callback's failure goes to the listener instead of
  // leaving through Step.
  world.Step(0.1f);
  // An ASSERT, because the next line reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("the lid is stuck"), std::string::npos);
}

}  // namespace
