/*
 * Watches the reachability the device reports and holds the game behind a panel at time scale 0
 * while there is none. The routine begun in Start both freezes and unfreezes, while Update freezes
 * too and plays the retry animation. frozeTime_ records that the stop came from here and is
 * cleared on release. Retry_Function either releases the game at once or shrinks the panel body
 * and raises isRetryPressed, which Update then works off.
 */
#include "ads/no_internet.h"

#include <algorithm>

#include "ads/ad_instances.h"
#include "engine/app/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(NoInternet, "NoInternet", [](auto& c) {
  c.Field("Internet_Panel", &NoInternet::Internet_Panel);
  c.Field("panel", &NoInternet::panel);
  c.Field("isRetryPressed", &NoInternet::isRetryPressed);
  c.Method("Retry_Function", &NoInternet::Retry_Function);
})

NoInternet* NoInternet::instance(const Holdout::World& world) { return AdInstances::Get<NoInternet>(world); }

void NoInternet::Awake() {
  // The return keeps a duplicate, already marked for destruction, from also being made persistent.
  if (!AdInstances::Claim(*this)) {
    world().Destroy(&gameObject());
    return;
  }
  world().DontDestroyOnLoad(gameObject());
}

void NoInternet::Start() { StartRoutine(WatchReachability()); }

bool NoInternet::Reachable() const {
  return world().application().internetReachability() != Holdout::NetworkReachability::NotReachable;
}

void NoInternet::Freeze() {
  if (Holdout::GameObject* p = Internet_Panel.Get()) p->SetActive(true);
  world().time().timeScale = 0.0f;
  frozeTime_ = true;
}

// Hides the panel; gives time back only if this gate took it, so a pause
// screen that froze time stays paused.
void NoInternet::Unfreeze() {
  if (Holdout::GameObject* p = Internet_Panel.Get()) p->SetActive(false);
  if (frozeTime_) world().time().timeScale = 1.0f;
  frozeTime_ = false;
}

Holdout::Routine NoInternet::WatchReachability() {
  for (;;) {
    if (Reachable()) {
      Unfreeze();
    } else {
      Freeze();
      Holdout::Log::Info("Error. Check internet connection!");
    }
    // Waits by frame, not by game time, because the loop must go on polling while the time scale
    // is 0.
    co_await Holdout::NextFrame{};
  }
}

void NoInternet::Update() {
  if (!Reachable()) Freeze();
  if (!isRetryPressed) return;
  Holdout::GameObject* body = panel.Get();
  // With no body to animate the request is dropped, so the flag does not stay raised.
  if (!body) {
    isRetryPressed = false;
    return;
  }
  Holdout::Transform& t = body->transform();
  // Unscaled time, as the scaled delta is 0 while frozen. A 0.02 s frame gives a step of 0.04, so
  // the scale goes from 0 to 0.04 and then to 0.0784; a frame of 0.5 s or more finishes in one go.
  const float step = Holdout::Mathf::Clamp(2.0f * world().time().unscaledDeltaTime, 0.0f, 1.0f);
  const Holdout::Vector3 scale = Holdout::Vector3::Lerp(t.localScale(), Holdout::Vector3::one(), step);
  t.SetLocalScale(scale);
  // Each step covers a share of the remaining distance, so the scale creeps towards 1 and needs a
  // tolerance to end.
  if (Holdout::Mathf::Approximately(scale.x, 1.0f) && Holdout::Mathf::Approximately(scale.y, 1.0f) &&
      Holdout::Mathf::Approximately(scale.z, 1.0f))
    isRetryPressed = false;
}

void NoInternet::Retry_Function() {
  if (Reachable()) {
    world().time().timeScale = 1.0f;
    frozeTime_ = false;
    if (Holdout::GameObject* p = Internet_Panel.Get()) p->SetActive(false);
    return;
  }
  if (Holdout::GameObject* body = panel.Get()) body->transform().SetLocalScale(Holdout::Vector3::zero());
  isRetryPressed = true;
}

}  // namespace Kestrivane
