// The rectangle of a UI element on the screen, placed by its object's Transform.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// The UI lives in screen space: pixels, with the origin at the bottom left. The Transform's world
// position is where the pivot lies, and the size is scaled by the Transform's lossy scale.
class RectTransform : public Component {
 public:
  ~RectTransform() override;

  Vector2 SizeDelta() const { return size_delta_; }
  void SetSizeDelta(Vector2 size) { size_delta_ = size; }
  // (0, 0) the bottom left corner, (1, 1) the top right one.
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 pivot) { pivot_ = pivot; }

  // The pivot's place relative to the anchor, which is the parent's pivot: the Transform's local position.
  Vector2 AnchoredPosition() const;
  void SetAnchoredPosition(Vector2 position);
  Vector3 AnchoredPosition3D() const;
  void SetAnchoredPosition3D(Vector3 position);

  Rect ScreenRect() const;
  bool Contains(Vector2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

 private:
  Vector2 size_delta_{100, 100};
  Vector2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
