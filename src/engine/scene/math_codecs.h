#pragma once
// Editor-field codecs for the math types: vectors as [x, y, z] (or an object
// with x/y/z), rotations as Euler degrees [x, y, z] (or a quaternion object
// with x/y/z/w).
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/scene/class_registry.h"

namespace Holdout {

namespace detail {
// Reads `n` finite numbers from an array of length n or an object with the given keys.
bool ReadFloats(const nlohmann::json& j, const char* const* keys, int n, float* out);
}  // namespace detail

template <>
struct FieldCodec<Vector2> {
  static const char* TypeName() { return "Vector2"; }
  static std::string Load(Vector2& out, const nlohmann::json& j, ReadContext& ctx) {
    static const char* const keys[] = {"x", "y"};
    float v[2];
    if (!detail::ReadFloats(j, keys, 2, v)) return JsonTypeError(ctx, "[x, y] of finite numbers");
    out = {v[0], v[1]};
    return {};
  }
  static void Copy(Vector2& d, const Vector2& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<Vector3> {
  static const char* TypeName() { return "Vector3"; }
  static std::string Load(Vector3& out, const nlohmann::json& j, ReadContext& ctx) {
    static const char* const keys[] = {"x", "y", "z"};
    float v[3];
    if (!detail::ReadFloats(j, keys, 3, v)) return JsonTypeError(ctx, "[x, y, z] of finite numbers");
    out = {v[0], v[1], v[2]};
    return {};
  }
  static void Copy(Vector3& d, const Vector3& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<Quaternion> {
  static const char* TypeName() { return "Quaternion"; }
  static std::string Load(Quaternion& out, const nlohmann::json& j, ReadContext& ctx) {
    static const char* const euler[] = {"x", "y", "z"};
    static const char* const quat[] = {"x", "y", "z", "w"};
    float v[4];
    if (j.is_object() && j.contains("w")) {
      if (!detail::ReadFloats(j, quat, 4, v)) return JsonTypeError(ctx, "a quaternion {x, y, z, w}");
      out = Quaternion(v[0], v[1], v[2], v[3]).normalized();
      return {};
    }
    if (!detail::ReadFloats(j, euler, 3, v)) return JsonTypeError(ctx, "Euler angles [x, y, z] in degrees");
    out = Quaternion::Euler(v[0], v[1], v[2]);
    return {};
  }
  static void Copy(Quaternion& d, const Quaternion& s, const RefRemap&) { d = s; }
};

}  // namespace Holdout
