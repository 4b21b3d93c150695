#pragma once
// A gun: one ray per bullet from the gun along its aim, at a fire rate, out
// of a magazine that a timed reload refills. A bullet that hits an object
// carrying an IDamageable logs "Attackinggggggggggggggggg" and hurts it by
// Damage. The bearer's own body (colliders on the gun's object and on the
// objects above it) never stops its bullets.
//
// The body decides when to pull the trigger: it calls Fire (along the gun's
// forward) or FireAt (toward a point) on each frame it wants to shoot, and
// the gun keeps its own rate. Every shot raises a gunshot alert that carries
// AlertRange, naming the actor that carries the gun (if any).
//
// Bullets: the magazine holds LoadedBulletsLeft; BulletInventory more are
// carried beside it (negative: as many as wanted). A reload fills the magazine
// from them.
#include <cstdint>

#include "ai/spatial/weapon_description.h"
#include "engine/math/vector.h"
#include "engine/physics/physics.h"
#include "engine/scene/component.h"

namespace Flintmarch {

class BaseGun : public Holdout::Behaviour, public AI::IGun {
  HOLDOUT_CLASS(BaseGun, Holdout::Behaviour)
 public:
  float Damage = 10.0f;       // per bullet
  float Rate = 10.0f;         // [bullets/s]; 0 or less: the gun does not fire
  float Distance = 100.0f;    // [m] reach of a bullet
  int MagazineSize = 30;      // bullets a full magazine holds
  int LoadedBulletsLeft = 30;
  int BulletInventory = -1;   // carried beside the magazine; negative: unlimited
  float ReloadDuration = 2.0f;  // [s]
  bool AutoReload = false;      // start a reload when the magazine runs empty
  std::int32_t Layers = Holdout::Physics::DefaultRaycastLayers;  // what bullets can hit (layer mask)
  AI::WeaponType Type = AI::WeaponType::Rifle;
  float AlertRange = 25.0f;  // [m] how far a shot is heard

  void Update() override;

  // Shoots one bullet along the gun's forward when it is ready: not reloading,
  // a bullet loaded, and the time since the last shot at least 1 / Rate.
  // True when a bullet was fired.
  bool Fire();
  bool FireAt(Holdout::Vector3 target);

  // Starts a reload when the gun can load; true when one started.
  bool Reload();
  // The magazine is not full, no reload is running and bullets are left to load.
  bool CanLoad() const override;
  // Bullets in the magazine and beside it; the largest int when unlimited.
  int TotalBulletsLeft() const;

  int GetLoadedBulletsLeft() const override { return LoadedBulletsLeft; }
  int GetTotalBulletsLeft() const override { return TotalBulletsLeft(); }
  AI::WeaponType GetWeaponType() const override { return Type; }
  bool IsReloading() const { return reloadLeft_ > 0.0f; }
  // Ready to shoot on this call.
  bool CanFire() const;

 private:
  bool Shoot(Holdout::Vector3 direction);
  void FinishReload();
  void RaiseAlert();
  // The character carrying the gun (the object of the actor above it), or null.
  Holdout::GameObject* Bearer() const;

  float cooldown_ = 0.0f;    // [s] until the next bullet may leave
  float reloadLeft_ = 0.0f;  // [s] of the running reload
};

}  // namespace Flintmarch
