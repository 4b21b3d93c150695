#pragma once
// The alert system of one world: whatever makes a noise (a gun, a blast, a
// death) hands a GeneratedAlert to Generate, and every listener standing
// within the alert's Range of its Position hears it, in registration order.
// Listeners are the agents' controllers (or anything else that implements
// IAlertListener and registers itself while enabled).
#include <vector>

#include "ai/spatial/generated_alert.h"
#include "engine/scene/world.h"

namespace Flintmarch {

class IAlertListener {
 public:
  // Where the listener hears from.
  virtual Holdout::Vector3 ListeningPosition() const = 0;
  virtual void OnAlert(const AI::GeneratedAlert& alert) = 0;

 protected:
  ~IAlertListener() = default;
};

class AlertSystem final : public Holdout::WorldSystem {
 public:
  explicit AlertSystem(Holdout::World&) {}
  static AlertSystem& Of(Holdout::World& world) { return world.System<AlertSystem>(); }

  // Appended unless already present.
  void Register(IAlertListener& listener);
  void Unregister(const IAlertListener& listener);
  std::size_t Count() const;

  // Delivers `alert` to the listeners within its range (distance ≤ Range);
  // returns how many heard it. A listener that registers while an alert is
  // delivered hears the next one; one that leaves hears no more. Alerts raised
  // while hearing one are delivered at once.
  int Generate(const AI::GeneratedAlert& alert);

 private:
  // Null where a listener left while an alert was being delivered; compacted
  // when the outermost delivery ends.
  std::vector<IAlertListener*> listeners_;
  int delivering_ = 0;
};

}  // namespace Flintmarch
