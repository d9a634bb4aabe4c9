/*
 * Maintains the tree of transforms and computes world values from local ones on demand. The local
 * setters store a value and call Changed, which marks the cached world values of the subtree out
 * of date. Reads of world values go through InWorld, which recomputes the stale part of the chain.
 * The world setters convert into the parent's space and then use the local setters. Both walks
 * stop early because nothing below an out-of-date transform is ever current, so a new way to
 * change a local value or a parent must call Changed too.
 */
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
  // Setting the same parent again changes nothing, not even the order among the siblings.
  if (parent == parent_) return;
  SceneObject& object = GetSceneObject();
  if (parent) {
    // Without children nothing can be below this one: the walk up from the parent is saved when leaves
    // are added, which is how long chains are built.
    if (parent == this || (!children_.empty() && parent->IsChildOf(*this))) {
      throw std::invalid_argument(
          fmt::format("Transform::SetParent: '{}' can't become a child of '{}', which is itself or below it",
                      object.Name(), parent->GetSceneObject().Name()));
    }
    // Both checks come before the first change, so a throw leaves the tree untouched.
    if (&parent->GetSceneObject().GetWorld() != &object.GetWorld() || !parent->IsAlive()) {
      throw std::invalid_argument(fmt::format(
          "Transform::SetParent: the new parent of '{}' is not a live object of its world", object.Name()));
    }
  }
  // Read before the links change; afterwards InWorld would work them out under the new parent.
  Vector3 position = Position();
  Quaternion rotation = Rotation();
  Vector3 scale = LossyScale();
  bool was_active = object.ActiveInHierarchy();

  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  // Without this the values cached under the old parent would still be returned.
  Changed();

  if (worldPositionStays) {
    SetPosition(position);
    SetRotation(rotation);
    // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3.
    SetLocalScale(parent_ ? DivideOrZero(scale, parent_->LossyScale()) : scale);
  }
  // Told last, when links and local values are final, with the activity the object had under its
  // old parent.
  object.GetWorld().OnParentChanged(object, was_active);
}

void Transform::SetLocalPosition(Vector3 position) {
  local_position_ = position;
  Changed();
}

void Transform::SetLocalRotation(Quaternion rotation) {
  local_rotation_ = rotation.Normalized();
  Changed();
}

void Transform::SetLocalScale(Vector3 scale) {
  local_scale_ = scale;
  Changed();
}

void Transform::Changed() {
  if (!world_current_) return;  // and so is nothing below it
  // An explicit stack, so a deep tree costs heap and not call stack. Children already out of date
  // are skipped with everything below them.
  std::vector<Transform*> below{this};
  while (!below.empty()) {
    Transform* at = below.back();
    below.pop_back();
    at->world_current_ = false;
    for (Transform* child : at->children_) {
      if (child->world_current_) below.push_back(child);
    }
  }
}

const Transform::WorldValues& Transform::InWorld() const {
  if (world_current_) return world_;
  // The out-of-date part of the chain above, brought up to date from the top; iteratively, since a
  // chain may be deeper than the stack.
  std::vector<const Transform*> stale;
  for (const Transform* at = this; at && !at->world_current_; at = at->parent_) stale.push_back(at);
  // Topmost first, since each step reads the finished world values of its parent.
  for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
    const Transform& t = **it;
    const Quaternion r = t.local_rotation_;
    const Vector3 s = t.local_scale_;
    // Scale, then rotation, then translation: with scale 2, no rotation and position 5 on an axis,
    // the local 1 maps to 2 + 5 = 7.
    const Affine toParent{r * Vector3{s.x, 0, 0}, r * Vector3{0, s.y, 0}, r * Vector3{0, 0, s.z},
                          t.local_position_};
    const Quaternion back = r.Inverse();
    // The inverse undoes these in reverse: each world axis is rotated back, then divided by the
    // scale.
    Affine fromParent{DivideOrZero(back * Vector3::Right(), s), DivideOrZero(back * Vector3::Up(), s),
                      DivideOrZero(back * Vector3::Forward(), s), Vector3::Zero()};
    // Subtracting the position first equals adding this constant last. In the example it is -2.5,
    // and 7 * 0.5 - 2.5 gives 1 again.
    fromParent.t = -fromParent.Linear(t.local_position_);
    WorldValues& w = t.world_;
    if (t.parent_) {
      const WorldValues& above = t.parent_->world_;
      w.toWorld = above.toWorld.After(toParent);
      // The inverse of a composition runs the other way round: first world to parent, then parent
      // to local.
      w.fromWorld = fromParent.After(above.fromWorld);
      w.rotation = above.rotation * r;
      w.lossyScale = Vector3::Scale(above.lossyScale, s);
    } else {
      w = {toParent, fromParent, r, s};
    }
    t.world_current_ = true;
  }
  return world_;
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
  // Removed first, so the index counts among the other siblings and size() is the last valid
  // place. In a, b, c, moving a to 2 leaves b, c and then gives b, c, a; an index of 9 is clamped
  // to 2 as well.
  std::erase(siblings, this);
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

// Takes one name off the path per round and goes down to the first child that has it. It doesn't
// go back: when two siblings are named "a" and only the second has a "b", "a/b" finds nothing. An
// empty name, as in "", "/a" or "a/", gives nullptr.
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
  return InWorld().toWorld.t;
}

void Transform::SetPosition(Vector3 position) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
  return InWorld().rotation;
}

void Transform::SetRotation(Quaternion rotation) {
  // InWorld computes world as parent times local, so the parent's inverse goes on the left.
  SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * rotation : rotation);
}

Vector3 Transform::LossyScale() const {
  return InWorld().lossyScale;
}

Vector3 Transform::TransformPoint(Vector3 point) const {
  return InWorld().toWorld.Apply(point);
}

Vector3 Transform::InverseTransformPoint(Vector3 point) const {
  return InWorld().fromWorld.Apply(point);
}

}  // namespace engine
