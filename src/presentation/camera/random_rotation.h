// Kelpwind.RandomRotation gives its object a random rotation, position and scale within ranges when it is
// enabled; Kelpwind.MapRotationTool only holds values.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace Kelpwind {

// Each draw takes x, then y, then z, each uniformly between its minimum and maximum, both included, from
// the world's own random sequence, so that a run repeats.
class RandomRotation : public engine::Behaviour {
 public:
  // The own transform when empty on creation.
  engine::Ref<engine::Transform> Trans;
  bool WorkOnEnable = true;
  bool NeedRo = true;
  engine::Vector3 Rotate_RandomMin{0, 0, 0};
  engine::Vector3 Rotate_RandomMax{0, 0, 0};
  bool NeedPo = true;
  engine::Vector3 Pos_RandomMin{0, 0, 0};
  engine::Vector3 Pos_RandomMax{0, 0, 0};
  bool NeedSca = true;
  engine::Vector3 Scale_RandomMin{1, 1, 1};
  engine::Vector3 Scale_RandomMax{1, 1, 1};

  ~RandomRotation() override;

  // The local rotation to random Euler angles in degrees.
  void DoRotation();
  void DoPosition();
  void DoScale();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Vector3 Draw(engine::Vector3 min, engine::Vector3 max);
};

// Values for whoever reads them; no behaviour of its own.
class MapRotationTool : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> Trans1;
  engine::Ref<engine::Transform> Trans2;
  engine::Ref<engine::Transform> Trans3;
  float TarRotation = 0;
  engine::Vector3 RealRotation{0, 0, 0};

  ~MapRotationTool() override;
};

}  // namespace Kelpwind
