#pragma once
// The grenades of a world that the AI watches (to flee from them or to judge a
// throw). A grenade component implements IGrenade and registers itself while
// it is enabled.
#include <vector>

#include "engine/math/vector.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

class IGrenade {
 public:
  virtual Holdout::GameObject& GetGrenadeObject() const = 0;
  virtual bool IsActivated() const = 0;
  // [s] until the explosion; the full fuse before activation.
  virtual float TimeLeft() const = 0;
  // [s] the fuse.
  virtual float GetTimer() const = 0;
  // [m]
  virtual float GetExplosionRadius() const = 0;
  // How much of its speed a bounce keeps (0..1).
  virtual float GetBounciness() const = 0;

 protected:
  ~IGrenade() = default;
};

// Per world, in registration order.
class GrenadeList final : public Holdout::WorldSystem {
 public:
  explicit GrenadeList(Holdout::World&) {}
  static GrenadeList& Of(Holdout::World& world) { return world.System<GrenadeList>(); }

  // Appended unless already present.
  void Register(IGrenade& grenade);
  void Unregister(IGrenade& grenade);
  const std::vector<IGrenade*>& All() const { return list_; }
  int Count() const { return static_cast<int>(list_.size()); }

 private:
  std::vector<IGrenade*> list_;
};

}  // namespace Flintmarch::AI
