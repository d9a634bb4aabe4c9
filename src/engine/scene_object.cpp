#include "engine/scene_object.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/component.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

SceneObject::SceneObject(World& world, std::string name) : Object(std::move(name)), world_(&world) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
  if (active_self_ == active) return;
  bool was_active = ActiveInHierarchy();
  active_self_ = active;
  // Under an inactive parent nothing below changes state.
  if (ActiveInHierarchy() != was_active) world_->OnActiveChanged(*this);
}

bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* object = this; object; object = object->ParentObject()) {
    if (!object->active_self_) return false;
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
      if (includeInactive || child.active_self_) stack.push_back(&child);
    }
  }
  return found;
}

}  // namespace engine
