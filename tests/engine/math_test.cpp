// Math types: rotations in the engine's Euler convention, colours, rectangles, scalar helpers.
#include "engine/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using engine::Color;
using engine::Color32;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
namespace Mathf = engine::Mathf;

// Compares each component with an absolute tolerance, because sines and cosines computed in float
// leave small residues: a quarter turn gives something like 1e-8 where the table says 0. The
// EXPECT form lets all three components report before the test goes on.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The name also becomes part of the test's name, so it has to be unique in its table and made of
// letters and digits.
struct RotateCase {
  const char* name;
  Vector3 euler;
  Vector3 input;
  Vector3 expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RotateCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const RotateCase& c, std::ostream* os) {
  *os << c.name;
}

class Rotation : public ::testing::TestWithParam<RotateCase> {};

TEST_P(Rotation, TurnsVectorsTheEngineWay) {
  const RotateCase& c = GetParam();
  ExpectNear(Quaternion::Euler(c.euler) * c.input, c.expected);
}

// Angles are degrees in x, y, z order, that is pitch, yaw, roll. The single turns fix each sign:
// yaw 90 takes +Z to +X, pitch 90 takes +Z to -Y, roll 90 takes +X to +Y. The combined case then
// fixes the order.
const RotateCase kRotations[] = {
    {"YawTurnsForwardToRight", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
    {"PitchTurnsForwardDown", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {"RollTurnsRightUp", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
    // Z first: right rolls to up, X pitches that to forward, Y yaws it to right. Y first would end at left.
    {"ZThenXThenY", {90, 90, 90}, {1, 0, 0}, {1, 0, 0}},
    {"IdentityLeavesIt", {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Rotation, ::testing::ValuesIn(kRotations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Quaternion, EulerComposesZThenXThenY) {
  // A quaternion product applies its right-hand factor first, so this reads from the bottom up:
  // roll 60, pitch 30, yaw 45. The arguments of Euler stay in x, y, z order.
  Quaternion composed = Quaternion::AngleAxis(45, Vector3::Up()) *
                        Quaternion::AngleAxis(30, Vector3::Right()) *
                        Quaternion::AngleAxis(60, Vector3::Forward());
  // Compared by the angle between them rather than by component, since q and -q are the same
  // rotation.
  EXPECT_LT(Quaternion::Angle(Quaternion::Euler(30, 45, 60), composed), 0.01f);
}

struct EulerCase {
  Vector3 input;
  Vector3 expected;
};

// Prints the input angles, as these cases have no name and the suite numbers them.
void PrintTo(const EulerCase& c, std::ostream* os) {
  *os << c.input.x << ", " << c.input.y << ", " << c.input.z;
}

class EulerAngles : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerAngles, ReadBackInZeroTo360) {
  Vector3 angles = Quaternion::Euler(GetParam().input).EulerAngles();
  ExpectNear(angles, GetParam().expected, 2e-3f);
  // The upper bound is strict for a reason: -1e-6 + 360 rounds to exactly 360 in float, so
  // wrapping by addition alone can leave the range.
  for (float a : {angles.x, angles.y, angles.z}) {
    EXPECT_GE(a, 0.0f);
    EXPECT_LT(a, 360.0f);
  }
}

// The pitches stay short of 90 degrees either way, where one triple can be expected. Whole turns
// drop out: 400 reads back as 40, -10 as 350.
INSTANTIATE_TEST_SUITE_P(
    Cases, EulerAngles,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{-30, 0, 0}, {330, 0, 0}}, EulerCase{{0, -90, 0}, {0, 270, 0}},
                      EulerCase{{45, 400, -10}, {45, 40, 350}}, EulerCase{{80, 170, 260}, {80, 170, 260}}));

// At pitch 90 or -90 yaw and roll turn about the same axis, so many triples describe one rotation
// and only the rebuilt rotation can be compared. Pitch 120 is past the pole: {120, 30, 40} is the
// same rotation as {60, 210, 220}.
TEST(Quaternion, EulerAnglesAtTheGimbalPolesStillDescribeTheRotation) {
  for (Vector3 input : {Vector3{90, 30, 20}, Vector3{-90, 10, 70}, Vector3{120, 30, 40}}) {
    Quaternion q = Quaternion::Euler(input);
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(q.EulerAngles()), q), 0.05f)
        << input.x << " " << input.y << " " << input.z;
  }
}

TEST(Quaternion, InverseSlerpAndAngle) {
  Quaternion q = Quaternion::Euler(10, 70, -40);
  ExpectNear((q.Inverse() * q) * Vector3{1, 2, 3}, {1, 2, 3});
  Quaternion half = Quaternion::Slerp(Quaternion::Identity(), Quaternion::Euler(0, 90, 0), 0.5f);
  EXPECT_LT(Quaternion::Angle(half, Quaternion::Euler(0, 45, 0)), 0.01f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Euler(0, 0, 120)), 120, 1e-3f);
  // -q is the same rotation; the way between them is no way at all.
  Quaternion negated{-q.x, -q.y, -q.z, -q.w};
  // The dot product of q and -q is -1, which taken with its sign would give 360 degrees instead of
  // 0.
  EXPECT_NEAR(Quaternion::Angle(q, negated), 0, 1e-3f);
  // Slerp has to flip one end first; a plain blend halfway between q and -q is the zero
  // quaternion.
  EXPECT_LT(Quaternion::Angle(Quaternion::Slerp(q, negated, 0.5f), q), 0.01f);
  // A zero axis has no direction to normalise, so the result is no turn at all.
  EXPECT_EQ(Quaternion::AngleAxis(30, Vector3::Zero()), Quaternion::Identity());
}

