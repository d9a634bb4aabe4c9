// Animation control, audio triggers and motion effects placed in scene files with their editor fields,
// with the animation pieces they drive.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animation_scene_types.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/animation/skeletal_animation.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_scene_types.h"
#include "engine/world.h"
#include "presentation/animation/animation_event_control.h"
#include "presentation/animation/call_from_anim.h"
#include "presentation/animation/magic_rig.h"
#include "presentation/animation/rig_animator.h"
#include "presentation/audio/animation_audio_play_tool.h"
#include "presentation/audio/audio_play_tool.h"
#include "presentation/camera/animation_main_cam_shake.h"
#include "presentation/camera/camera_shake.h"
#include "presentation/camera/camera_shake_call_tool.h"
#include "presentation/camera/limit_height.h"
#include "presentation/camera/random_rotation.h"
#include "presentation/camera/ren_lang_te_xiao.h"
#include "presentation/camera/scene_object_delay_disabler.h"
#include "presentation/motion_scene_types.h"
#include "recording_audio.h"

namespace {

using engine::Vector3;

// Couples a registry of scene types with an empty world. A test writes its scene as JSON text,
// hands it to Load, then looks components up by path with Find and compares their fields with what
// the text gave. The registry is filled in the constructor because Load passes it to the parser.
class MotionSceneFileTest : public ::testing::Test {
 protected:
  MotionSceneFileTest() {
    // The scenes mix UI parts such as RectTransform, engine animation parts such as Animator, and
    // the presentation components that drive them, so a single registry takes all three sets.
    types.Register(&engine::RegisterUiSceneTypes);
    types.Register(&engine::RegisterAnimationSceneTypes);
    types.Register(&RegisterPresentationMotionSceneTypes);
  }
  // The text is parsed directly; "motion.json" is just the name handed to the parser along with
  // it. Errors from parsing and from instantiation both leave as exceptions, which the last test
  // relies on.
  std::vector<engine::SceneObject*> Load(const std::string& text) {
    return engine::SceneFile::Parse(text, "motion.json", types).Instantiate(world);
  }
  // Uses EXPECT rather than ASSERT because the ASSERT macros need a function that returns void. If
  // the object is missing, the component pointer is null too, so both expectations report the
  // path. Callers must name an object of the scene that carries a T, since the result is a
  // reference.
  template <class T>
  T& Find(const char* path) {
    engine::SceneObject* object = world.Find(path);
    EXPECT_NE(object, nullptr) << path;
    T* component = object ? object->GetComponent<T>() : nullptr;
    EXPECT_NE(component, nullptr) << path;
    return *component;
  }

