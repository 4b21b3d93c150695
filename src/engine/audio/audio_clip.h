#pragma once
// A sound by name. Nothing is decoded: a headless run only needs to know
// which sound played, how loud and for how long.
#include <string>

#include "engine/scene/class_registry.h"

namespace Holdout {

struct AudioClip {
  std::string name;
  // Seconds; 0 when unknown, and a clip of unknown length plays until stopped.
  float length = 0.0f;

  bool empty() const { return name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

// Written as the clip's name ("click") or as {"name": "music", "length": 92.5}.
template <>
struct FieldCodec<AudioClip> {
  static const char* TypeName() { return "audio clip"; }
  static std::string Load(AudioClip& out, const nlohmann::json& j, ReadContext& ctx);
  static void Copy(AudioClip& dst, const AudioClip& src, const RefRemap&) { dst = src; }
};

}  // namespace Holdout
