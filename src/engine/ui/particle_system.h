// A particle system, as far as its colours go: the colour particles are born with and that of their trails.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// A colour picked for each particle: one constant colour, or at random between two.
struct MinMaxGradient {
  enum class Mode { Color, TwoColors };

  MinMaxGradient() = default;
  // One constant colour.
  MinMaxGradient(Color constant)  // NOLINT(google-explicit-constructor)
      : colorMin(constant), colorMax(constant) {}
  MinMaxGradient(Color min, Color max) : mode(Mode::TwoColors), colorMin(min), colorMax(max) {}

  // The constant colour; the upper one of two.
  Color color() const { return colorMax; }

  Mode mode = Mode::Color;
  Color colorMin = Color::White();
  Color colorMax = Color::White();

  friend bool operator==(const MinMaxGradient&, const MinMaxGradient&) = default;
};

class ParticleSystem : public Component {
 public:
  ~ParticleSystem() override;

  const MinMaxGradient& StartColor() const { return start_color_; }
  void SetStartColor(const MinMaxGradient& color) { start_color_ = color; }
  // The colour over the length of each trail.
  const MinMaxGradient& TrailColorOverTrail() const { return trail_color_; }
  void SetTrailColorOverTrail(const MinMaxGradient& color) { trail_color_ = color; }

 private:
  MinMaxGradient start_color_;
  MinMaxGradient trail_color_;
};

}  // namespace engine
