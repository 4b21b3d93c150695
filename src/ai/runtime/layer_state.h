#pragma once
// The runtime record of one brain layer inside an agent's State: the node
// and extension states of the entered nodes, the layer's current node, its
// freeze override and its two event queues.
#include <cstddef>
#include <utility>
#include <vector>

#include "ai/runtime/action_state.h"
#include "ai/runtime/event_desc.h"

namespace Flintmarch::AI {

// An int-keyed table kept in insertion order in one contiguous vector: the
// handful of entered nodes of a layer is found faster by a scan than by a
// tree, and the storage is reused once grown.
template <class V>
class FlatStateMap {
 public:
  V* Find(int key) {
    for (auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  const V* Find(int key) const {
    for (const auto& e : entries_)
      if (e.first == key) return &e.second;
    return nullptr;
  }
  bool ContainsKey(int key) const { return Find(key) != nullptr; }
  // Stores under `key`; true when the key is new.
  bool Set(int key, const V& value) {
    if (V* v = Find(key)) {
      *v = value;
      return false;
    }
    entries_.emplace_back(key, value);
    return true;
  }
  bool Remove(int key) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].first == key) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  }
  std::size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  void Clear() { entries_.clear(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<std::pair<int, V>> entries_;
};

struct LayerState {
  using ActionStateMap = FlatStateMap<NodeState>;
  using ExtensionStateMap = FlatStateMap<ExtensionState>;
  using IntList = std::vector<int>;

  // Id of the deepest active action node; 0 for none.
  int CurrentNode = 0;
  ActionStateMap ActionStates;
  ExtensionStateMap ExtensionStates;
  // The keys of the two maps, in insertion order.
  IntList ActiveActions;
  IntList ActiveExtensions;
  // The freeze override; in force only while HasFreezeValue is set (else
  // the brain layer's IsFreezingLayersAbove decides).
  bool IsFreezingAboveLayers = false;
  bool HasFreezeValue = false;
  // The layer must (re-)enter through its entry.
  bool IsEntry = true;
  // Events the layer's triggers may consume in this pass.
  std::vector<EventDesc> CurrentEvents;
  // Events fed while the layer is being updated; they become current at the
  // end of the pass.
  std::vector<EventDesc> FutureEvents;
  bool _isUpdating = false;

  // The stored record, or an all-zero one.
  NodeState GetActionState(int id) const;
  void SetState(int id, const NodeState& value);
  void RemoveActionState(int id);
  ExtensionState GetExtensionState(int id) const;
  void SetState(int id, const ExtensionState& value);
  void RemoveExtensionState(int id);
  // Queues a copy: to FutureEvents while the layer is updating, else to CurrentEvents.
  void Add(const EventDesc& desc);
  // Back to the entry; node states, events and freeze flags stay.
  void ReInit();
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return _isUpdating; }
};

}  // namespace Flintmarch::AI
