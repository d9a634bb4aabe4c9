// Components of scene objects, and Behaviour: the component with an enabled flag and lifecycle hooks.
#pragma once

#include <string>

#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/task.h"

namespace engine {

class Behaviour;

class Component : public Object {
 public:
  // This component as a behaviour, or null: the frame loop asks it of every component it walks, more
  // cheaply than a dynamic_cast.
  virtual Behaviour* AsBehaviour() { return nullptr; }

  const std::string& Name() const override { return scene_object_ ? scene_object_->Name() : Object::Name(); }
  void SetName(std::string name) override {
    scene_object_ ? scene_object_->SetName(std::move(name)) : Object::SetName(std::move(name));
  }

  SceneObject& GetSceneObject() const { return *scene_object_; }
  Transform& GetTransform() const { return scene_object_->GetTransform(); }
  template <class T>
  T* GetComponent() const {
    return scene_object_->GetComponent<T>();
  }

 private:
  friend class SceneObject;
  friend class World;

  SceneObject* scene_object_ = nullptr;  // set when attached, before any hook runs
};

// The hooks run as the world's frame loop describes (world.h); a hook that throws is logged and the
// loop goes on.
class Behaviour : public Component {
 public:
  Behaviour* AsBehaviour() final { return this; }
  bool Enabled() const { return enabled_; }
  // Runs OnEnable or OnDisable at once when that changes whether the behaviour is active and enabled.
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;

  // Runs the routine at once up to its first suspension. The routine lives until it ends, is stopped, the
  // behaviour is destroyed or its scene object is deactivated; disabling the behaviour does not stop it.
  // Throws std::logic_error when the scene object is not active in the hierarchy.
  RoutineId StartRoutine(Task<void> routine);
  // Stops one of this behaviour's routines; false when it is not one (any more).
  bool StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  // Once, when the behaviour is first active in the hierarchy, enabled or not.
  virtual void Awake() {}
  virtual void OnEnable() {}
  // Once, before the first Update, in the first frame after the behaviour became active and enabled.
  virtual void Start() {}
  // The frame's own hooks. The base versions mark the behaviour as one without that hook, and the frame
  // loop stops calling it there, so a frame costs nothing for behaviours that only react to their
  // lifecycle: an override never calls them.
  virtual void FixedUpdate() { lacking_ |= kLacksFixedUpdate; }
  virtual void Update() { lacking_ |= kLacksUpdate; }
  virtual void LateUpdate() { lacking_ |= kLacksLateUpdate; }
  virtual void OnDisable() {}
  // Only for behaviours that were awoken.
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}

 private:
  friend class World;
  friend class detail::RoutineScheduler;

  enum : unsigned char { kLacksFixedUpdate = 1, kLacksUpdate = 2, kLacksLateUpdate = 4 };

  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_notified_ = false;  // OnEnable ran and OnDisable has not since
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_notified_ = false;
  unsigned char lacking_ = 0;  // the frame hooks it was found not to have
  int routine_count_ = 0;
};

}  // namespace engine