  engine::SceneTypes types;
  engine::World world;
};

TEST_F(MotionSceneFileTest, AnimationControlWithTheClipsControllersAndSkeletonsItDrives) {
  // Enum fields are written as numbers, and the same number means different things by field:
  // wrapMode 2 is read back below as WrapMode::Loop, extrapolationMode 2 as
  // DirectorWrapMode::None.
  Load(R"({"objects": [
    {"id": "door", "name": "door", "components": [
      {"type": "Animation", "fields": {"playAutomatically": false,
        "clip": {"name": "Open", "length": 1, "events": [{"functionName": "InvokeFromAnim", "time": 0.5,
                                                          "stringParameter": "lid"}]},
        "animations": [{"name": "Close", "length": 0.5, "wrapMode": 2}]}},
      {"type": "AnimationEventControl", "fields": {"NeedSetAnimation": {"ref": "door", "component": "Animation"}}},
      {"type": "CallFromAnim"}]},
    {"id": "burst", "name": "burst", "components": [
      {"type": "Animator", "fields": {"speed": 2, "runtimeAnimatorController": {"name": "burst", "layers": [
        {"name": "Base Layer", "states": [{"name": "Burst", "motion": {"name": "burst", "length": 1},
                                           "behaviours": ["DestroyOnExit"]}]}]}}},
      {"type": "AnimatorEventControl"}]},
    {"id": "dragon", "name": "dragon", "components": [
      {"type": "UiSkeletalAnimation", "fields": {"skeletonDataAsset": {"name": "dragon", "defaultMix": 0,
        "animations": [{"name": "rise", "duration": 0.5}, {"name": "idle", "duration": 1}]}}},
      {"type": "RigAnimator", "fields": {"animationSequence": [
        {"animationName": "rise", "hasTween": false}, {"animationName": "idle", "loop": true, "timeScale": 2}]}}]},
    {"id": "star", "name": "star", "components": [
      {"type": "SceneSkeletalAnimation", "fields": {"skeletonDataAsset": {"name": "star",
        "animations": [{"name": "spin", "duration": 1}]}}},
      {"type": "MagicRig", "fields": {"animationName": "spin", "loop": true}}]},
    {"id": "intro", "name": "intro", "components": [
      {"type": "PlayableDirector", "fields": {"playableAsset": {"name": "intro", "duration": 3},
                                              "extrapolationMode": 2, "playOnAwake": false}}]}]})");

  auto& animation = Find<engine::Animation>("door");
  EXPECT_EQ(animation.Clip()->Name(), "Open");
  EXPECT_EQ(animation.GetState("Close")->GetWrapMode(), engine::WrapMode::Loop);
  EXPECT_FALSE(animation.IsPlaying());
  // The scene names the door by id plus a component type, so the reference must resolve to that
  // very Animation, not to an equal one.
  EXPECT_EQ(Find<AnimationEventControl>("door").NeedSetAnimation.Get(), &animation);
  std::vector<std::string> calls;
  // The key "lid" is the stringParameter of the clip's event; InvokeFromAnim uses it to choose the
  // callback. It has to be in place before the step that reaches the event.
  Find<CallFromAnim>("door").Callbacks["lid"] = [&] { calls.push_back("lid"); };
  animation.Play("Open");
  // The event lies at 0.5, exactly where this step ends, so an event on the step's end still
  // fires. The same step moves the other objects: it plays out the dragon's 0.5 s "rise" and takes
  // the burst into its state.
  world.Step(0.5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"lid"}));

  auto& rig = Find<RigAnimator>("dragon");
  ASSERT_EQ(rig.animationSequence.size(), 2u);
  EXPECT_FALSE(rig.animationSequence[0].hasTween);
  EXPECT_EQ(rig.animationSequence[1].timeScale, 2);
  auto& skeleton = Find<engine::UiSkeletalAnimation>("dragon");
  // Both sequence items play on track 0. "rise" lasts 0.5 s and does not loop, so after the one
  // step of 0.5 s the track already holds "idle".
  EXPECT_EQ(skeleton.AnimationState()->GetCurrent(0)->AnimationName(), "idle") << "rise played its pass";

  auto& magic = Find<MagicRig>("star");
  // The scene gives MagicRig no skeletonAnimation, so the component must have found the one on its
  // own object.
  EXPECT_EQ(magic.skeletonAnimation.Get(), &Find<engine::SceneSkeletalAnimation>("star"));
  // The loop flag comes from MagicRig's fields; the skeleton's own fields say nothing about
  // looping.
  EXPECT_TRUE(magic.skeletonAnimation->AnimationState()->GetCurrent(0)->Loop());

  auto& director = Find<engine::PlayableDirector>("intro");
  EXPECT_EQ(director.Duration(), 3);
  EXPECT_EQ(director.ExtrapolationMode(), engine::DirectorWrapMode::None);
  // playOnAwake is false, so the director is still paused although the world has been stepped.
  EXPECT_EQ(director.State(), engine::PlayState::Paused);

  // The burst entered its state on the first frame (0.5 s) and goes one second later, the state's length,
  // however fast the animator plays it.
  engine::Ref<engine::SceneObject> burst(world.Find("burst"));
  EXPECT_EQ(Find<engine::Animator>("burst").Speed(), 2);
  // Now 0.75 s into the state. At speed 2 a length of 1 would be over after 0.5 s, so a lifetime
  // that followed the speed would fail the next check. The further 0.25 s completes the full
  // second. The Ref turns false once its object is destroyed, which makes it usable after that.
  world.Step(0.75f);
  EXPECT_TRUE(burst);
  world.Step(0.25f);
  EXPECT_FALSE(burst);
}

