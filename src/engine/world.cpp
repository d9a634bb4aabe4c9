/*
 * Runs a world of scene objects: makes and destroys them, calls their behaviours' hooks and drives
 * one frame for each Step. Changes of active or enabled state end in Sync, which compares what a
 * behaviour has been told with what now holds and calls the hooks that are due. Destruction marks
 * objects, runs their hooks, then moves them to a graveyard that Release empties when the
 * outermost Scope ends. Since hooks can change the world while it is being walked, the walks go
 * over copies and check each entry again before using it.
 */
#include "engine/world.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/type_name.h"
#include "engine/uncaught_error.h"

namespace engine {

namespace {

// The newest world of this thread; each world keeps the one that was current before it.
thread_local World* current = nullptr;

// Destruction hooks may ask for more destruction; they get this many rounds per frame.
constexpr int kMaxDestroyRounds = 16;
// In seconds. Adding up frame times can leave the backlog a hair short of a full step; with this
// slack the step still runs in this frame instead of the next.
constexpr double kFixedStepTolerance = 1e-6;

// The frame hooks' lists, and the mark a behaviour gets when it turns out not to have the hook.
constexpr int kFixedUpdateHook = 0;
constexpr int kUpdateHook = 1;
constexpr int kLateUpdateHook = 2;

// The objects of a subtree with every object after all of its descendants, children in order.
// Iterative: a chain of objects may be deeper than the stack.
void AppendPostOrder(SceneObject& root, std::vector<SceneObject*>& out) {
  struct Visit {
    SceneObject* object;
    int next;  // the next child to go down into
  };
  // A root with children A and B, where A has a child C, comes out as C, A, B, root.
  std::vector<Visit> path{{&root, 0}};
  while (!path.empty()) {
    Visit& at = path.back();
    Transform& transform = at.object->GetTransform();
    if (at.next < transform.ChildCount()) {
      // `next` is moved on before the push, because push_back may move the storage and leave `at`
      // dangling.
      SceneObject* child = &transform.GetChild(at.next++).GetSceneObject();
      path.push_back({child, 0});
    } else {
      out.push_back(at.object);
      path.pop_back();
    }
  }
}

}  // namespace

// Around every call that may run hooks. Destroyed objects keep their memory until the outermost one
// returns, so that no walk or hook further up the stack is left with a dangling pointer.
class World::Scope {
 public:
  explicit Scope(World& world) : world_(world) { ++world_.depth_; }
  ~Scope() {
    if (--world_.depth_ == 0) world_.Release();
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  World& world_;
};

// Held by shared_ptr, so that a hook removing itself isn't freed while it runs. The mark tells a
// running snapshot to pass over a hook already taken off the list.
struct World::Hook {
  int id;
  FramePhase phase;
  std::function<void()> run;
  bool removed = false;
};

struct World::Probe {
  int id;
  std::function<bool()> ask;
  bool removed = false;
};

World::World() : previous_(current) {
  current = this;
}

World::~World() {
  {
    // Held over the objects, routines and services together, so what is destroyed here keeps its
    // memory until all three are done.
    Scope scope(*this);
    for (int round = 0; round < kMaxDestroyRounds; ++round) {
      // Asked again each round, since destruction hooks may create new roots. Slots emptied by
      // DestroySubtreeNow are still in the list and are skipped there.
      std::vector<SceneObject*> roots = RootObjects();
      if (roots.empty()) break;
      for (SceneObject* root : roots) {
        if (root->IsAlive()) DestroySubtreeNow(*root);
      }
    }
    // Stopped before the services end, so that whatever runs as a routine stops can still ask for
    // one.
    routines_.StopAll();
    EndServices();
    routines_.StopAll();  // what the services' destructors may have started
  }
  // Whatever the last destruction hooks created goes without hooks.
  for (auto& object : objects_) {
    if (!object) continue;
    for (auto& component : object->components_) MarkGone(*component);
    MarkGone(*object);
  }
  objects_.clear();
  graveyard_.clear();
  hooks_.clear();
  probes_.clear();
  // Worlds may end in any order: the one that came after this one now comes after the one before it.
  if (current == this) {
    current = previous_;
  } else {
    // With worlds A, B and C made in that order, ending B makes A the one before C, and C stays
    // current.
    for (World* later = current; later != nullptr; later = later->previous_) {
      if (later->previous_ == this) {
        later->previous_ = previous_;
        break;
      }
    }
  }
}

World& World::Current() {
  if (current == nullptr) throw std::logic_error("engine::World::Current: this thread has no world");
  return *current;
}

World* World::CurrentOrNull() {
  return current;
}

// ---------------------------------------------------------------------------------------------------------
// Services

void* World::FindServiceByKey(const void* key) const {
  for (const ServiceSlot& slot : services_) {
    if (slot.key == key) return slot.service;
  }
  return nullptr;
}

void* World::MakeService(const void* key, const std::type_info& type, std::shared_ptr<void> (*make)(World&)) {
  if (ending_services_) {
    throw std::logic_error(
        fmt::format("engine::World::Service: {} was asked for while the world is destroying its services",
                    TypeName(type)));
  }
  // Catches services that need each other: A's constructor asks for B and B's asks for A, so A is
  // found in making_ and this throws instead of recursing without end.
  if (std::find(making_.begin(), making_.end(), key) != making_.end()) {
    throw std::logic_error(
        fmt::format("engine::World::Service: {} was asked for while it is being made", TypeName(type)));
  }
  making_.push_back(key);
  // Takes the key off even when `make` throws, so a failed service can be asked for again. Calls
  // nest, so the last key is this call's own.
  struct Made {
    std::vector<const void*>& making;
    ~Made() { making.pop_back(); }
  } made{making_};
  // Made before it is listed: what its constructor asks for is listed first and so outlives it.
  std::shared_ptr<void> owner = make(*this);
  // Read before the move below, which leaves `owner` empty.
  void* service = owner.get();
  services_.push_back({key, std::move(owner), service});
  return service;
}

// Newest first, each taken off the list before it is destroyed.
void World::EndServices() {
  // From here on MakeService throws, while FindServiceByKey still finds the services not yet taken
  // off. A destructor can thus reach an older service but not start a new one.
  ending_services_ = true;
  while (!services_.empty()) {
    std::shared_ptr<void> owner = std::move(services_.back().owner);
    services_.pop_back();
    owner.reset();
  }
}

// ---------------------------------------------------------------------------------------------------------
// Scene objects and components

SceneObject& World::CreateSceneObject(std::string name, SceneObject* parent) {
  if (parent) CheckOwnership(*parent, "World::CreateSceneObject");
  std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
  SceneObject& created = *object;
  auto transform = std::make_unique<Transform>();
  transform->scene_object_ = &created;
  created.transform_ = transform.get();
  created.components_.reserve(2);  // most objects get a component besides their transform
  created.components_.push_back(std::move(transform));
  // The slot the object is about to take. DestroySubtreeNow uses it to move the owner out without
  // a search, so it must match the object's place in objects_; Release renumbers after closing
  // gaps.
  created.world_index_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent) {
    created.transform_->parent_ = parent->transform_;
    parent->transform_->children_.push_back(created.transform_);
    created.active_in_hierarchy_ = parent->active_in_hierarchy_;
    // Born into a dying subtree: it dies with it and is never awoken.
    if (parent->IsDestroying()) created.MarkDestroying();
  }
  return created;
}

void World::OnComponentAdded(Component& component) {
  if (component.GetSceneObject().IsDestroying()) component.MarkDestroying();
  if (auto* behaviour = component.AsBehaviour()) {
    behaviours_.push_back(behaviour);
    // Entered in all three lists at first. WalkFrameHook takes it off a list once a call has shown
    // that it lacks that hook.
    for (auto& list : frame_hook_behaviours_) list.push_back(behaviour);
    Scope scope(*this);
    Sync(*behaviour);
  }
}

void World::OnEnabledChanged(Behaviour& behaviour) {
  Scope scope(*this);
  Sync(behaviour);
}

void World::OnActiveChanged(SceneObject& object) {
  Scope scope(*this);
  SyncSubtree(object);
}

void World::OnParentChanged(SceneObject& object, bool wasActive) {
  // Comes first: the comparison with `wasActive` and the sync below both read the refreshed state.
  object.RefreshActiveInHierarchy();
  Transform* parent = object.transform_->parent_;
  bool parent_dying = parent && parent->GetSceneObject().IsDestroying();
  // Doomed objects are left out, as DestroySubtreeNow already has them and their marks must stay.
  // Otherwise marks need work when the new parent is dying or the object still bears a mark from
  // its old place.
  if (!object.doomed_ && (parent_dying || object.IsDestroying())) SetDying(object, parent_dying);
  if (object.ActiveInHierarchy() == wasActive) return;
  Scope scope(*this);
  SyncSubtree(object);
}

// Moved into a subtree that is to be destroyed, an object goes with it; moved out of one, it stays, unless
// it was asked to go itself.
void World::SetDying(SceneObject& top, bool dyingAbove) {
  auto pending = [this](const Object& o) {
    return std::find(pending_destroy_.begin(), pending_destroy_.end(), &o) != pending_destroy_.end();
  };
  std::vector<std::pair<SceneObject*, bool>> below{{&top, dyingAbove}};
  while (!below.empty()) {
    auto [object, above] = below.back();
    below.pop_back();
    // When A leaves a dying parent, A is cleared, but a child B that is itself in pending_destroy_
    // stays marked, and so does what lies below B.
    bool dying = above || pending(*object);
    dying ? object->MarkDestroying() : object->ClearDestroying();
    for (const auto& component : object->components_) {
      dying || pending(*component) ? component->MarkDestroying() : component->ClearDestroying();
    }
    for (Transform* child : object->transform_->children_)
      below.emplace_back(&child->GetSceneObject(), dying);
  }
}

void World::SyncSubtree(SceneObject& root) {
  // Gathered before the first hook runs, because hooks may add components or move objects and so
  // upset the loops above. The caller's Scope keeps the memory of those destroyed meanwhile, so
  // IsAlive can still be asked.
  std::vector<Behaviour*> affected;
  for (SceneObject* object : root.Subtree(true)) {
    for (const auto& component : object->components_) {
      if (auto* behaviour = component->AsBehaviour()) affected.push_back(behaviour);
    }
  }
  for (Behaviour* behaviour : affected) {
    if (behaviour->IsAlive()) Sync(*behaviour);
  }
}

// Brings one behaviour's hooks in line with its state. Every hook may change that state again, through
// nested calls that sync on their own; each step therefore re-reads it, and a second sync does nothing.
void World::Sync(Behaviour& behaviour) {
  SceneObject& object = behaviour.GetSceneObject();
  // Depends on the object being active, not on the behaviour being enabled: disabling a behaviour
  // leaves its routines running.
  if (behaviour.routine_count_ > 0 && !object.ActiveInHierarchy()) routines_.StopOwnedBy(behaviour);
  if (!behaviour.awoken_ && !behaviour.IsDestroying() && object.ActiveInHierarchy()) {
    // Set before the call, so that a nested sync from inside Awake doesn't call it again. A
    // disabled behaviour is awoken too, as long as its object is active.
    behaviour.awoken_ = true;
    Call(behaviour, "Awake", [&] { behaviour.Awake(); });
    if (!behaviour.IsAlive()) return;
  }
  // Worked out after Awake, which may have disabled the behaviour or switched its object off.
  bool wanted =
      behaviour.awoken_ && behaviour.enabled_ && !behaviour.destroy_notified_ && object.ActiveInHierarchy();
  if (wanted && !behaviour.enable_notified_ && !behaviour.IsDestroying()) {
    behaviour.enable_notified_ = true;
    Call(behaviour, "OnEnable", [&] { behaviour.OnEnable(); });
    // OnEnable may have disabled the behaviour again, and the nested sync then cleared
    // enable_notified_. The queued mark keeps one that goes on and off within a frame from being
    // listed twice.
    if (behaviour.IsAlive() && behaviour.enable_notified_ && !behaviour.started_ &&
        !behaviour.start_queued_) {
      behaviour.start_queued_ = true;
      start_queue_.push_back(&behaviour);
    }
  } else if (!wanted && behaviour.enable_notified_) {
    behaviour.enable_notified_ = false;
    Call(behaviour, "OnDisable", [&] { behaviour.OnDisable(); });
  }
}

void World::Destroy(Object& object) {
  // Refused because the walks here use an object's transform_ without a null check, so it must
  // last as long as the object.
  if (auto* component = dynamic_cast<Component*>(&object); component && dynamic_cast<Transform*>(component)) {
    throw std::invalid_argument(fmt::format(
        "World::Destroy: the Transform of '{}' can't be destroyed; destroy its scene object", object.Name()));
  }
  CheckOwnership(object, "World::Destroy");
  // Marked means asked for before, or lying under an object that was.
  if (object.IsDestroying()) return;
  if (auto* scene_object = dynamic_cast<SceneObject*>(&object)) {
    // From now on the subtree gets no frames; what is added to it is born dying.
    for (SceneObject* below : scene_object->Subtree(true)) {
      below->MarkDestroying();
      for (const auto& component : below->components_) component->MarkDestroying();
    }
  } else {
    object.MarkDestroying();
  }
  // Only the top is listed. Its subtree is gathered anew when its turn comes, so objects moved in
  // or out until then are counted right.
  pending_destroy_.push_back(&object);
}

void World::DestroyImmediate(Object& object) {
  CheckOwnership(object, "World::DestroyImmediate");
  if (auto* scene_object = dynamic_cast<SceneObject*>(&object)) {
    DestroySubtreeNow(*scene_object);
  } else {
    // CheckOwnership has thrown for whatever is neither a scene object nor a component, so the
    // cast holds.
    DestroyComponentNow(static_cast<Component&>(object));
  }
}

void World::DestroyPending() {
  for (int round = 0; round < kMaxDestroyRounds && !pending_destroy_.empty(); ++round) {
    std::vector<Object*> batch;
    // Hooks run for this batch may call Destroy; those requests land in the emptied list and get
    // the next round of the same frame. What is left after the last round waits for the next
    // frame.
    batch.swap(pending_destroy_);
    for (Object* object : batch) {
      // An earlier entry may have taken this one along. The pointer can still be read because Step
      // holds a Scope around the call.
      if (!object->IsAlive()) continue;
      if (auto* scene_object = dynamic_cast<SceneObject*>(object)) {
        DestroySubtreeNow(*scene_object);
      } else {
        DestroyComponentNow(static_cast<Component&>(*object));
      }
    }
  }
}

// OnDisable for the whole subtree, then OnDestroy for it, children before parents; then it is gone.
// Objects the hooks put below the dying ones get their hooks in a further round.
void World::DestroySubtreeNow(SceneObject& root) {
  Scope scope(*this);
  // `doomed` holds the objects whose hooks have had their turn, `fresh` those still waiting for
  // it.
  std::vector<SceneObject*> doomed;
  std::vector<SceneObject*> fresh;
  auto collect = [&](SceneObject& top) {
    std::vector<SceneObject*> below;
    AppendPostOrder(top, below);
    for (SceneObject* object : below) {
      // Lets the same tree be collected again for newcomers only. A nested call on objects already
      // doomed collects nothing and so leaves them to the outer one.
      if (object->doomed_) continue;
      object->doomed_ = true;
      object->MarkDestroying();
      for (const auto& component : object->components_) component->MarkDestroying();
      fresh.push_back(object);
    }
  };
  collect(root);
  for (int round = 0; !fresh.empty() && round < kMaxDestroyRounds; ++round) {
    std::vector<Behaviour*> behaviours;
    for (SceneObject* object : fresh) {
      for (const auto& component : object->components_) {
        if (auto* behaviour = component->AsBehaviour()) behaviours.push_back(behaviour);
      }
    }
    for (Behaviour* behaviour : behaviours) {
      if (!behaviour->IsAlive() || !behaviour->enable_notified_) continue;
      // Cleared before the call, so that a sync from inside OnDisable doesn't call it a second
      // time.
      behaviour->enable_notified_ = false;
      Call(*behaviour, "OnDisable", [&] { behaviour->OnDisable(); });
    }
    for (Behaviour* behaviour : behaviours) {
      if (!behaviour->IsAlive()) continue;
      if (behaviour->routine_count_ > 0) routines_.StopOwnedBy(*behaviour);
      // A behaviour that never had Awake gets no OnDestroy either.
      if (!behaviour->awoken_ || behaviour->destroy_notified_) continue;
      behaviour->destroy_notified_ = true;
      Call(*behaviour, "OnDestroy", [&] { behaviour->OnDestroy(); });
    }
    doomed.insert(doomed.end(), fresh.begin(), fresh.end());
    fresh.clear();
    for (SceneObject* object : doomed) {
      Transform* parent = object->transform_->parent_;
      // Searching from the topmost doomed objects covers all below them. A doomed object that a
      // hook moved out to a living parent counts as a top itself, so it isn't missed.
      bool top = parent == nullptr || !parent->GetSceneObject().doomed_;
      if (object->IsAlive() && top) collect(*object);
    }
  }
  // Past the last round, stragglers go without hooks.
  doomed.insert(doomed.end(), fresh.begin(), fresh.end());

  for (SceneObject* object : doomed) {
    if (!object->IsAlive()) continue;  // a nested destruction took it already
    Transform* parent = object->transform_->parent_;
    // Only links to surviving parents are cut; those within the dying subtree go with it.
    if (parent && !parent->GetSceneObject().doomed_) {
      std::erase(parent->children_, object->transform_);
      object->transform_->parent_ = nullptr;
      object->transform_->Changed();
      object->RefreshActiveInHierarchy();
    }
  }
  for (SceneObject* object : doomed) {
    if (!object->IsAlive()) continue;
    for (const auto& component : object->components_) StopRoutinesStartedByHooks(*component);
    for (const auto& component : object->components_) MarkGone(*component);
    MarkGone(*object);
    // Leaves a null in objects_ instead of closing the gap, so the world_index_ of the others
    // stays right until Release renumbers them. Loops over objects_ must therefore expect nulls.
    graveyard_.push_back(std::move(objects_[object->world_index_]));
  }
  dirty_ = true;
}

void World::DestroyComponentNow(Component& component) {
  if (dynamic_cast<Transform*>(&component)) {
    throw std::invalid_argument(fmt::format(
        "World::DestroyImmediate: the Transform of '{}' can't be destroyed; destroy its scene object",
        component.GetSceneObject().Name()));
  }
  Scope scope(*this);
  component.MarkDestroying();
  if (auto* behaviour = component.AsBehaviour()) {
    if (behaviour->enable_notified_) {
      behaviour->enable_notified_ = false;
      Call(*behaviour, "OnDisable", [&] { behaviour->OnDisable(); });
      // OnDisable may have destroyed this component or its whole object; the nested call has then
      // done the rest.
      if (!behaviour->IsAlive()) return;
    }
    if (behaviour->routine_count_ > 0) routines_.StopOwnedBy(*behaviour);
    if (behaviour->awoken_ && !behaviour->destroy_notified_) {
      behaviour->destroy_notified_ = true;
      Call(*behaviour, "OnDestroy", [&] { behaviour->OnDestroy(); });
      if (!behaviour->IsAlive()) return;  // its scene object went meanwhile
    }
    StopRoutinesStartedByHooks(*behaviour);
  }
  auto& components = component.GetSceneObject().components_;
  // Looked up only after the hooks, which may have added or removed components and so made an
  // earlier iterator stale.
  auto it = std::find_if(components.begin(), components.end(),
                         [&](const auto& owned) { return owned.get() == &component; });
  // Moved out before the slot is erased, so `component` still refers to a living object when it is
  // marked below.
  graveyard_.push_back(std::move(*it));
  components.erase(it);
  MarkGone(component);
  dirty_ = true;
}

// OnDisable and OnDestroy may start routines on the dying behaviour; they must not outlive it.
void World::StopRoutinesStartedByHooks(Component& component) {
  auto* behaviour = component.AsBehaviour();
  if (behaviour && behaviour->routine_count_ > 0) routines_.StopOwnedBy(*behaviour);
}

void World::MarkGone(Object& object) {
  object.MarkGone();
}

void World::CheckOwnership(const Object& object, const char* operation) const {
  // Stays null for a component that has no scene object yet, which is then refused as belonging to
  // another world.
  const World* owner = nullptr;
  if (auto* scene_object = dynamic_cast<const SceneObject*>(&object)) {
    owner = scene_object->world_;
  } else if (auto* component = dynamic_cast<const Component*>(&object)) {
    owner = component->scene_object_ ? component->scene_object_->world_ : nullptr;
  } else {
    throw std::invalid_argument(
        fmt::format("{}: '{}' is neither a scene object nor a component", operation, object.Name()));
  }
  if (owner != this) {
    throw std::invalid_argument(fmt::format("{}: '{}' belongs to another world", operation, object.Name()));
  }
  // Relies on the object's memory still being there, which holds until the outermost Scope has
  // ended.
  if (!object.IsAlive()) {
    throw std::logic_error(fmt::format("{}: '{}' is already destroyed", operation, object.Name()));
  }
}

// Drops what destroyed objects left in the lists, then frees them. Their destructors may destroy more.
void World::Release() {
  while (dirty_) {
    dirty_ = false;
    // Keeps a destructor that destroys more from entering Release again: its Scope goes from 1 to
    // 2 and back, never to 0. It sets dirty_ instead, and the loop takes another turn.
    ++depth_;
    // The lists are swept before anything is freed, since the tests read the dead objects.
    std::erase_if(behaviours_, [](const Behaviour* b) { return !b->IsAlive(); });
    for (auto& list : frame_hook_behaviours_)
      std::erase_if(list, [](const Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(start_queue_, [](const Behaviour* b) { return !b->IsAlive(); });
    std::erase_if(pending_destroy_, [](const Object* o) { return !o->IsAlive(); });
    std::erase_if(objects_, [](const auto& object) { return object == nullptr; });
    // With the middle one of three slots gone, the object at index 2 now has index 1.
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->world_index_ = i;
    routines_.Compact();
    std::vector<std::unique_ptr<Object>> dead;
    // Swapped out first, so that destructors can add to graveyard_ while this batch is being
    // freed.
    dead.swap(graveyard_);
    dead.clear();
    --depth_;
  }
}

// "/Menu/Play" looks for a root named Menu and then for Play below it; "Menu/Play" starts from a
// Menu at whatever depth. A plain name is compared as a whole.
SceneObject* World::Find(std::string_view name) const {
  std::string_view first = name;
  std::string_view rest;
  bool rooted = false;
  if (std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    rooted = slash == 0;
    if (rooted) name.remove_prefix(1);
    slash = name.find('/');
    first = name.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
  }
  for (const auto& object : objects_) {
    if (!object || object->Name() != first) continue;
    if (rooted && object->transform_->parent_) continue;
    SceneObject* target = object.get();
    if (!rest.empty()) {
      Transform* below = object->transform_->Find(rest);
      // Another object of the same name may have the rest of the path, so the search goes on.
      if (!below) continue;
      target = &below->GetSceneObject();
    }
    // Inactive matches are passed over, and a later active one can still be found.
    if (target->ActiveInHierarchy()) return target;
  }
  return nullptr;
}

std::vector<SceneObject*> World::RootObjects() const {
  std::vector<SceneObject*> roots;
  for (const auto& object : objects_) {
    if (object && !object->transform_->parent_) roots.push_back(object.get());
  }
  return roots;
}

void World::LoadScene() {
  Scope scope(*this);
  for (SceneObject* root : RootObjects()) {
    // Checked again for each root, because hooks of those destroyed before may have destroyed it,
    // moved it under another object or set it to be kept.
    if (root->IsAlive() && !root->dont_destroy_on_load_ && !root->transform_->parent_)
      DestroySubtreeNow(*root);
  }
}

// ---------------------------------------------------------------------------------------------------------
// The frame

template <class F>
void World::Call(Behaviour& behaviour, const char* hook, F&& call) {
  // A hook's exception is reported here, so the remaining hooks still get their turn. Naming the
  // behaviour afterwards needs its memory, which the caller's Scope keeps even if the hook
  // destroyed it.
  try {
    call();
  } catch (...) {
    ReportUncaughtError(fmt::format("[engine] {} of {} on '{}'", hook, TypeName(typeid(behaviour)),
                                    behaviour.GetSceneObject().Name()),
                        std::current_exception());
  }
}

// For hooks outside the frame's order. It also reaches behaviours that are enabled but haven't had
// Start, which WalkFrameHook leaves out.
template <class F>
void World::Walk(const char* hook, F&& call) {
  std::vector<Behaviour*> snapshot = behaviours_;
  for (Behaviour* behaviour : snapshot) {
    if (!behaviour->IsAlive() || !behaviour->enable_notified_ || behaviour->IsDestroying()) continue;
    Call(*behaviour, hook, [&] { call(*behaviour); });
  }
}

// A behaviour reaches the base version of a hook only when its class has none of its own; it is then
// left out of that hook's list from this frame on. Destroyed behaviours are not freed while a frame
// runs, so reading the mark after the call is safe.
template <class F>
void World::WalkFrameHook(int hook, const char* name, F&& call) {
  // Indexed by the hook constants, so the order must stay fixed update, update, late update.
  static constexpr unsigned char kLacks[] = {Behaviour::kLacksFixedUpdate, Behaviour::kLacksUpdate,
                                             Behaviour::kLacksLateUpdate};
  const unsigned char lacks = kLacks[hook];
  std::vector<Behaviour*>& list = frame_hook_behaviours_[hook];
  std::vector<Behaviour*>& snapshot = frame_hook_snapshot_;
  // One buffer serves all three hooks, which works because these walks never nest. Behaviours
  // added during the walk are first met in the next one.
  snapshot.assign(list.begin(), list.end());
  struct ClearAfterwards {
    std::vector<Behaviour*>& list;
    ~ClearAfterwards() { list.clear(); }
  } clear{snapshot};
  bool found = false;
  for (Behaviour* behaviour : snapshot) {
    if (!behaviour->IsAlive() || !behaviour->enable_notified_ || behaviour->IsDestroying() ||
        !behaviour->started_) {
      continue;
    }
    Call(*behaviour, name, [&] { call(*behaviour); });
    // The list is swept only if a behaviour just called bears the mark, which spares most frames a
    // second pass.
    found = found || (behaviour->lacking_ & lacks) != 0;
  }
  if (found) std::erase_if(list, [lacks](const Behaviour* b) { return (b->lacking_ & lacks) != 0; });
}

void World::Step(float dt) {
  if (stepping_) throw std::logic_error("World::Step: called from inside a frame");
  if (!std::isfinite(dt) || dt < 0) {
    throw std::invalid_argument(
        fmt::format("World::Step: frame time {} is not a finite, non-negative number of seconds", dt));
  }
  Scope scope(*this);
  stepping_ = true;
  // Clears the flag even when something throws, as otherwise each later Step would be refused.
  // Declared after the Scope, it is destroyed first, so stepping_ is false again by the time
  // Release frees objects.
  struct EndOfStep {
    bool& stepping;
    ~EndOfStep() { stepping = false; }
  } end_of_step{stepping_};

  clock_.Advance(dt);
  RunHooks(FramePhase::FrameStart);
  // Comes before the fixed steps and Update, which skip behaviours without Start. One enabled
  // later in the frame gets its first Update in the next.
  RunStarts();
  RunFixedSteps();
  WalkFrameHook(kUpdateHook, "Update", [](Behaviour& b) { b.Update(); });
  routines_.ResumeDue();
  RunHooks(FramePhase::AfterUpdate);
  WalkFrameHook(kLateUpdateHook, "LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
  RunHooks(FramePhase::Late);
  DestroyPending();
}

void World::RunStarts() {
  std::vector<Behaviour*> batch;
  // A behaviour enabled by one of these Start calls goes into the emptied queue and waits for the
  // next frame.
  batch.swap(start_queue_);
  for (Behaviour* behaviour : batch) {
    if (!behaviour->IsAlive()) continue;
    behaviour->start_queued_ = false;
    // One disabled meanwhile queues again when next enabled.
    if (behaviour->started_ || !behaviour->enable_notified_ || behaviour->IsDestroying()) continue;
    behaviour->started_ = true;
    Call(*behaviour, "Start", [&] { behaviour->Start(); });
  }
}

void World::RunFixedSteps() {
  clock_.fixed_backlog_ += clock_.delta_time_;
  // With a fixed step of 0.02 and a frame of 0.05, two steps run and 0.01 is carried over to the
  // next frame.
  for (int steps = 0; clock_.fixed_backlog_ + kFixedStepTolerance >= clock_.fixed_delta_time_; ++steps) {
    if (steps == clock_.max_fixed_steps_) {
      // At the cap, whole steps still owed are dropped and only the remainder is kept, so a slow
      // frame doesn't burden the next ones. With a cap of 5 and a step of 0.02, a frame of 0.25
      // leaves 0.15 after five steps, of which 0.01 stays.
      clock_.fixed_backlog_ = std::fmod(clock_.fixed_backlog_, static_cast<double>(clock_.fixed_delta_time_));
      break;
    }
    clock_.fixed_backlog_ -= clock_.fixed_delta_time_;
    clock_.in_fixed_step_ = true;
    WalkFrameHook(kFixedUpdateHook, "FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
    clock_.in_fixed_step_ = false;
  }
}

void World::RunHooks(FramePhase phase) {
  // A snapshot, so hooks added or removed by a hook take effect next time; the list is reused frame after
  // frame (phases never nest: Step refuses to run inside a frame).
  std::vector<std::shared_ptr<Hook>>& snapshot = hook_snapshot_;
  snapshot.clear();
  for (const auto& hook : hooks_) {
    if (hook->phase == phase) snapshot.push_back(hook);
  }
  // Emptied at the end, so the reused list doesn't keep removed hooks and what they captured until
  // the next phase.
  struct ClearAfterwards {
    std::vector<std::shared_ptr<Hook>>& list;
    ~ClearAfterwards() { list.clear(); }
  } clear{snapshot};
  for (const auto& hook : snapshot) {
    // A hook that an earlier one in this phase removed is skipped at once.
    if (hook->removed) continue;
    try {
      hook->run();
    } catch (...) {
      ReportUncaughtError(fmt::format("[engine] frame hook {}", hook->id), std::current_exception());
    }
  }
}

int World::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  if (!hook) throw std::invalid_argument("World::AddFrameHook: no function given");
  int id = next_hook_id_++;
  hooks_.push_back(std::make_shared<Hook>(Hook{id, phase, std::move(hook)}));
  return id;
}

void World::RemoveFrameHook(int id) {
  for (const auto& hook : hooks_) {
    // Marked as well as erased, since a running snapshot doesn't see the erasure.
    if (hook->id == id) hook->removed = true;
  }
  std::erase_if(hooks_, [](const auto& hook) { return hook->removed; });
}

int World::AddPendingWorkProbe(std::function<bool()> probe) {
  if (!probe) throw std::invalid_argument("World::AddPendingWorkProbe: no function given");
  // Hooks and probes draw on one counter, so an id belongs to one or the other, never both.
  int id = next_hook_id_++;
  probes_.push_back(std::make_shared<Probe>(Probe{id, std::move(probe)}));
  return id;
}

void World::RemovePendingWorkProbe(int id) {
  for (const auto& probe : probes_) {
    if (probe->id == id) probe->removed = true;
  }
  std::erase_if(probes_, [](const auto& probe) { return probe->removed; });
}

bool World::HasPendingWork() const {
  if (routines_.HasWaiting()) return true;
  std::vector<std::shared_ptr<Probe>> snapshot = probes_;
  for (const auto& probe : snapshot) {
    if (probe->removed) continue;
    try {
      // The first yes settles it and later probes aren't asked. A probe that throws is reported
      // and counts as a no.
      if (probe->ask()) return true;
    } catch (...) {
      ReportUncaughtError(fmt::format("[engine] pending work probe {}", probe->id), std::current_exception());
    }
  }
  return false;
}

void World::SetPaused(bool paused) {
  if (paused_ == paused) return;
  // Set before the walk, so a hook that calls SetPaused with the same value returns at once.
  paused_ = paused;
  Scope scope(*this);
  Walk("OnApplicationPause", [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void World::SetFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  Scope scope(*this);
  Walk("OnApplicationFocus", [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

// ---------------------------------------------------------------------------------------------------------
// Routines and tasks

RoutineId World::StartRoutine(Task<void> routine, Behaviour& owner) {
  CheckOwnership(owner, "Behaviour::StartRoutine");
  // Sync stops an owner's routines when its object goes inactive, so one started on an inactive
  // object would have missed that moment. A disabled behaviour on an active object may still start
  // one.
  if (!owner.GetSceneObject().ActiveInHierarchy()) {
    throw std::logic_error(fmt::format("Behaviour::StartRoutine: '{}' is not active in the hierarchy",
                                       owner.GetSceneObject().Name()));
  }
  Scope scope(*this);
  return routines_.Start(std::move(routine), &owner);
}

bool World::StopRoutineOf(RoutineId id, const Behaviour& owner) {
  Scope scope(*this);
  return routines_.Stop(id, &owner);
}

void World::StopRoutinesOf(const Behaviour& owner) {
  Scope scope(*this);
  routines_.StopOwnedBy(owner);
}

// Without an owner, the task isn't tied to a behaviour's activity or destruction. It runs until it
// finishes, is stopped by its id, or the world ends.
RoutineId World::Spawn(Task<void> task) {
  Scope scope(*this);
  return routines_.Start(std::move(task), nullptr);
}

bool World::StopRoutine(RoutineId id) {
  Scope scope(*this);
  return routines_.Stop(id);
}

bool World::IsRoutineAlive(RoutineId id) const {
  return routines_.IsAlive(id);
}

}  // namespace engine
