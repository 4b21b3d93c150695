/*
 * Reads an audio clip from JSON as null (an empty clip), a bare name, or an object, returning an
 * empty string on success.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

namespace Holdout {

std::string FieldCodec<AudioClip>::Load(AudioClip& out, const nlohmann::json& j, ReadContext& ctx) {
  if (j.is_null()) {
    out = {};
    return {};
  }
  if (j.is_string()) {
    out = {j.get<std::string>(), 0.0f};
    return {};
  }
  if (!j.is_object()) return JsonTypeError(ctx, "a clip name or an object with \"name\" and \"length\"");
  // Filled separately so that a bad key leaves `out` untouched; an omitted length stays 0, meaning
  // unknown.
  AudioClip clip;
  const std::string base = ctx.path;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // Names the key being checked, and stays there on an error; success restores the base path.
    ctx.path = base + "." + it.key();
    if (it.key() == "name") {
      if (!it->is_string()) return JsonTypeError(ctx, "a string");
      clip.name = it->get<std::string>();
    } else if (it.key() == "length") {
      if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0)
        return JsonTypeError(ctx, "a length in seconds, 0 or more");
      clip.length = static_cast<float>(it->get<double>());
    } else {
      return UnknownKeyError(ctx, it.key());
    }
  }
  ctx.path = base;
  out = std::move(clip);
  return {};
}

}  // namespace Holdout