TEST_F(MotionSceneFileTest, SoundsAreRecordsOfTheirTools) {
  // Has to exist before Load, because a sound is already played while the scene is loading.
  presentationtest::InstalledAudio installed;
  Load(R"({"objects": [
    {"id": "chest", "name": "chest", "components": [
      {"type": "AudioPlayTool", "fields": {"Timing": 2, "OnDisableStop": true,
        "AudioPlay": {"AudioEvent": "open", "VolumeScale": 0.5, "DelayTime": 0.25, "NeedStopBefore": true}}},
      {"type": "AnimationAudioPlayTool", "fields": {"AudioConfigData": [
        {"Key": "hit", "AudioPlay": {"AudioEvent": "hit"}}, {"Key": "boom", "AudioPlay": {"AudioEvent": "boom"}}]}}]}]})");
  // Of the keys "hit" and "boom" only "boom" is left to play. Its entry gives no volume or delay,
  // so the recorded "1 0" are the defaults.
  Find<AnimationAudioPlayTool>("chest").PlayAllAudioWithExclude("hit");
  // Deactivating the object disables its components, and OnDisableStop then makes AudioPlayTool
  // stop "open".
  world.Find("chest")->SetActive(false);
  // The whole list is compared, so order counts and an extra call fails. "open" stands first
  // although no step was taken and nothing here asked for it: it was played during loading.
  // NeedStopBefore selects the call that carries that name.
  EXPECT_EQ(installed.audio->calls, (std::vector<std::string>{"PlaySoundNeedStopBefore open 0.5 0.25",
                                                              "PlaySound boom 1 0", "StopSound open"}));
}

