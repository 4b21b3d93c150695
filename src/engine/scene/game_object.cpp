/*
 * Hands activation and attachment to the world, and creates or finds components by run-time class.
 */
#include "engine/scene/game_object.h"

#include "engine/scene/world.h"

namespace Holdout {

HOLDOUT_REGISTER_CLASS(GameObject, "GameObject", [](auto& c) { c.Method("SetActive", &GameObject::SetActive); })

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) { world().SetActive(*this, on); }

Component* GameObject::AddComponent(const ClassInfo& cls) {
  // An object has a single transform_, so a further Transform is refused along with anything that
  // isn't a component.
  if (!cls.IsA(Component::StaticClass()) || cls.IsA(Transform::StaticClass())) return nullptr;
  std::unique_ptr<Reflectable> obj = cls.Create();
  auto* c = dynamic_cast<Component*>(obj.get());
  if (!c) return nullptr;
  // Released only after the cast succeeds; on the earlier return obj still frees the instance.
  obj.release();
  world().AttachComponent(*this, std::unique_ptr<Component>(c));
  return c;
}

Component* GameObject::GetComponent(const ClassInfo& cls) const {
  for (const auto& c : components_)
    if (c->IsAlive() && c->IsA(cls)) return c.get();
  return nullptr;
}

}  // namespace Holdout
