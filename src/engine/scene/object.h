#pragma once
// Object identity and handles. Every GameObject and Component lives in one
// slot of its World's slot table; a handle is (world, slot, generation), so a
// destroyed object, or a slot reused by a newer one, reads as null.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/class_registry.h"

namespace Holdout {

class World;
class Object;
class GameObject;
class Component;

// The slots of one world. Slot 0 is never used, so a zero handle is null.
class SlotTable {
 public:
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 0;
  };
  explicit SlotTable(World* world) : world_(world), slots_(1) {}

  World* world() const { return world_; }
  Object* Find(std::uint32_t slot, std::uint32_t generation) const {
    const Slot& s = slots_[slot];
    return s.generation == generation ? s.object : nullptr;
  }

 private:
  friend class World;
  World* world_;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

class Object : public Reflectable {
  HOLDOUT_CLASS(Object, Reflectable)
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ~Object() override = default;

  World& world() const { return *table_->world(); }
  const SlotTable& slotTable() const { return *table_; }
  // Stable while the object lives; never reused by another live object.
  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }
  // Engine-style numeric identity: unique across the world's history.
  std::uint64_t GetInstanceID() const { return (std::uint64_t{generation_} << 32) | slot_; }

  virtual const std::string& GetName() const = 0;
  // False once Destroy has been requested (it completes at the end of the frame).
  bool IsAlive() const { return table_ != nullptr && !destroyRequested_; }

 private:
  friend class World;
  const SlotTable* table_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;

 protected:
  bool destroyRequested_ = false;
};

// An untyped handle to any Object. Zero slot is null.
class ObjectRef {
 public:
  constexpr ObjectRef() = default;
  ObjectRef(const Object* o)  // NOLINT: handles convert from pointers like engine references do
      : table_(o ? &o->slotTable() : nullptr), slot_(o ? o->slot() : 0), generation_(o ? o->generation() : 0) {}
  ObjectRef(std::nullptr_t) {}

  // The object, or null when it was never set or has been destroyed.
  Object* Get() const { return table_ ? table_->Find(slot_, generation_) : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  // True when the handle names some object, alive or not.
  bool IsSet() const { return slot_ != 0; }
  World* world() const { return table_ ? table_->world() : nullptr; }
  std::uint32_t slot() const { return slot_; }
  std::uint32_t generation() const { return generation_; }

  // Identity: the same slot and generation of the same world.
  bool operator==(const ObjectRef& o) const {
    return table_ == o.table_ && slot_ == o.slot_ && generation_ == o.generation_;
  }

 private:
  const SlotTable* table_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

// A typed handle. Reads as null once its target is destroyed.
template <class T>
class Ref {
 public:
  constexpr Ref() = default;
  Ref(T* p) : ref_(p) {}  // NOLINT
  Ref(std::nullptr_t) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ref_(o.untyped()) {}  // NOLINT

  // Checked conversion from an untyped handle: null when the target is not a T.
  static Ref FromUntyped(const ObjectRef& r) {
    Ref out;
    if (dynamic_cast<T*>(r.Get())) out.ref_ = r;
    return out;
  }

  T* Get() const { return static_cast<T*>(ref_.Get()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsSet() const { return ref_.IsSet(); }
  const ObjectRef& untyped() const { return ref_; }

  bool operator==(const Ref& o) const { return ref_ == o.ref_; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  ObjectRef ref_;
};

}  // namespace Holdout
