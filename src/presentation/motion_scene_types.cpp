/*
 * Fills the engine's type registry with the names by which scene files refer to animation, audio
 * and camera types, and ties each field name to a C++ member. A registration opens with the type's
 * name and chains one Field call per member. One entry function runs three groups in turn on the
 * same SceneTypes object; only the state behaviour goes to a separate engine function. The strings
 * are the contract with scene files: a C++ member can be renamed if its string stays, but changing
 * a string cuts off the files that use the old one.
 */
#include "presentation/motion_scene_types.h"

#include <memory>

#include "engine/animation/animation_scene_types.h"
#include "engine/scene/scene_types.h"
#include "presentation/animation/animation_event_control.h"
#include "presentation/animation/call_from_anim.h"
#include "presentation/animation/destroy_on_exit.h"
#include "presentation/animation/magic_rig.h"
#include "presentation/animation/rig_animator.h"
#include "presentation/audio/animation_audio_play_tool.h"
#include "presentation/audio/audio_play.h"
#include "presentation/audio/audio_play_tool.h"
#include "presentation/camera/animation_main_cam_shake.h"
#include "presentation/camera/camera_shake.h"
#include "presentation/camera/camera_shake_call_tool.h"
#include "presentation/camera/limit_height.h"
#include "presentation/camera/random_rotation.h"
#include "presentation/camera/ren_lang_te_xiao.h"
#include "presentation/camera/scene_object_delay_disabler.h"

