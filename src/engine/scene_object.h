// A scene object: a node of the world's tree that owns its components, its Transform first.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
class Transform;
class World;

class SceneObject : public Object {
 public:
  ~SceneObject() override;

  World& GetWorld() const { return *world_; }
  Transform& GetTransform() const { return *transform_; }

  // Activating or deactivating runs the lifecycle hooks of every component below that changes state.
  void SetActive(bool active);
  bool ActiveSelf() const { return active_self_; }
  // Active itself and every ancestor too; kept up to date as objects are activated and moved, so that
  // asking costs nothing however deep the object sits.
  bool ActiveInHierarchy() const { return active_in_hierarchy_; }

  // 0 to 31; throws std::out_of_range otherwise.
  int Layer() const { return layer_; }
  void SetLayer(int layer);

  // World::LoadScene keeps marked root objects with everything below them; the mark on an object that is
  // not a root takes effect only while it is one.
  void DontDestroyOnLoad() { dont_destroy_on_load_ = true; }
  bool IsDontDestroyOnLoad() const { return dont_destroy_on_load_; }

  // Constructs T(args...) on this object. It is awoken and enabled at once when the object is active;
  // Start follows on the next frame.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every scene object already has its Transform");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& added = *component;
    Attach(std::move(component));
    return added;
  }

  // The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& component : components_) {
      if (auto* found = dynamic_cast<T*>(component.get())) return found;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    return found;
  }
  // This object first, then its descendants depth first; inactive objects only when asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    for (SceneObject* object : Subtree(includeInactive)) {
      if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> found;
    for (SceneObject* object : Subtree(includeInactive)) {
      for (const auto& component : object->components_) {
        if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
      }
    }
    return found;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* object = this; object; object = object->ParentObject()) {
      if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
  }

 private:
  friend class World;
  friend class Transform;

  SceneObject(World& world, std::string name);
  void Attach(std::unique_ptr<Component> component);
  SceneObject* ParentObject() const;
  std::vector<SceneObject*> Subtree(bool includeInactive) const;
  // Recomputes ActiveInHierarchy here and below after this object's activation or parent changed, as
  // far down as it changes; true when it changed here.
  bool RefreshActiveInHierarchy();

  World* world_;
  Transform* transform_ = nullptr;  // components_[0]
  std::vector<std::unique_ptr<Component>> components_;
  std::size_t world_index_ = 0;  // this object's slot in the world's list
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool dont_destroy_on_load_ = false;
  bool doomed_ = false;  // its destruction hooks have run
  int layer_ = 0;
};

}  // namespace engine
