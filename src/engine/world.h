// The world: it owns the scene objects, runs the frame loop and its routines, and is current on its thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine_scheduler.h"
#include "engine/scene_object.h"
#include "engine/task.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace engine {

// Where a frame hook runs in Step.
enum class FramePhase {
  FrameStart,   // after time has advanced, before the Start calls
  AfterUpdate,  // after Update and the routines (the tween library runs here)
  Late,         // after LateUpdate (the web request layer runs here)
};

// One frame, World::Step(dt), in this order:
//   1. time advances: dt is the unscaled frame time, the scaled one is dt * time scale; FrameStart hooks
//   2. Start of every behaviour waiting for it (became active and enabled before this frame)
//   3. fixed steps: the scaled time accumulates and FixedUpdate runs once per whole fixed step, at most
//      MaxFixedStepsPerFrame times
//   4. Update
//   5. the frame routines and tasks whose wait is over
//   6. AfterUpdate hooks
//   7. LateUpdate
//   8. Late hooks
//   9. destruction of what Destroy was asked for since the last frame: OnDisable, then OnDestroy, children
//      first; then Refs to it read null
// Every pass walks a snapshot of who takes part: what is created during a pass joins the next one, and
// what is destroyed during it is skipped from then on. FixedUpdate, Update and LateUpdate go to started
// behaviours that are active and enabled and not being destroyed; pause and focus changes go to every
// behaviour that is active and enabled.
//
// Outside the frame loop the lifecycle runs at once: Awake and OnEnable when a component is added to an
// active object or its object becomes active; OnEnable and OnDisable when it is enabled or disabled, or
// an ancestor is activated or deactivated. A hook that throws is reported as an uncaught error (logged,
// and told to the listeners of uncaught_error.h) and the rest go on.
class World {
 public:
  // Becomes the current world of this thread until destroyed; the one before is current again after.
  World();
  // Destroys every scene object as at the end of a frame (their OnDisable and OnDestroy run), then every
  // routine and task, then its services, the newest first.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Throws std::logic_error when the thread has no world.
  static World& Current();
  static World* CurrentOrNull();

  // Active, with its Transform; under parent when given.
  SceneObject& CreateSceneObject(std::string name, SceneObject* parent = nullptr);
  // At the end of the frame: a scene object with everything below it, or one component. Destroying the
  // Transform throws std::invalid_argument; destroying something already being destroyed does nothing.
  void Destroy(Object& object);
  // The same, now.
  void DestroyImmediate(Object& object);

  // The first active scene object with this name, in creation order; "a/b" is a path below an object
  // named "a", "/a/b" one below the root "a".
  SceneObject* Find(std::string_view name) const;
  // Components of type T on scene objects active in the hierarchy, or on every scene object.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  std::vector<SceneObject*> RootObjects() const;

  // Destroys now every root object that is not marked DontDestroyOnLoad.
  void LoadScene();

