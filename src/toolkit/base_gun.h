#pragma once
// A gun: one ray per bullet from the gun along its aim, at a fire rate, out
// of a magazine that a timed reload refills. A bullet that hits an object
// carrying an IDamageable logs "Attackinggggggggggggggggg" and hurts it by
// Damage. The bearer's own body (colliders on the gun's object and on the
// objects above it) never stops its bullets.
//
// The body decides when to pull the trigger: it calls Fire (along the gun's
// forward) or FireAt (toward a point) on each frame it wants to shoot, and
// the gun keeps its own rate.
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"

namespace Flintmarch {

class BaseGun : public Holdout::Behaviour {
  HOLDOUT_CLASS(BaseGun, Holdout::Behaviour)
 public:
  float Damage = 10.0f;       // per bullet
  float Rate = 10.0f;         // [bullets/s]; 0 or less: the gun does not fire
  float Distance = 100.0f;    // [m] reach of a bullet
  int MagazineSize = 30;      // bullets a full magazine holds
  int LoadedBulletsLeft = 30;
  float ReloadDuration = 2.0f;  // [s]
  bool AutoReload = false;      // start a reload when the magazine runs empty
  std::int32_t Layers = Holdout::Physics::DefaultRaycastLayers;  // what bullets can hit (layer mask)

  void Update() override;

  // Shoots one bullet along the gun's forward when it is ready: not reloading,
  // a bullet loaded, and the time since the last shot at least 1 / Rate.
  // True when a bullet was fired.
  bool Fire();
  bool FireAt(Holdout::Vector3 target);

  // Starts a reload when the gun can load; true when one started.
  bool Reload();
  // The magazine is not full and no reload is running.
  bool CanLoad() const;
  bool IsReloading() const { return reloadLeft_ > 0.0f; }
  // Ready to shoot on this call.
  bool CanFire() const;

 private:
  bool Shoot(Holdout::Vector3 direction);

  float cooldown_ = 0.0f;    // [s] until the next bullet may leave
  float reloadLeft_ = 0.0f;  // [s] of the running reload
};

}  // namespace Flintmarch
