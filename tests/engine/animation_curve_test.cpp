#include "engine/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {
namespace {

// The ease-out of the wave effect: (0, 0) leaving with slope 1, (1, 1) arriving flat.
AnimationCurve EaseOut() {
  return AnimationCurve{{0, 0, 0, 1}, {1, 1, 0, 0}};
}

TEST(AnimationCurveTest, TwoKeyCurvesEvaluateToTheirCubicsAtAndBetweenTheKeys) {
  const AnimationCurve ramp = AnimationCurve::StraightRamp();
  const AnimationCurve easeOut = EaseOut();
  for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f}) {
    SCOPED_TRACE(t);
    EXPECT_NEAR(ramp.Evaluate(t), t, 1e-6f);
    EXPECT_NEAR(easeOut.Evaluate(t), -t * t * t + t * t + t, 1e-6f);
  }
  // Above the diagonal inside: it eases out.
  EXPECT_GT(easeOut.Evaluate(0.5f), 0.5f);
}

TEST(AnimationCurveTest, OutsideItsKeysACurveHoldsTheNearestKeysValue) {
  const AnimationCurve curve{{1, 3, 5, 5}, {2, 7, 5, 5}};
  EXPECT_EQ(curve.Evaluate(0.5f), 3);
  EXPECT_EQ(curve.Evaluate(-100), 3);
  EXPECT_EQ(curve.Evaluate(2), 7);
  EXPECT_EQ(curve.Evaluate(9), 7);
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::infinity()), 7);
  EXPECT_EQ(curve.Evaluate(-std::numeric_limits<float>::infinity()), 3);
}

TEST(AnimationCurveTest, TangentsAreSlopesPerUnitOfTimeOnSegmentsOfAnyLength) {
  // A straight line of slope 2 over a segment two seconds long.
  const AnimationCurve line{{0, 0, 2, 2}, {2, 4, 2, 2}};
  EXPECT_NEAR(line.Evaluate(0.5f), 1, 1e-5f);
  EXPECT_NEAR(line.Evaluate(1), 2, 1e-5f);
  // Flat tangents: the smooth step, half way at the middle of the segment.
  const AnimationCurve flat{{2, 10, 0, 0}, {4, 20, 0, 0}};
  EXPECT_NEAR(flat.Evaluate(3), 15, 1e-5f);
  EXPECT_NEAR(flat.Evaluate(2.5f), 10 + 10 * (3 * 0.0625f - 2 * 0.015625f), 1e-5f);
}

TEST(AnimationCurveTest, ThreeKeysPassThroughTheMiddleKeyAndOvershootBetween) {
  // A swing out to 1 and back, as the camera shakes use.
  const AnimationCurve swing{{0, 0, 0, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, 0}};
  EXPECT_NEAR(swing.Evaluate(0.5f), 1, 1e-6f);
  EXPECT_NEAR(swing.Evaluate(1), 0, 1e-6f);
  EXPECT_NEAR(swing.Evaluate(0.25f), swing.Evaluate(0.75f), 1e-6f);
  // A steep start and an arrival from above carry the segment beyond its end value.
  const AnimationCurve overshoot{{0, 0, 0, 4}, {1, 1, -2, 0}};
  EXPECT_GT(overshoot.Evaluate(0.8f), 1);
}

TEST(AnimationCurveTest, KeysGivenOutOfOrderAreSortedByTime) {
  const AnimationCurve curve{{1, 1, 1, 1}, {0, 0, 1, 1}};
  ASSERT_EQ(curve.Length(), 2);
  EXPECT_EQ(curve.Keys()[0].time, 0);
  EXPECT_NEAR(curve.Evaluate(0.3f), 0.3f, 1e-6f);
  EXPECT_EQ(curve.Keys()[1], (Keyframe{1, 1, 1, 1}));
}

TEST(AnimationCurveTest, InfiniteTangentsMakeAStep) {
  const float inf = std::numeric_limits<float>::infinity();
  const AnimationCurve step{{0, 2, 0, inf}, {1, 5, 0, 0}};
  EXPECT_EQ(step.Evaluate(0.5f), 2);
  EXPECT_EQ(step.Evaluate(0.999f), 2);
  EXPECT_EQ(step.Evaluate(1), 5);
  EXPECT_FALSE(std::isnan(AnimationCurve({{0, 0, 0, 0}, {1, 1, -inf, 0}}).Evaluate(0.5f)));
}

TEST(AnimationCurveTest, DegenerateCurves) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
  EXPECT_EQ(AnimationCurve({{3, 7, 1, 1}}).Evaluate(-1), 7);
  EXPECT_EQ(AnimationCurve({{3, 7, 1, 1}}).Evaluate(5), 7);
  // Two keys at one time form no segment: the value jumps there.
  const AnimationCurve jump{{0, 0, 1, 1}, {1, 1, 1, 1}, {1, 5, 0, 0}, {2, 5, 0, 0}};
  EXPECT_NEAR(jump.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_EQ(jump.Evaluate(1), 5);
  EXPECT_EQ(jump.Evaluate(1.5f), 5);
}

TEST(AnimationCurveTest, KeysThatAreNotFiniteAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_THROW(AnimationCurve({{nan, 0, 0, 0}}), std::invalid_argument);
  EXPECT_THROW(AnimationCurve({{0, 0, 0, 0}, {inf, 1, 0, 0}}), std::invalid_argument);
  EXPECT_THROW(AnimationCurve({{0, nan, 0, 0}}), std::invalid_argument);
}

}  // namespace
}  // namespace engine
