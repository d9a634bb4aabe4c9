/*
 * Keeps a scene object's activation state, layer and components, and walks the tree below it. The
 * tree itself lives in the transforms, so parents and children are reached through transform_,
 * which must be set before any of these walks. Activation changes and new components are recorded
 * here first and only then reported to the world.
 */
#include "engine/scene_object.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/component.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : Object(std::move(name)), world_(&world) {}

// Defined here because destroying components_ needs the complete Component type, which the header
// only declares.
SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  // Under an inactive parent nothing below changes state.
  if (RefreshActiveInHierarchy()) world_->OnActiveChanged(*this);
}

bool SceneObject::RefreshActiveInHierarchy() {
  auto wanted = [](const SceneObject& object) {
    const SceneObject* parent = object.ParentObject();
    return object.active_self_ && (parent == nullptr || parent->active_in_hierarchy_);
  };
  if (wanted(*this) == active_in_hierarchy_) return false;
  // An object enters this list only when its stored flag is wrong, so flipping it corrects it. The
  // flip comes before the children are tested because their test reads it. If a parent goes
  // inactive, a child already switched off itself still matches, and its whole branch is skipped.
  std::vector<SceneObject*> changed{this};
  while (!changed.empty()) {
    SceneObject* object = changed.back();
    changed.pop_back();
    object->active_in_hierarchy_ = !object->active_in_hierarchy_;
    for (Transform* child : object->transform_->children_) {
      SceneObject& below = child->GetSceneObject();
      if (wanted(below) != below.active_in_hierarchy_) changed.push_back(&below);
    }
  }
  return true;
}

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    throw std::out_of_range(
        fmt::format("SceneObject::SetLayer: layer {} of '{}' is outside 0..31", layer, Name()));
  }
  layer_ = layer;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  if (!IsAlive()) throw std::logic_error(fmt::format("AddComponent: '{}' is already destroyed", Name()));
  // Taken before the move below, which leaves the pointer empty.
  Component& added = *component;
  added.scene_object_ = this;
  components_.push_back(std::move(component));
  world_->OnComponentAdded(added);
}

SceneObject* SceneObject::ParentObject() const {
  Transform* parent = transform_->Parent();
  return parent ? &parent->GetSceneObject() : nullptr;
}

std::vector<SceneObject*> SceneObject::Subtree(bool includeInactive) const {
  std::vector<SceneObject*> found;
  if (!includeInactive && !ActiveInHierarchy()) return found;
  std::vector<const SceneObject*> stack{this};
  while (!stack.empty()) {
    const SceneObject* object = stack.back();
    stack.pop_back();
    found.push_back(const_cast<SceneObject*>(object));
    // Reversed onto the stack so that children come out in order.
    const auto& children = object->transform_->children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      const SceneObject& child = (*it)->GetSceneObject();
      // Its own flag is enough here: the start is active in the hierarchy, and so is each object
      // whose children are reached.
      if (includeInactive || child.active_self_) stack.push_back(&child);
    }
  }
  return found;
}

}  // namespace engine
