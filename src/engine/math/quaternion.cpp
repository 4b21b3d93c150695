/*
 * Builds rotations from angles, axes and directions, applies them to vectors, blends them and
 * reads Euler angles back. LookRotation and eulerAngles go through a 3x3 matrix, while the other
 * operations work on the components directly. A quaternion and its negation are the same rotation,
 * so Angle, Lerp and Slerp deal with the sign of the dot product first. RotateTowards relies on
 * Angle and Slerp, and Slerp hands close inputs to Lerp.
 */
#include "engine/math/quaternion.h"

#include <cmath>

namespace Holdout {

namespace {

// Rotation matrix element (row, column) of a unit quaternion.
struct Basis {
  float m[3][3];
};

Basis ToBasis(const Quaternion& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

// Every branch divides by s, four times the component it solves for, so the choice of branch keeps
// s well away from zero. A half turn about y has the diagonal -1, 1, -1: the trace is -1, the
// third branch gets s = 4, and y comes out as 1.
Quaternion FromBasis(const Basis& b) {
  const auto& m = b.m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion q;
  if (trace > 0.0f) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return Quaternion::Normalize(q);
}

// fmod keeps the sign of its input, so -90 stays -90 and is then lifted to 270.
float WrapDegrees(float deg) {
  float d = std::fmod(deg, 360.0f);
  if (d < 0.0f) d += 360.0f;
  // fmod can land exactly on 360 after the correction for tiny negatives.
  return d >= 360.0f ? 0.0f : d;
}

}  // namespace

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = v + 2w(q × v) + 2q × (q × v)
  const Vector3 qv{x, y, z};
  // Holds 2(q × v), which both remaining terms share. The formula needs a unit quaternion; a 90
  // degree yaw takes forward (0, 0, 1) to right (1, 0, 0).
  const Vector3 t = Vector3::Cross(qv, v) * 2.0f;
  return v + t * w + Vector3::Cross(qv, t);
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  const float hx = xDeg * Mathf::Deg2Rad * 0.5f;
  const float hy = yDeg * Mathf::Deg2Rad * 0.5f;
  const float hz = zDeg * Mathf::Deg2Rad * 0.5f;
  const Quaternion qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quaternion qz{0, 0, std::sin(hz), std::cos(hz)};
  // The rightmost factor acts first, so this order gives roll, pitch, yaw, and eulerAngles depends
  // on it.
  return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float angleDeg, Vector3 axis) {
  const Vector3 n = axis.normalized();
  // normalized() returns zero for an axis of length 1e-5 or less, which has no usable direction.
  if (n.sqrMagnitude() == 0.0f) return identity();
  const float h = angleDeg * Mathf::Deg2Rad * 0.5f;
  const float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Looking straight along `up`: any right vector perpendicular to forward will do.
    r = Vector3::Cross(std::fabs(f.y) < 0.99f ? Vector3::up() : Vector3::forward(), f);
  }
  r = r.normalized();
  const Vector3 u = Vector3::Cross(f, r);
  // The columns are the images of the x, y and z axes: right, up and forward.
  return FromBasis({{{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}}});
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized(), b = to.normalized();
  const float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  // For opposite directions the cross product vanishes and 1 + d nears 0, so a half turn about
  // some perpendicular axis is used instead.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  // Normalizing (a × b, 1 + cos) yields the half angle without trigonometry. At a right angle d is
  // 0 and the cross product has length 1, so w becomes 0.707, the cosine of 45 degrees.
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
  const float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
  // Angles under roughly 0.16 degrees read as exactly 0, which RotateTowards tests for before it
  // divides.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
  const float m = std::sqrt(Dot(q, q));
  if (m < Mathf::Epsilon) return identity();
  return {q.x / m, q.y / m, q.z / m, q.w / m};
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = Mathf::Clamp01(t);
  // Flipping b when the dot product is negative blends along the shorter arc.
  const float s = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
  return Normalize({a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                    a.w + (s * b.w - a.w) * t});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = Mathf::Clamp01(t);
  Quaternion b = bIn;
  float d = Dot(a, b);
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Near-parallel inputs make sin(theta) tiny, so the divisions below would lose precision.
  if (d > 0.9995f) return Lerp(a, b, t);
  const float theta = std::acos(d);
  const float sa = std::sin((1.0f - t) * theta) / std::sin(theta);
  const float sb = std::sin(t * theta) / std::sin(theta);
  return Normalize({a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb});
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3. A negative limit is clamped to 0 by Slerp,
  // so it never turns away.
  return Slerp(from, to, std::fmin(1.0f, maxDegreesDelta / angle));
}

Vector3 Quaternion::eulerAngles() const {
  const Basis b = ToBasis(Normalize(*this));
  const auto& m = b.m;
  // This element is -sin(pitch). Rounding can push it just past 1, where asin would return NaN.
  const float sx = Mathf::Clamp(-m[1][2], -1.0f, 1.0f);
  float ex = std::asin(sx), ey, ez;
  if (std::fabs(sx) < 0.9999f) {
    ey = std::atan2(m[0][2], m[2][2]);
    ez = std::atan2(m[1][0], m[1][1]);
  } else {
    // Gimbal lock: put the whole turn into yaw.
    ey = std::atan2(-m[2][0], m[0][0]);
    ez = 0.0f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

}  // namespace Holdout
