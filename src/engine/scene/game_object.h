#pragma once
// A scene object: name, tag, layer, active flag, a Transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace Holdout {

class GameObject final : public Object {
  HOLDOUT_CLASS(GameObject, Object)
 public:
  GameObject();
  ~GameObject() override;

  const std::string& GetName() const override { return name_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  // Layers are 0..31; anything else is clamped into range.
  void SetLayer(int l) { layer_ = l < 0 ? 0 : (l > 31 ? 31 : l); }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Activation runs Awake/OnEnable below it; deactivation runs OnDisable.
  void SetActive(bool on);

  Transform& transform() const { return *transform_; }

  // Adds a component; on an active object its Awake and OnEnable run at once.
  template <class T>
  T& AddComponent();
  Component* AddComponent(const ClassInfo& cls);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its children depth-first; inactive ones only on request.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponent(const ClassInfo& cls) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  std::string name_ = "GameObject";
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dontDestroyOnLoad_ = false;
  std::size_t ownerIndex_ = 0;  // place in the world's owning storage
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// ---------------------------------------------------------------------------

namespace detail {
// A class that declares itself with HOLDOUT_CLASS is recognised by the class
// registry's chain of bases, a few pointer compares; interfaces and classes
// that do not declare themselves fall back to dynamic_cast.
template <class T>
concept DeclaredComponent = std::is_base_of_v<Component, T> && requires { typename T::ThisClass; } &&
                            std::is_same_v<typename T::ThisClass, T>;

template <class T>
T* ComponentAs(Component* c) {
  if constexpr (DeclaredComponent<T>)
    return c->GetClassInfo().IsA(T::StaticClass()) ? static_cast<T*>(c) : nullptr;
  else
    return dynamic_cast<T*>(c);
}
}  // namespace detail

// Liveness is the engine's (asked of the Component), never a same-named
// member of T: an actor's IsAlive says whether its character lives, and a
// dead character's actor must still be found.
template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = detail::ComponentAs<T>(c.get()); t && c->IsAlive()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = detail::ComponentAs<T>(c.get()); t && c->IsAlive()) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* child : transform_->children())
    for (T* t : child->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent())
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_->GetComponentInParent<T>();
}

// References in editor fields: written as {"ref": "<object id>"} (optionally
// with "component": "<class name>"), or null. A component-typed reference to
// an object resolves to that object's component of the field's type.
template <class T>
struct FieldCodec<Ref<T>> {
  static const char* TypeName() { return "reference"; }
  static std::string Load(Ref<T>& out, const nlohmann::json& j, ReadContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return {};
    }
    std::string error;
    const ObjectRef r = ctx.ResolveRef(j, error);
    if (!error.empty()) return error;
    Object* o = r.Get();
    if constexpr (std::is_base_of_v<Component, T>) {
      if (auto* go = dynamic_cast<GameObject*>(o)) o = go->GetComponent<T>();
    }
    auto* typed = dynamic_cast<T*>(o);
    if (!typed) return JsonTypeError(ctx, "a reference to an object with the field's type");
    out = typed;
    return {};
  }
  static void Copy(Ref<T>& dst, const Ref<T>& src, const RefRemap& remap) {
    dst = Ref<T>::FromUntyped(remap(src.untyped()));
  }
};

}  // namespace Holdout