TEST(Color, Color32DividesBy255AndRoundsBack) {
  Color c = Color32{255, 0, 51, 128};
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_FLOAT_EQ(c.g, 0.0f);
  EXPECT_FLOAT_EQ(c.b, 0.2f);
  EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
  EXPECT_EQ(Color32::FromColor(c), (Color32{255, 0, 51, 128}));
  // Channels are clamped and then rounded: 1.5 gives 255, -0.2 gives 0, 0.5 * 255 = 127.5 gives
  // 128 and 0.999 * 255 = 254.7 gives 255. Truncation would give 127 and 254.
  EXPECT_EQ(Color32::FromColor({1.5f, -0.2f, 0.5f, 0.999f}), (Color32{255, 0, 128, 255}));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 2), Color::White());
  EXPECT_EQ(Color::LerpUnclamped(Color::Clear(), Color{1, 1, 1, 1}, 0.5f), (Color{0.5f, 0.5f, 0.5f, 0.5f}));
}

TEST(Rect, EdgesAndContainment) {
  // The four numbers are x, y, width and height, so the far edges are 10 + 30 = 40 and 20 + 40 =
  // 60.
  Rect r{10, 20, 30, 40};
  EXPECT_EQ(r.XMax(), 40);
  EXPECT_EQ(r.YMax(), 60);
  EXPECT_EQ(r.Center(), (Vector2{25, 40}));
  // The near edges belong to the rectangle and the far ones do not, so neighbours sharing an edge
  // never both contain a point. Likewise a 1 by 1 corner counts as an overlap, but touching at x =
  // 40 does not.
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_FALSE(r.Contains({40, 30}));
  EXPECT_TRUE(r.Overlaps({39, 59, 5, 5}));
  EXPECT_FALSE(r.Overlaps({40, 20, 5, 5}));
}

TEST(Vector, BasicsAndDegenerateDirections) {
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  // A zero vector has no direction; dividing by its length would give NaN.
  EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
  EXPECT_FLOAT_EQ((Vector3{3, 4, 0}).Normalized().Magnitude(), 1.0f);
  EXPECT_EQ(Vector3(Vector2{1, 2}), (Vector3{1, 2, 0}));
  EXPECT_EQ(Vector2::Lerp({0, 0}, {10, 10}, -1), Vector2::Zero());
  EXPECT_FLOAT_EQ(Vector2::Distance({0, 0}, {3, 4}), 5);
}