TEST_F(MotionSceneFileTest, CameraShakeAndTheMotionEffectsWithTheirFields) {
  Load(R"({"objects": [
    {"id": "camera", "name": "Main Camera", "components": [
      {"type": "CameraShake", "fields": {"Y_Power_Self": 2, "X_Power_Self": 3, "ShakeTime": 0.5,
        "UpAndDownCurve": [{"time": 0, "value": 1}, {"time": 1, "value": 1}],
        "LeftAndRightCurve": [{"time": 0, "value": 0}, {"time": 1, "value": 1, "inTangent": 1}]}}]},
    {"id": "hit", "name": "hit", "components": [
      {"type": "CameraShakeCallTool", "fields": {"ShakeDirection": 1, "ShakePower": 2, "DelayTime": 0.5}},
      {"type": "AnimationMainCamShake", "fields": {"TurnOn": false, "UpDownTime": 1, "Y_Power_Get": 4,
                                                   "LeftRightTime": 2, "X_Power_Get": 5}}]},
    {"id": "rows", "name": "rows", "components": [
      {"type": "RenLangTeXiao", "fields": {"parent": {"ref": "rows"}, "Posvector": [0, -50, 0], "Poduration": 0.5,
        "Rotvector": [0, 0, 30], "Rotduration": 0.4, "Scalvector": [0.5, 0.5, 1], "Sacleduration": 0.3,
        "rowDuration": 0.1, "includeinactive": true, "QuXian": true, "animationCurve": [{"time": 0, "value": 0},
        {"time": 1, "value": 1}], "StarHide": false, "AudioOrNot": true, "NameOfVideo": "Whoosh",
        "VideoYinLiang": 0.5, "scrollViewVisibilityCheck": true}}]},
    {"id": "panel", "name": "panel", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [300, 520]}},
      {"type": "LimitHeight", "fields": {"maxHeight": 450}},
      {"type": "SceneObjectDelayDisabler", "fields": {"delayTime": 2, "timeScale": false}}]},
    {"id": "tree", "name": "tree", "components": [
      {"type": "Kelpwind.RandomRotation", "fields": {"WorkOnEnable": true, "NeedRo": false, "NeedSca": false,
        "Pos_RandomMin": [1, 1, 1], "Pos_RandomMax": [1, 1, 1], "Rotate_RandomMin": [0, 10, 0],
        "Rotate_RandomMax": [0, 20, 0], "Scale_RandomMin": [2, 2, 2], "Scale_RandomMax": [3, 3, 3]}},
      {"type": "Kelpwind.MapRotationTool", "fields": {"Trans1": {"ref": "tree", "component": "Transform"},
        "TarRotation": 90, "RealRotation": [0, 90, 0]}}]}]})");

  auto& shake = Find<CameraShake>("Main Camera");
  // Instance is static and shared by all code that shakes the camera; loading the component is
  // enough to set it.
  EXPECT_EQ(CameraShake::Instance.Get(), &shake);
  EXPECT_EQ(shake.ShakeTime, 0.5f);
  EXPECT_EQ(shake.LeftAndRightCurve.Keys().back().inTangent, 1);
  auto& tool = Find<CameraShakeCallTool>("hit");
  // Written in the scene as ShakeDirection 1 and ShakePower 2.
  EXPECT_EQ(tool.ShakeDirection, ShakeDirectionType::UpAndDown);
  EXPECT_EQ(tool.ShakePower, ShakePowerType::Small);
  auto& events = Find<AnimationMainCamShake>("hit");
  EXPECT_FALSE(events.TurnOn);
  EXPECT_EQ(events.X_Power_Get, 5);

  auto& wave = Find<RenLangTeXiao>("rows");
  // The scene's reference names just the object, with no component; for this field it resolves to
  // the object's Transform.
  EXPECT_EQ(wave.parent.Get(), &world.Find("rows")->GetTransform());
  EXPECT_EQ(wave.Rotvector, (Vector3{0, 0, 30}));
  EXPECT_EQ(wave.yieldInstruction.seconds, 0.1f) << "made from rowDuration at initialisation";
  EXPECT_EQ(wave.NameOfVideo, "Whoosh");
  EXPECT_TRUE(wave.scrollViewVisibilityCheck);
  EXPECT_EQ(wave.animationCurve, engine::AnimationCurve({{0, 0}, {1, 1}})) << "its own curve, QuXian";

  auto& disabler = Find<SceneObjectDelayDisabler>("panel");
  EXPECT_FALSE(disabler.timeScale);
  // LimitHeight has done its work once a step has run: the height of 520 is cut to maxHeight 450
  // and the width of 300 is kept. The step of 0.1 s stays well below the disabler's delayTime of
  // 2.
  world.Step(0.1f);
  EXPECT_EQ(Find<engine::RectTransform>("panel").SizeDelta(), (engine::Vector2{300, 450}));

  // The position range has equal ends, (1, 1, 1) to (1, 1, 1), which makes the random result
  // exact. The scale range of 2 to 3 would show at once if it were applied despite NeedSca being
  // false.
  EXPECT_EQ(world.Find("tree")->GetTransform().LocalPosition(), (Vector3{1, 1, 1}));
  EXPECT_EQ(world.Find("tree")->GetTransform().LocalScale(), (Vector3{1, 1, 1})) << "NeedSca off";
  auto& map = Find<Kelpwind::MapRotationTool>("tree");
  EXPECT_EQ(map.Trans1.Get(), &world.Find("tree")->GetTransform());
  EXPECT_EQ(map.RealRotation, (Vector3{0, 90, 0}));
}

TEST_F(MotionSceneFileTest, AStateBehaviourNoOneRegisteredIsAFaultOfTheFile) {
  // A try block instead of EXPECT_THROW, because the message and the place inside the error are
  // checked too.
  try {
    Load(R"({"objects": [{"name": "x", "components": [{"type": "Animator", "fields": {
    "runtimeAnimatorController": {"layers": [{"states": [{"name": "A", "behaviours": ["Nobody"]}]}]}}}]}]})");
    // Reached only when Load returns without throwing.
    ADD_FAILURE() << "loaded";
  } catch (const engine::SceneError& error) {
    // The controller is made when the field is set, on instantiation, which places its error in the file.
    EXPECT_EQ(error.Problem(), "animator state \"A\": no state behaviour is named \"Nobody\"");
    // Only the part of the place that names the field is looked for, so the test does not depend
    // on how the path to the component is written.
    EXPECT_NE(error.Place().find("/fields/runtimeAnimatorController"), std::string::npos) << error.Place();
  }
  // The error comes while object "x" is being instantiated, so the world must drop what had been
  // made up to then.
  EXPECT_TRUE(world.RootObjects().empty()) << "nothing of a failed file stays";
}

}  // namespace
