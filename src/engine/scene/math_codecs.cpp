/*
 * Fills a float array from a JSON array or keyed object, refusing a wrong length, a missing key or
 * a non-number.
 */
#include "engine/scene/math_codecs.h"

namespace Holdout::detail {

bool ReadFloats(const nlohmann::json& j, const char* const* keys, int n, float* out) {
  if (j.is_array()) {
    if (j.size() != static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i) {
      if (!j[static_cast<std::size_t>(i)].is_number()) return false;
      out[i] = j[static_cast<std::size_t>(i)].get<float>();
    }
  } else if (j.is_object()) {
    if (j.size() != static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i) {
      if (!j.contains(keys[i]) || !j[keys[i]].is_number()) return false;
      out[i] = j[keys[i]].get<float>();
    }
  } else {
    return false;
  }
  // A number such as 1e300 fits a double but not a float, so finiteness is tested after narrowing.
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(out[i])) return false;
  return true;
}

}  // namespace Holdout::detail
