/*
 * Lists the alert type names in enumerator order, so Explosion (2) indexes "Explosion".
 */
#include "ai/spatial/generated_alert.h"

namespace Flintmarch::AI {

const std::vector<std::string>& EnumNames(AlertType) {
  static const std::vector<std::string> names = {"Noise", "Gunshot", "Explosion", "Death"};
  return names;
}

}  // namespace Flintmarch::AI
