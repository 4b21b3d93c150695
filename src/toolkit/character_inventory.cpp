/*
 * Finds the grenades still carried, and reads and copies weapon descriptions for scene data. A
 * description is built anew from its two item objects in Awake, Load and Copy, because its weapon
 * components are looked up from those items.
 */
#include "toolkit/character_inventory.h"

#include <algorithm>

#include "toolkit/grenade.h"

namespace Flintmarch {

HOLDOUT_REGISTER_CLASS(CharacterInventory, "CharacterInventory", [](auto& c) {
  c.Field("Weapons", &CharacterInventory::Weapons);
  c.Field("Grenades", &CharacterInventory::Grenades);
})

void CharacterInventory::Awake() {
  for (AI::WeaponDescription& w : Weapons) w = AI::WeaponDescription(w.RightItem(), w.LeftItem());
}

// Goes by list order, so repeated calls give the same grenade until it is lit, has exploded or is
// gone.
Grenade* CharacterInventory::NextGrenade() const {
  for (const auto& g : Grenades)
    if (Grenade* grenade = g.Get(); grenade && !grenade->IsActivated() && !grenade->HasExploded()) return grenade;
  return nullptr;
}

int CharacterInventory::GrenadeCount() const {
  return static_cast<int>(std::count_if(Grenades.begin(), Grenades.end(), [](const auto& g) {
    return g && !g->IsActivated() && !g->HasExploded();
  }));
}

}  // namespace Flintmarch

namespace Holdout {

std::string FieldCodec<Flintmarch::AI::WeaponDescription>::Load(Flintmarch::AI::WeaponDescription& out,
                                                                 const nlohmann::json& j, ReadContext& ctx) {
  if (!j.is_object()) return JsonTypeError(ctx, "an object with RightItem and LeftItem");
  // Both keys are optional and may come in either order. A missing one leaves its item null, while
  // an unknown one is an error.
  Ref<GameObject> items[2];
  const char* keys[2] = {"RightItem", "LeftItem"};
  const std::string base = ctx.path;
  for (auto it = j.begin(); it != j.end(); ++it) {
    // The path names the current key so that an error points at it. It returns to the base only
    // after every key was read.
    ctx.path = base + "." + it.key();
    const auto key = std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; });
    if (key == std::end(keys)) return UnknownKeyError(ctx, it.key());
    if (auto err = FieldCodec<Ref<GameObject>>::Load(items[key - std::begin(keys)], it.value(), ctx); !err.empty())
      return err;
  }
  ctx.path = base;
  out = Flintmarch::AI::WeaponDescription(items[0].Get(), items[1].Get());
  return {};
}

void FieldCodec<Flintmarch::AI::WeaponDescription>::Copy(Flintmarch::AI::WeaponDescription& dst,
                                                          const Flintmarch::AI::WeaponDescription& src,
                                                          const RefRemap& remap) {
  // Both items pass through remap, so a copied character's weapon can refer to the copy's own
  // child objects instead of the source's.
  auto item = [&](GameObject* o) { return Ref<GameObject>::FromUntyped(remap(ObjectRef(o))).Get(); };
  dst = Flintmarch::AI::WeaponDescription(item(src.RightItem()), item(src.LeftItem()));
}

}  // namespace Holdout
