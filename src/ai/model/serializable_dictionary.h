#pragma once
// An identifier-keyed map that is persisted as two parallel lists, `keys`
// and `values`, element i of one belonging to element i of the other. The
// brain keeps its seven object maps in it and the runtime its per-agent
// tables. Iteration is in key order, so a saved brain is the same text each
// time it is saved.
#include <concepts>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace Flintmarch::AI {

template <class K, class V>
class SerializableDictionary {
 public:
  using Map = std::map<K, V>;
  using iterator = typename Map::iterator;
  using const_iterator = typename Map::const_iterator;

  // The persisted form, filled by OnBeforeSerialize and read by OnAfterDeserialize.
  std::vector<K> keys;
  std::vector<V> values;

  V* Find(const K& key) {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  const V* Find(const K& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool ContainsKey(const K& key) const { return map_.find(key) != map_.end(); }
  // Inserts or replaces; the element stays where it is until removed.
  V& Set(const K& key, V value) { return map_.insert_or_assign(key, std::move(value)).first->second; }
  V& operator[](const K& key) { return map_[key]; }
  bool Remove(const K& key) { return map_.erase(key) > 0; }
  void Clear() { map_.clear(); }
  std::size_t Count() const { return map_.size(); }
  bool Empty() const { return map_.empty(); }

  iterator begin() { return map_.begin(); }
  iterator end() { return map_.end(); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }

  // Lists every entry in iteration order.
  void OnBeforeSerialize()
    requires std::copy_constructible<V>
  {
    keys.clear();
    values.clear();
    for (const auto& [k, v] : map_) {
      keys.push_back(k);
      values.push_back(v);
    }
  }
  // Rebuilds the map from the lists (a later duplicate key replaces an
  // earlier one; elements past the shorter list are ignored). The lists are
  // consumed.
  void OnAfterDeserialize() {
    map_.clear();
    const std::size_t n = keys.size() < values.size() ? keys.size() : values.size();
    for (std::size_t i = 0; i < n; ++i) map_.insert_or_assign(keys[i], std::move(values[i]));
    keys.clear();
    values.clear();
  }

 private:
  Map map_;
};

}  // namespace Flintmarch::AI
