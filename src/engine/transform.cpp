#include "engine/transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/world.h"

namespace engine {

namespace {

// A zero scale has no inverse; what it flattened stays flat instead of turning into infinities.
float DivideOrZero(float value, float divisor) {
  return divisor == 0 ? 0 : value / divisor;
}

Vector3 DivideOrZero(Vector3 value, Vector3 divisor) {
  return {DivideOrZero(value.x, divisor.x), DivideOrZero(value.y, divisor.y),
          DivideOrZero(value.z, divisor.z)};
}

}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  SceneObject& object = GetSceneObject();
  if (parent) {
    if (parent->IsChildOf(*this)) {
      throw std::invalid_argument(
          fmt::format("Transform::SetParent: '{}' can't become a child of '{}', which is itself or below it",
                      object.Name(), parent->GetSceneObject().Name()));
    }
    if (&parent->GetSceneObject().GetWorld() != &object.GetWorld() || !parent->IsAlive()) {
      throw std::invalid_argument(fmt::format(
          "Transform::SetParent: the new parent of '{}' is not a live object of its world", object.Name()));
    }
  }
  Vector3 position = Position();
  Quaternion rotation = Rotation();
  Vector3 scale = LossyScale();
  bool was_active = object.ActiveInHierarchy();

  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);

  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    local_scale_ = parent_ ? DivideOrZero(scale, parent_->LossyScale()) : scale;
  }
  object.GetWorld().OnParentChanged(object, was_active);
}

Transform& Transform::Root() {
  Transform* root = this;
  while (root->parent_) root = root->parent_;
  return *root;
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) {
    throw std::out_of_range(fmt::format("Transform::GetChild: index {} of '{}', which has {} children", index,
                                        GetSceneObject().Name(), ChildCount()));
  }
  return *children_[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (true) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    if (name.empty()) return nullptr;
    auto it = std::find_if(at->children_.begin(), at->children_.end(),
                           [name](const Transform* child) { return child->GetSceneObject().Name() == name; });
    if (it == at->children_.end()) return nullptr;
    if (slash == std::string_view::npos) return *it;
    at = *it;
    path.remove_prefix(slash + 1);
  }
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* at = this; at; at = at->parent_) {
    if (at == &ancestor) return true;
  }
  return false;
}

Vector3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(local_position_) : local_position_;
}

void Transform::SetPosition(Vector3 position) {
  local_position_ = parent_ ? parent_->InverseTransformPoint(position) : position;
}

Quaternion Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * local_rotation_ : local_rotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  local_rotation_ = (parent_ ? parent_->Rotation().Inverse() * rotation : rotation).Normalized();
}

Vector3 Transform::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), local_scale_) : local_scale_;
}

Vector3 Transform::TransformPoint(Vector3 point) const {
  Vector3 in_parent = local_position_ + local_rotation_ * Vector3::Scale(local_scale_, point);
  return parent_ ? parent_->TransformPoint(in_parent) : in_parent;
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  Vector3 in_parent = parent_ ? parent_->InverseTransformPoint(point) : point;
  return DivideOrZero(local_rotation_.Inverse() * (in_parent - local_position_), local_scale_);
}

}  // namespace engine