  // Each tells the behaviours only when the state changes.
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }
  void SetFocus(bool focused);
  bool HasFocus() const { return focused_; }

  // One frame of dt unscaled seconds; throws std::invalid_argument for a negative or non-finite dt and
  // std::logic_error when called from inside a frame.
  void Step(float dt);
  FrameClock& Time() { return clock_; }
  const FrameClock& Time() const { return clock_; }

  // The world's service of type T: a subsystem's state in this world, made on first use as T(World&) (or
  // T() when T takes no world) and destroyed with the world after its scene objects and routines, in
  // reverse order of creation, so a service outlives those it made on its way. Services that take part
  // in the frames derive from engine::WorldService. Throws std::logic_error when T is asked for while
  // it is being made, and when it does not exist once the world has begun destroying its services.
  template <class T>
  T& Service();
  // The service when it exists; null otherwise.
  template <class T>
  T* FindService() const;

  // Frame hooks and probes of code that is no service; a service adds its own through WorldService.
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);
  // HasPendingWork is true while any routine or task is waiting, or any probe answers true.
  int AddPendingWorkProbe(std::function<bool()> probe);
  void RemovePendingWorkProbe(int id);
  bool HasPendingWork() const;

  // Starts a task that belongs to no behaviour: it runs at once up to its first suspension and lives until
  // it ends or the world goes. An exception escaping it is logged as an error.
  RoutineId Spawn(Task<void> task);
  // Any routine or task; false when it is not alive.
  bool StopRoutine(RoutineId id);
  bool IsRoutineAlive(RoutineId id) const;

 private:
  friend class SceneObject;
  friend class Transform;
  friend class Behaviour;
  class Scope;
  struct Hook;
  struct Probe;
  struct ServiceSlot {
    const void* key;
    std::shared_ptr<void> owner;
    void* service;
  };

  // Entry points of scene objects, transforms and behaviours.
  void OnComponentAdded(Component& component);
  void OnEnabledChanged(Behaviour& behaviour);
  void OnActiveChanged(SceneObject& object);
  void OnParentChanged(SceneObject& object, bool wasActive);
  RoutineId StartRoutine(Task<void> routine, Behaviour& owner);
  bool StopRoutineOf(RoutineId id, const Behaviour& owner);
  void StopRoutinesOf(const Behaviour& owner);

  void SetDying(SceneObject& top, bool dyingAbove);
  void SyncSubtree(SceneObject& root);
  void Sync(Behaviour& behaviour);
  template <class F>
  void Call(Behaviour& behaviour, const char* hook, F&& call);
  template <class F>
  void Walk(const char* hook, F&& call);
  // FixedUpdate, Update or LateUpdate of the behaviours that may have it.
  template <class F>
  void WalkFrameHook(int hook, const char* name, F&& call);
  void RunStarts();
  void RunFixedSteps();
  void RunHooks(FramePhase phase);
  void DestroyPending();
  void DestroySubtreeNow(SceneObject& root);
  void DestroyComponentNow(Component& component);
  void StopRoutinesStartedByHooks(Component& component);
  static void MarkGone(Object& object);
  void CheckOwnership(const Object& object, const char* operation) const;
  void Release();
  void* FindServiceByKey(const void* key) const;
  void* MakeService(const void* key, const std::type_info& type, std::shared_ptr<void> (*make)(World&));
  void EndServices();

  FrameClock clock_;
  detail::RoutineScheduler routines_{clock_};
  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; empty slots until Release
  std::vector<Behaviour*> behaviours_;                 // registration order
  // For each frame hook (FixedUpdate, Update, LateUpdate), the behaviours not yet found without it, in
  // registration order, and the snapshot a walk over one of them goes through (such walks never nest).
  std::vector<Behaviour*> frame_hook_behaviours_[3];
  std::vector<Behaviour*> frame_hook_snapshot_;
  std::vector<Behaviour*> start_queue_;
  std::vector<Object*> pending_destroy_;
  std::vector<std::unique_ptr<Object>> graveyard_;  // destroyed, freed once no hook is running
  std::vector<std::shared_ptr<Hook>> hooks_;
  std::vector<std::shared_ptr<Hook>> hook_snapshot_;  // reused by RunHooks
  std::vector<std::shared_ptr<Probe>> probes_;
  std::vector<ServiceSlot> services_;  // creation order
  std::vector<const void*> making_;    // services whose constructor is running
  bool ending_services_ = false;
  World* previous_;  // current before this one
  int next_hook_id_ = 1;
  int depth_ = 0;  // nesting of calls that may run hooks
  bool dirty_ = false;
  bool stepping_ = false;
  bool paused_ = false;
  bool focused_ = true;
};

namespace detail {
// One address per service type: the key it is found by. Not const, so that no linker folds the keys of
// two types into one.
template <class T>
inline char kServiceKey = 0;
}  // namespace detail

template <class T>
T* World::FindService() const {
  return static_cast<T*>(FindServiceByKey(&detail::kServiceKey<T>));
}

template <class T>
T& World::Service() {
  static_assert(std::is_constructible_v<T, World&> || std::is_default_constructible_v<T>,
                "a world service is made as T(World&) or T()");
  if (void* found = FindServiceByKey(&detail::kServiceKey<T>)) return *static_cast<T*>(found);
  auto make = [](World& world) -> std::shared_ptr<void> {
    if constexpr (std::is_constructible_v<T, World&>) {
      return std::make_shared<T>(world);
    } else {
      return std::make_shared<T>();
    }
  };
  return *static_cast<T*>(MakeService(&detail::kServiceKey<T>, typeid(T), make));
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> found;
  for (const auto& object : objects_) {
    if (!object || !object->IsAlive() || (!includeInactive && !object->ActiveInHierarchy())) continue;
    for (const auto& component : object->components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
  }
  return found;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& object : objects_) {
    if (!object || !object->IsAlive() || (!includeInactive && !object->ActiveInHierarchy())) continue;
    if (T* found = object->template GetComponent<T>()) return found;
  }
  return nullptr;
}

}  // namespace engine