// The actual value is computed while the suite is being registered, before any test body runs; the
// test itself only compares.
struct ScalarCase {
  const char* name;
  float actual;
  float expected;
};

void PrintTo(const ScalarCase& c, std::ostream* os) {
  *os << c.name;
}

class Scalar : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(Scalar, Computes) {
  // Near 360 neighbouring floats lie about 3e-5 apart, so this tolerance asks for the exact float
  // there.
  EXPECT_NEAR(GetParam().actual, GetParam().expected, 1e-5f);
}

// Repeat stays in [0, length): -1 gives 359, but -1e-9 + 360 rounds to 360, so 0 is expected.
// DeltaAngle lies above -180 and up to 180: from 10 to 350 is 340, which becomes -20, and a half
// turn stays positive. LerpAngle adds half of the 20 degrees to 350 and leaves 360 unwrapped.
// InverseLerp of equal ends gives 0 instead of 0 / 0.
INSTANTIATE_TEST_SUITE_P(
    Mathf, Scalar,
    ::testing::Values(ScalarCase{"ClampBelow", Mathf::Clamp(-2.0f, 0.0f, 1.0f), 0},
                      ScalarCase{"ClampAbove", Mathf::Clamp(7, 0, 5), 5},
                      ScalarCase{"Clamp01", Mathf::Clamp01(1.5f), 1},
                      ScalarCase{"LerpClamps", Mathf::Lerp(0, 10, 1.5f), 10},
                      ScalarCase{"LerpUnclampedExtrapolates", Mathf::LerpUnclamped(0, 10, 1.5f), 15},
                      ScalarCase{"InverseLerp", Mathf::InverseLerp(10, 20, 15), 0.5f},
                      ScalarCase{"InverseLerpOfNothing", Mathf::InverseLerp(3, 3, 3), 0},
                      ScalarCase{"RepeatWraps", Mathf::Repeat(370, 360), 10},
                      ScalarCase{"RepeatOfNegative", Mathf::Repeat(-1, 360), 359},
                      ScalarCase{"RepeatOfAHairBelowZero", Mathf::Repeat(-1e-9f, 360), 0},
                      ScalarCase{"DeltaAngleAcrossZero", Mathf::DeltaAngle(350, 10), 20},
                      ScalarCase{"DeltaAngleBackwards", Mathf::DeltaAngle(10, 350), -20},
                      ScalarCase{"DeltaAngleOfWholeTurns", Mathf::DeltaAngle(0, 720 + 90), 90},
                      ScalarCase{"DeltaAngleHalfTurn", Mathf::DeltaAngle(0, 180), 180},
                      ScalarCase{"LerpAngleTheShortWay", Mathf::LerpAngle(350, 10, 0.5f), 360},
                      ScalarCase{"MoveTowardsStopsAtTarget", Mathf::MoveTowards(0, 1, 5), 1},
                      ScalarCase{"MoveTowardsSteps", Mathf::MoveTowards(0, -10, 3), -3}),
    [](const auto& info) { return std::string(info.param.name); });

// Converting a double outside int's range is undefined in C++, so the limits have to be applied
// before the cast. NaN compares false with both limits and needs its own answer, 0.
TEST(Mathf, RoundToIntTakesHalvesToTheEvenNeighbourWithinIntsRange) {
  const struct {
    double value;
    int expected;
  } cases[] = {{2.5, 2},
               {3.5, 4},
               {-2.5, -2},
               {-3.5, -4},
               {2.4999, 2},
               {2.5001, 3},
               {0.5, 0},
               {-0.5, 0},
               {1e12, std::numeric_limits<int>::max()},
               {-1e12, std::numeric_limits<int>::min()},
               {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
               {-std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min()},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.value), c.expected) << c.value;
}

// The allowed difference grows with the values: 0.5 is nothing at a million, while 1e-20 and 2e-20
// differ by a factor of two, which a fixed epsilon would miss. Two zeros must still count as equal
// although the relative allowance is then zero.
TEST(Mathf, ApproximatelyIsRelative) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Mathf::Approximately(1e-20f, 2e-20f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
}

}  // namespace
