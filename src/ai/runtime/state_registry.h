#pragma once
// The States of every AI agent of one world, in registration order: how
// agents find their friends and how the controllers broadcast deaths,
// resurrections and spawns. The agent controller registers its State when it
// wakes and unregisters it before it goes.
#include <cstdint>
#include <vector>

#include "ai/runtime/event_desc.h"
#include "engine/scene/world.h"

namespace Flintmarch::AI {

class State;
class StateObserver;

// A registration that reads as none once the State has been unregistered.
struct StateHandle {
  std::uint32_t Slot = 0;
  std::uint32_t Generation = 0;
  constexpr bool operator==(const StateHandle&) const = default;
};

class StateRegistry : public Holdout::WorldSystem {
 public:
  explicit StateRegistry(Holdout::World&) {}
  static StateRegistry& Of(Holdout::World& world) { return world.System<StateRegistry>(); }

  // Registers `state` as the agent driving `object`; registering again moves it.
  StateHandle Register(State& state, const Holdout::GameObject& object);
  void Unregister(const State& state);
  // The State of a registration, or null once it is gone.
  State* Get(StateHandle handle) const;
  // The State driving `object`, or null.
  State* Find(const Holdout::GameObject* object) const;
  StateHandle HandleOf(const Holdout::GameObject* object) const;
  // Live registrations in registration order.
  std::vector<State*> All() const;
  std::size_t Count() const { return count_; }

  // Feeds `desc` to every registered State, itself included, in registration order.
  void FeedAll(const EventDesc& desc, bool isHeard);

  // The watcher given to every State registered from now on (and to those
  // registered already); null for none.
  void SetObserver(StateObserver* observer);
  StateObserver* Observer() const { return observer_; }

  // The State the graph editor shows live (editor use only).
  State* EditorEditedState = nullptr;

 private:
  struct Entry {
    State* state = nullptr;
    Holdout::ObjectRef object;
    std::uint32_t generation = 0;
  };
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  // Live registration slots in registration order.
  std::vector<std::uint32_t> order_;
  // Registration slot + 1 by the object's slot in the world, 0 for none.
  std::vector<std::uint32_t> byObjectSlot_;
  std::size_t count_ = 0;
  StateObserver* observer_ = nullptr;
};

}  // namespace Flintmarch::AI
