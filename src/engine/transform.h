// The Transform: a scene object's place in the tree and its local and world position, rotation, scale.
#pragma once

#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Transform : public Component {
 public:
  // With worldPositionStays the world position, rotation and scale are kept and the local ones change;
  // without it the local ones are kept. nullptr makes the object a root. Throws std::invalid_argument when
  // the parent is this transform or one below it.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* Parent() const { return parent_; }
  Transform& Root();
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range.
  Transform& GetChild(int index) const;
  int SiblingIndex() const;
  // Clamped to the range of the siblings.
  void SetSiblingIndex(int index);
  // A child by name, or a descendant by a path of names "a/b"; inactive ones too. nullptr when absent.
  Transform* Find(std::string_view path) const;
  // True for the ancestor itself too.
  bool IsChildOf(const Transform& ancestor) const;

  Vector3 LocalPosition() const { return local_position_; }
  void SetLocalPosition(Vector3 position);
  Quaternion LocalRotation() const { return local_rotation_; }
  void SetLocalRotation(Quaternion rotation);
  Vector3 LocalEulerAngles() const { return local_rotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
  Vector3 LocalScale() const { return local_scale_; }
  void SetLocalScale(Vector3 scale);

  Vector3 Position() const;
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // The product of the scales up the tree; exact unless a rotated parent is scaled unevenly.
  Vector3 LossyScale() const;

  // Between this transform's local space and world space.
  Vector3 TransformPoint(Vector3 point) const;
  Vector3 InverseTransformPoint(Vector3 point) const;

 private:
  friend class World;
  friend class SceneObject;

  // An affine map of points: p -> x * p.x + y * p.y + z * p.z + t.
  struct Affine {
    Vector3 x, y, z, t;
    Vector3 Linear(Vector3 v) const { return x * v.x + y * v.y + z * v.z; }
    Vector3 Apply(Vector3 p) const { return Linear(p) + t; }
    // This map after `inner`.
    Affine After(const Affine& inner) const {
      return {Linear(inner.x), Linear(inner.y), Linear(inner.z), Apply(inner.t)};
    }
  };
  // The world values, kept from one change of the tree's locals to the next. While a transform's are
  // out of date so are those of every transform below it; a change marks its subtree as far down as
  // that is not so already, and a read brings up to date only the out-of-date part above it. Reading
  // a world value and moving a leaf therefore cost the part of the chain that changed, not the chain.
  struct WorldValues {
    Affine toWorld;    // local space to world space
    Affine fromWorld;  // world space to local space; what a zero scale flattened stays flat
    Quaternion rotation;
    Vector3 lossyScale;
  };

  const WorldValues& InWorld() const;
  // Marks the world values of this transform and everything below it out of date.
  void Changed();

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 local_position_;
  Quaternion local_rotation_;
  Vector3 local_scale_ = Vector3::One();
  mutable WorldValues world_;
  mutable bool world_current_ = false;
};

}  // namespace engine
