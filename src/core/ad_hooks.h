#pragma once
// The seam between the interface flow and advertising. The UI manager asks
// for a banner when it starts and for an interstitial when a screen switch
// requests one, but only when an ad router is present; the game runs the
// same without one. The router lives in the ads library, which the UI does
// not depend on, so it registers itself here, in its world:
//
//   world().System<Kestrivane::UiAdHooks>().SetRouter(this);   // in its Awake
//
// The slot holds a handle, so a destroyed router simply reads as absent.
#include <concepts>

#include "engine/scene/world.h"

namespace Kestrivane {

// What the interface flow asks of the ad router.
class IUiAdRouter {
 public:
  virtual ~IUiAdRouter() = default;
  virtual void ShowBanner() = 0;
  // The interstitial of the Play placement: the one a screen switch requests.
  virtual void ShowPlayInterstitial() = 0;
};

class UiAdHooks final : public Holdout::WorldSystem {
 public:
  explicit UiAdHooks(Holdout::World&) {}

  // `router` must be a component implementing IUiAdRouter; null clears the slot.
  template <class R>
    requires std::derived_from<R, Holdout::Component> && std::derived_from<R, IUiAdRouter>
  void SetRouter(R* router) {
    router_ = router;
  }
  void ClearRouter() { router_ = nullptr; }

  // The registered router while its component lives, else null.
  IUiAdRouter* router() const { return dynamic_cast<IUiAdRouter*>(router_.Get()); }

  // The router of `world`, or null when none registered (or it is gone).
  static IUiAdRouter* Find(const Holdout::World& world) {
    const auto* hooks = world.FindSystem<UiAdHooks>();
    return hooks ? hooks->router() : nullptr;
  }

 private:
  Holdout::Ref<Holdout::Component> router_;
};

}  // namespace Kestrivane
