/*
 * Holds plain pointers to the listeners and calls those in range, counting nested deliveries so
 * that entries keep their places while a loop walks the list.
 */
#include "toolkit/alerts.h"

#include <algorithm>
#include <cmath>

namespace Flintmarch {

void AlertSystem::Register(IAlertListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
}

void AlertSystem::Unregister(const IAlertListener& listener) {
  const auto it = std::find(listeners_.begin(), listeners_.end(), &listener);
  if (it == listeners_.end()) return;
  // Erasing here would shift later entries under the running loop and make it skip one.
  if (delivering_ > 0) {
    *it = nullptr;
  } else {
    listeners_.erase(it);
  }
}

std::size_t AlertSystem::Count() const {
  return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](auto* l) { return l; }));
}

int AlertSystem::Generate(const AI::GeneratedAlert& alert) {
  const Holdout::Vector3 at = alert.Position;
  // The negated comparison also turns away a NaN range, which a plain test for less than zero
  // would let through.
  if (!(alert.Range >= 0.0f) || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return 0;
  const float rangeSquared = alert.Range * alert.Range;
  ++delivering_;
  int heard = 0;
  // The count is fixed and the entries are reached by index because OnAlert may register a
  // listener and make the vector reallocate.
  const std::size_t count = listeners_.size();
  for (std::size_t i = 0; i < count; ++i) {
    IAlertListener* l = listeners_[i];
    if (!l || (l->ListeningPosition() - at).sqrMagnitude() > rangeSquared) continue;
    l->OnAlert(alert);
    ++heard;
  }
  if (--delivering_ == 0) std::erase(listeners_, nullptr);
  return heard;
}

}  // namespace Flintmarch
