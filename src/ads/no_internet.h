#pragma once
// The connectivity gate: while the device reports no network it shows a
// blocking panel and freezes game time; the retry button pops the panel back
// to full size while still offline.
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace Kestrivane {

class NoInternet : public Holdout::Behaviour {
  HOLDOUT_CLASS(NoInternet, Holdout::Behaviour)
 public:
  Holdout::Ref<Holdout::GameObject> Internet_Panel;  // the blocking panel
  Holdout::Ref<Holdout::GameObject> panel;           // its animated body
  bool isRetryPressed = false;

  static NoInternet* instance(const Holdout::World& world);

  void Awake() override;
  void Start() override;
  void Update() override;
  void Retry_Function();

 private:
  bool Reachable() const;
  void Freeze();
  void Unfreeze();
  Holdout::Routine WatchReachability();
  // Time was frozen by this gate (and not by a pause screen): only then does
  // coming back online set the time scale to 1 again.
  bool frozeTime_ = false;
};

}  // namespace Kestrivane
