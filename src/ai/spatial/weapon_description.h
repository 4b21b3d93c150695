#pragma once
// What the AI sees of a body's weapons. The guns and melee weapons are the
// toolkit's components; the AI reads them through the small roles below, so
// it never includes the toolkit.
#include <span>

#include "ai/model/value.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

// A gun component as the AI reads it.
class IGun {
 public:
  // Bullets in the magazine.
  virtual int GetLoadedBulletsLeft() const = 0;
  // Bullets left in all, the magazine included.
  virtual int GetTotalBulletsLeft() const = 0;
  // The gun can be reloaded now (magazine not full, no reload running, bullets to load).
  virtual bool CanLoad() const = 0;
  virtual WeaponType GetWeaponType() const = 0;

 protected:
  ~IGun() = default;
};

// A melee weapon component (a knife, a machete, fists).
class IMelee {
 public:
  virtual WeaponType GetWeaponType() const = 0;

 protected:
  ~IMelee() = default;
};

// A weapon of a body: the item held in the right hand and the one in the left,
// with the gun and melee components found on them. Held by handle, so a
// destroyed item reads as none.
class WeaponDescription {
 public:
  WeaponDescription() = default;
  // Finds the gun and the melee components on the items (either may be null).
  WeaponDescription(Holdout::GameObject* rightItem, Holdout::GameObject* leftItem = nullptr);

  Holdout::GameObject* RightItem() const { return right_.Get(); }
  Holdout::GameObject* LeftItem() const { return left_.Get(); }

  // No right-hand item.
  bool IsNull() const { return RightItem() == nullptr; }
  // The gun component of the right-hand item, or null.
  IGun* Gun() const;
  // The melee components of the right-hand and left-hand items, or null.
  IMelee* RightMelee() const;
  IMelee* LeftMelee() const;
  bool HasMelee() const { return RightMelee() != nullptr || LeftMelee() != nullptr; }

  // The same items in the same hands.
  bool operator==(const WeaponDescription& other) const {
    return right_ == other.right_ && left_ == other.left_;
  }

 private:
  Holdout::Ref<Holdout::GameObject> right_;
  Holdout::Ref<Holdout::GameObject> left_;
  Holdout::ObjectRef gun_;
  Holdout::ObjectRef rightMelee_;
  Holdout::ObjectRef leftMelee_;
};

// A character's inventory as the AI reads it: its weapons, in order.
class ICharacterInventory {
 public:
  virtual std::span<const WeaponDescription> GetWeapons() const = 0;

 protected:
  ~ICharacterInventory() = default;
};

}  // namespace Flintmarch::AI