namespace {

// Registers the animation controls. Types that sit on scene objects go through ComponentType;
// AnimationData goes through RecordType, as a group of values that is not placed by itself.
void RegisterAnimationControl(engine::SceneTypes& types) {
  types.ComponentType<AnimationEventControl>("AnimationEventControl")
      .Field("NeedSetAnimation", &AnimationEventControl::NeedSetAnimation);
  types.ComponentType<AnimatorEventControl>("AnimatorEventControl")
      .Field("NeedSetAnimator", &AnimatorEventControl::NeedSetAnimator);
  // Registered by name alone: a scene file can place this component, but no field of it is offered
  // here.
  types.ComponentType<CallFromAnim>("CallFromAnim");
  types.RecordType<AnimationData>("AnimationData")
      .Field("animationName", &AnimationData::animationName)
      .Field("loop", &AnimationData::loop)
      .Field("timeScale", &AnimationData::timeScale)
      .Field("hasTween", &AnimationData::hasTween);
  // currentAnimationIndex is registered beside the sequence, so a file can set the index as well
  // as the list.
  types.ComponentType<RigAnimator>("RigAnimator")
      .Field("skeletonAnimation", &RigAnimator::skeletonAnimation)
      .Field("animationSequence", &RigAnimator::animationSequence)
      .Field("currentAnimationIndex", &RigAnimator::currentAnimationIndex);
  types.ComponentType<MagicRig>("MagicRig")
      .Field("skeletonAnimation", &MagicRig::skeletonAnimation)
      .Field("animationName", &MagicRig::animationName)
      .Field("loop", &MagicRig::loop)
      .Field("isVisible", &MagicRig::isVisible);
  // State machine behaviours are created through a factory, here one new DestroyOnExit per call.
  // The call does not take `types`, so it takes effect outside the registry passed in, and
  // registering a second SceneTypes runs it again.
  engine::RegisterStateMachineBehaviour("DestroyOnExit", [] { return std::make_unique<DestroyOnExit>(); });
}

// Registers the audio triggers: two records for the values and two components that have fields for
// audio settings.
void RegisterAudioTriggers(engine::SceneTypes& types) {
  // The string "AudioPlay" serves twice: here as the name of a record type, below as the name of a
  // field in AudioPlayTool and in Config. Renaming one does not rename the others.
  types.RecordType<AudioPlay>("AudioPlay")
      .Field("AudioEvent", &AudioPlay::AudioEvent)
      .Field("VolumeScale", &AudioPlay::VolumeScale)
      .Field("DelayTime", &AudioPlay::DelayTime)
      .Field("NeedStopBefore", &AudioPlay::NeedStopBefore)
      .Field("Loop", &AudioPlay::Loop);
  types.ComponentType<AudioPlayTool>("AudioPlayTool")
      .Field("AudioPlay", &AudioPlayTool::AudioPlay)
      .Field("Timing", &AudioPlayTool::Timing)
      .Field("OnDisableStop", &AudioPlayTool::OnDisableStop);
  using Config = AnimationAudioPlayTool::AudioPlayConfig;
  // A nested type is named with a dot between outer and inner type, not with the C++ "::". The
  // alias Config only shortens the member pointers and does not appear in the files.
  types.RecordType<Config>("AnimationAudioPlayTool.AudioPlayConfig")
      .Field("Key", &Config::Key)
      .Field("AudioPlay", &Config::AudioPlay);
  types.ComponentType<AnimationAudioPlayTool>("AnimationAudioPlayTool")
      .Field("AudioConfigData", &AnimationAudioPlayTool::AudioConfigData);
}

// Registers the camera shakes and the components that move, limit or disable objects. The fields
// carry no defaults here; those come from the classes' own initial values.
void RegisterMotionEffects(engine::SceneTypes& types) {
  types.ComponentType<CameraShake>("CameraShake")
      .Field("Y_Power_Self", &CameraShake::Y_Power_Self)
      .Field("X_Power_Self", &CameraShake::X_Power_Self)
      .Field("UpAndDownCurve", &CameraShake::UpAndDownCurve)
      .Field("LeftAndRightCurve", &CameraShake::LeftAndRightCurve)
      .Field("ShakeTime", &CameraShake::ShakeTime);
  types.ComponentType<AnimationMainCamShake>("AnimationMainCamShake")
      .Field("TurnOn", &AnimationMainCamShake::TurnOn)
      .Field("UpDownTime", &AnimationMainCamShake::UpDownTime)
      .Field("Y_Power_Get", &AnimationMainCamShake::Y_Power_Get)
      .Field("LeftRightTime", &AnimationMainCamShake::LeftRightTime)
      .Field("X_Power_Get", &AnimationMainCamShake::X_Power_Get);
  types.ComponentType<CameraShakeCallTool>("CameraShakeCallTool")
      .Field("ShakeDirection", &CameraShakeCallTool::ShakeDirection)
      .Field("ShakePower", &CameraShakeCallTool::ShakePower)
      .Field("DelayTime", &CameraShakeCallTool::DelayTime);
  // The spellings, such as Poduration and Sacleduration, are the same in string and member.
  // Correcting a member's spelling must leave its string as it is, or the files' values no longer
  // find their field.
  types.ComponentType<RenLangTeXiao>("RenLangTeXiao")
      .Field("parent", &RenLangTeXiao::parent)
      .Field("Posvector", &RenLangTeXiao::Posvector)
      .Field("Poduration", &RenLangTeXiao::Poduration)
      .Field("Rotvector", &RenLangTeXiao::Rotvector)
      .Field("Rotduration", &RenLangTeXiao::Rotduration)
      .Field("Scalvector", &RenLangTeXiao::Scalvector)
      .Field("Sacleduration", &RenLangTeXiao::Sacleduration)
      .Field("rowDuration", &RenLangTeXiao::rowDuration)
      .Field("includeinactive", &RenLangTeXiao::includeinactive)
      .Field("QuXian", &RenLangTeXiao::QuXian)
      .Field("animationCurve", &RenLangTeXiao::animationCurve)
      .Field("StarHide", &RenLangTeXiao::StarHide)
      .Field("AudioOrNot", &RenLangTeXiao::AudioOrNot)
      .Field("NameOfVideo", &RenLangTeXiao::NameOfVideo)
      .Field("VideoYinLiang", &RenLangTeXiao::VideoYinLiang)
      .Field("scrollViewVisibilityCheck", &RenLangTeXiao::scrollViewVisibilityCheck);
  types.ComponentType<LimitHeight>("LimitHeight").Field("maxHeight", &LimitHeight::maxHeight);
  types.ComponentType<SceneObjectDelayDisabler>("SceneObjectDelayDisabler")
      .Field("delayTime", &SceneObjectDelayDisabler::delayTime)
      .Field("timeScale", &SceneObjectDelayDisabler::timeScale);
  using Kelpwind::RandomRotation;
  // The registered name carries the namespace as a dotted prefix, "Kelpwind.RandomRotation", while
  // the using-declaration above lets the member pointers go without it.
  types.ComponentType<RandomRotation>("Kelpwind.RandomRotation")
      .Field("Trans", &RandomRotation::Trans)
      .Field("WorkOnEnable", &RandomRotation::WorkOnEnable)
      .Field("NeedRo", &RandomRotation::NeedRo)
      .Field("Rotate_RandomMin", &RandomRotation::Rotate_RandomMin)
      .Field("Rotate_RandomMax", &RandomRotation::Rotate_RandomMax)
      .Field("NeedPo", &RandomRotation::NeedPo)
      .Field("Pos_RandomMin", &RandomRotation::Pos_RandomMin)
      .Field("Pos_RandomMax", &RandomRotation::Pos_RandomMax)
      .Field("NeedSca", &RandomRotation::NeedSca)
      .Field("Scale_RandomMin", &RandomRotation::Scale_RandomMin)
      .Field("Scale_RandomMax", &RandomRotation::Scale_RandomMax);
  using Kelpwind::MapRotationTool;
  types.ComponentType<MapRotationTool>("Kelpwind.MapRotationTool")
      .Field("Trans1", &MapRotationTool::Trans1)
      .Field("Trans2", &MapRotationTool::Trans2)
      .Field("Trans3", &MapRotationTool::Trans3)
      .Field("TarRotation", &MapRotationTool::TarRotation)
      .Field("RealRotation", &MapRotationTool::RealRotation);
}

}  // namespace

// The only function here with external linkage. No group reads what another one registered, so a
// new type belongs in the group that fits its subject and needs no further call here.
void RegisterPresentationMotionSceneTypes(engine::SceneTypes& types) {
  RegisterAnimationControl(types);
  RegisterAudioTriggers(types);
  RegisterMotionEffects(types);
}
