/*
 * Gives a transform random local values on enabling, drawn from one generator per world. Since all
 * RandomRotation components of a world share that sequence, the order in which they draw decides
 * what each one gets.
 */
#include "presentation/camera/random_rotation.h"

#include <random>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace Kelpwind {

namespace {

// The random sequence of one world, with a fixed seed.
struct MotionRandom {
  std::minstd_rand engine{0x6b656c70};

  // Uniform between a and b, both included.
  float Between(float a, float b) {
    // Scales the generator's output to 0 through 1; for a = -10 and b = 30, u = 0.5 gives 10.
    // Double keeps steps that a float's 24-bit mantissa would lose.
    const double u =
        static_cast<double>(engine() - engine.min()) / static_cast<double>(engine.max() - engine.min());
    return static_cast<float>(a + (static_cast<double>(b) - a) * u);
  }
};

}  // namespace

RandomRotation::~RandomRotation() = default;
MapRotationTool::~MapRotationTool() = default;

void RandomRotation::Awake() {
  if (!Trans) Trans = &GetTransform();
}

void RandomRotation::OnEnable() {
  if (!WorkOnEnable) return;
  // Each enabled part uses up three numbers, so switching one off or reordering them changes the
  // later draws.
  if (NeedRo) DoRotation();
  if (NeedPo) DoPosition();
  if (NeedSca) DoScale();
}

engine::Vector3 RandomRotation::Draw(engine::Vector3 min, engine::Vector3 max) {
  MotionRandom& random = GetSceneObject().GetWorld().Service<MotionRandom>();
  // Named locals fix the order of the draws. A number is used up even where minimum equals
  // maximum.
  const float x = random.Between(min.x, max.x);
  const float y = random.Between(min.y, max.y);
  const float z = random.Between(min.z, max.z);
  return {x, y, z};
}

void RandomRotation::DoRotation() {
  if (engine::Transform* t = Trans.Get()) t->SetLocalEulerAngles(Draw(Rotate_RandomMin, Rotate_RandomMax));
}

void RandomRotation::DoPosition() {
  if (engine::Transform* t = Trans.Get()) t->SetLocalPosition(Draw(Pos_RandomMin, Pos_RandomMax));
}

void RandomRotation::DoScale() {
  if (engine::Transform* t = Trans.Get()) t->SetLocalScale(Draw(Scale_RandomMin, Scale_RandomMax));
}

}  // namespace Kelpwind
