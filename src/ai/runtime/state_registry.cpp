/*
 * Keeps registrations in a table of recycled slots, with a generation per slot so that an old
 * handle stops resolving. Register and Unregister must keep the entries, the free list, the order
 * list and the index by object slot in step. A lookup by object goes through that index to a
 * handle, and Get turns the handle into a State.
 */
#include "ai/runtime/state_registry.h"

#include <algorithm>

#include "ai/runtime/state.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

StateHandle StateRegistry::Register(State& state, const Holdout::GameObject& object) {
  // Dropping an earlier registration first keeps a State in the order list at most once.
  // Registering again from slot 0, generation 1, frees the slot at 2 and takes it back at 3, so
  // the first handle no longer resolves.
  Unregister(state);
  std::uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  }
  Entry& e = entries_[slot];
  e.state = &state;
  e.object = &object;
  // A new entry goes from 0 to 1, so a default handle {0, 0} doesn't match it.
  ++e.generation;
  order_.push_back(slot);
  const std::uint32_t objectSlot = object.slot();
  if (byObjectSlot_.size() <= objectSlot) byObjectSlot_.resize(objectSlot + 1, 0);
  byObjectSlot_[objectSlot] = slot + 1;
  ++count_;
  if (observer_) state.SetObserver(observer_);
  return {slot, e.generation};
}

void StateRegistry::Unregister(const State& state) {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const std::uint32_t slot = order_[i];
    Entry& e = entries_[slot];
    if (e.state != &state) continue;
    const std::uint32_t objectSlot = e.object.slot();
    // Another State may have registered for the same object since; its index entry must survive
    // this removal.
    if (objectSlot < byObjectSlot_.size() && byObjectSlot_[objectSlot] == slot + 1) byObjectSlot_[objectSlot] = 0;
    e.state = nullptr;
    e.object = nullptr;
    ++e.generation;
    free_.push_back(slot);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(i));
    --count_;
    return;
  }
}

void StateRegistry::SetObserver(StateObserver* observer) {
  observer_ = observer;
  for (std::uint32_t slot : order_) entries_[slot].state->SetObserver(observer);
}

State* StateRegistry::Get(StateHandle handle) const {
  if (handle.Slot >= entries_.size()) return nullptr;
  const Entry& e = entries_[handle.Slot];
  return e.generation == handle.Generation ? e.state : nullptr;
}

StateHandle StateRegistry::HandleOf(const Holdout::GameObject* object) const {
  if (!object) return {};
  const std::uint32_t objectSlot = object->slot();
  if (objectSlot >= byObjectSlot_.size() || byObjectSlot_[objectSlot] == 0) return {};
  const std::uint32_t slot = byObjectSlot_[objectSlot] - 1;
  const Entry& e = entries_[slot];
  // The object slot may have been reused by a newer object.
  if (!e.state || !(e.object == Holdout::ObjectRef(object))) return {};
  return {slot, e.generation};
}

State* StateRegistry::Find(const Holdout::GameObject* object) const { return Get(HandleOf(object)); }

std::vector<State*> StateRegistry::All() const {
  std::vector<State*> out;
  out.reserve(order_.size());
  for (std::uint32_t slot : order_) out.push_back(entries_[slot].state);
  return out;
}

void StateRegistry::FeedAll(const EventDesc& desc, bool isHeard) {
  // A state fed here may register or unregister others; walk a snapshot of handles.
  std::vector<StateHandle> handles;
  handles.reserve(order_.size());
  for (std::uint32_t slot : order_) handles.push_back({slot, entries_[slot].generation});
  // A State registered during the walk misses this event, and one unregistered before its turn no
  // longer matches its generation and is skipped.
  for (StateHandle h : handles)
    if (State* s = Get(h)) s->Feed(desc, isHeard);
}

}  // namespace Flintmarch::AI
