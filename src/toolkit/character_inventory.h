#pragma once
// What a character carries: its weapons, in order, and its grenades. A weapon
// is the item held in the right hand (a gun or a melee weapon) and an optional
// left-hand item; items are the character's own child objects, shown while
// held. Grenades are inactive child objects until one is thrown.
//
// Scene files write a weapon as {"RightItem": {"ref": id}, "LeftItem": ...}.
#include <span>
#include <vector>

#include "ai/spatial/weapon_description.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace Flintmarch {

class Grenade;

class CharacterInventory : public Holdout::Behaviour, public AI::ICharacterInventory {
  HOLDOUT_CLASS(CharacterInventory, Holdout::Behaviour)
 public:
  std::vector<AI::WeaponDescription> Weapons;
  std::vector<Holdout::Ref<Grenade>> Grenades;

  // Looks the weapons' components up again: when the fields were read, the
  // items' own components may not have been attached yet.
  void Awake() override;

  std::span<const AI::WeaponDescription> GetWeapons() const override { return Weapons; }
  // The first grenade still carried (alive, not lit), or null.
  Grenade* NextGrenade() const;
  int GrenadeCount() const;
};

}  // namespace Flintmarch

namespace Holdout {

template <>
struct FieldCodec<Flintmarch::AI::WeaponDescription> {
  static const char* TypeName() { return "weapon"; }
  static std::string Load(Flintmarch::AI::WeaponDescription& out, const nlohmann::json& j, ReadContext& ctx);
  static void Copy(Flintmarch::AI::WeaponDescription& dst, const Flintmarch::AI::WeaponDescription& src,
                   const RefRemap& remap);
};

}  // namespace Holdout
