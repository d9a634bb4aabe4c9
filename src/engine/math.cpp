/*
 * Implements the arithmetic of the vector, quaternion and colour types and the Mathf helpers, as
 * functions of their arguments without shared state. The vector and colour Lerp functions clamp t
 * to 0..1 and leave the sum to LerpUnclamped. Rotations take and give degrees but work in radians
 * inside. Input without a usable length gives zero or the identity instead of a division by zero.
 */
#include "engine/math.h"

#include <limits>

namespace engine {

namespace {

// Vectors no longer than this count as having no direction.
constexpr float kDirectionEpsilon = 1e-5f;

// Maps an angle into 0 up to but not including 360: -90 becomes 270 and 725 becomes 5.
float WrapDegrees(float degrees) {
  // fmod keeps the sign of its first argument, hence the shift for negative results.
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0) wrapped += 360.0f;
  // fmod of a value just below 0 can round up to exactly 360, and -0 should read as 0.
  if (wrapped >= 360.0f || wrapped == 0.0f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

Vector2 Vector2::Normalized() const {
  float m = Magnitude();
  return m > kDirectionEpsilon ? *this / m : Zero();
}
float Vector2::Distance(Vector2 a, Vector2 b) {
  return (a - b).Magnitude();
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
  return a + (b - a) * t;
}

Vector3 Vector3::Normalized() const {
  float m = Magnitude();
  return m > kDirectionEpsilon ? *this / m : Zero();
}
float Vector3::Distance(Vector3 a, Vector3 b) {
  return (a - b).Magnitude();
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return a + (b - a) * t;
}

Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) {
  return a + (b - a) * t;
}

Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expects a unit quaternion; nothing here normalises it.
Vector3 operator*(Quaternion q, Vector3 v) {
  // v + w t + u x t with u the vector part and t = 2 (u x v): two cross products instead of a matrix.
  Vector3 u{q.x, q.y, q.z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * q.w + Vector3::Cross(u, t);
}

Quaternion Quaternion::Euler(float x, float y, float z) {
  auto half = [](float degrees) { return degrees * Mathf::Deg2Rad * 0.5f; };
  Quaternion qx{std::sin(half(x)), 0, 0, std::cos(half(x))};
  Quaternion qy{0, std::sin(half(y)), 0, std::cos(half(y))};
  Quaternion qz{0, 0, std::sin(half(z)), std::cos(half(z))};
  // The rightmost factor acts first: Z, then X, then Y. EulerAngles undoes this same order, so the
  // two must change together.
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  if (n == Vector3::Zero()) return Identity();
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

// X comes from asin and lies within 90 degrees of level before wrapping, so angles may return as
// an equivalent set: Euler(120, 0, 0) reads as (60, 180, 180).
Vector3 Quaternion::EulerAngles() const {
  Quaternion q = Normalized();
  // The rotation matrix entries of Ry * Rx * Rz that isolate each angle.
  float m02 = 2 * (q.x * q.z + q.w * q.y);
  float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
  float m10 = 2 * (q.x * q.y + q.w * q.z);
  float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  // Rounding can push the entry just past 1, where asin would give NaN.
  float sx = Mathf::Clamp(-m12, -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay, az;
  if (std::abs(sx) < 0.99999f) {
    ay = std::atan2(m02, m22);
    az = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: Y and Z turn about the same axis, so Z takes none of it.
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    float m20 = 2 * (q.x * q.z - q.w * q.y);
    // With Z taken as 0, m00 is the cosine of Y and m20 its negated sine. The usual m02 and m22
    // are both close to 0 here and would give atan2 mostly noise.
    ay = std::atan2(-m20, m00);
    az = 0;
  }
  return {WrapDegrees(ax * Mathf::Rad2Deg), WrapDegrees(ay * Mathf::Rad2Deg),
          WrapDegrees(az * Mathf::Rad2Deg)};
}

Quaternion Quaternion::Normalized() const {
  float n = std::sqrt(Dot(*this, *this));
  if (n < std::numeric_limits<float>::min()) return Identity();
  return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::Inverse() const {
  // The squared length makes this a true inverse for other lengths too: w = 2 alone gives w = 0.5.
  float n = Dot(*this, *this);
  if (n < std::numeric_limits<float>::min()) return Identity();
  return {-x / n, -y / n, -z / n, w / n};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  float d = std::min(std::abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  // acos is steep near 1, so rounding noise would show as a small angle; anything under about 0.16
  // degrees reads as 0.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  a = a.Normalized();
  b = b.Normalized();
  float d = Dot(a, b);
  // q and -q are the same rotation; go the short way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  // Nearly equal rotations make sin(theta) almost 0, so linear weights replace the division; the
  // final normalisation restores unit length.
  if (d > 0.9995f) {
    wa = 1 - t;
    wb = t;
  } else {
    float theta = std::acos(d);
    float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  Quaternion r{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  return r.Normalized();
}

Color Color::Lerp(Color a, Color b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}
Color Color::LerpUnclamped(Color a, Color b, float t) {
  return a + (b - a) * t;
}

Color32 Color32::FromColor(Color c) {
  // Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128, and 1.2 gives 255.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

namespace Mathf {

float InverseLerp(float a, float b, float value) {
  return a == b ? 0.0f : Clamp01((value - a) / (b - a));
}

bool Approximately(float a, float b) {
  float scale = std::max(std::abs(a), std::abs(b));
  // The tolerance grows with the larger value; the tiny floor lets 0 equal 0 under the strict
  // comparison.
  return std::abs(b - a) < std::max(1e-6f * scale, std::numeric_limits<float>::min() * 8);
}

float Repeat(float t, float length) {
  if (length == 0) return 0;
  // floor makes negative input wrap upwards: Repeat(-30, 360) is 330.
  float r = t - std::floor(t / length) * length;
  // Rounding can land a hair outside; fold that back in.
  if (length > 0 && (r < 0 || r >= length)) return 0;
  return r;
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // Picks the shorter way: from 350 to 10 the difference is 20, not -340. Exactly 180 stays
  // positive.
  return d > 180.0f ? d - 360.0f : d;
}

float LerpAngle(float a, float b, float t) {
  // The sum is not wrapped: halfway from 350 to 10 is 360.
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float MoveTowards(float current, float target, float maxDelta) {
  // Stops exactly on the target instead of stepping past it.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

int RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  // Written out rather than left to the floating-point environment's rounding mode.
  const double whole = std::floor(value);
  const double fraction = value - whole;
  double rounded = whole;
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The test is against 0 because
  // fmod of a negative odd number is -1.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) rounded = whole + 1;
  // Clamped first, since casting a double outside the range of int is undefined.
  return static_cast<int>(std::clamp(rounded, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace Mathf

}  // namespace engine
