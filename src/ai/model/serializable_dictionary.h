#pragma once
// An identifier-keyed map that is persisted as two parallel lists, `keys`
// and `values`, element i of one belonging to element i of the other. The
// brain keeps its seven object maps in it and the runtime its per-agent
// tables. Iteration is in key order, so a saved brain is the same text each
// time it is saved.
#include <concepts>
#include <cstddef>
#include <map>
#include <type_traits>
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

  SerializableDictionary() = default;
  SerializableDictionary(const SerializableDictionary& o) : keys(o.keys), values(o.values), map_(o.map_) { Reindex(); }
  SerializableDictionary& operator=(const SerializableDictionary& o) {
    if (this != &o) {
      keys = o.keys;
      values = o.values;
      map_ = o.map_;
      Reindex();
    }
    return *this;
  }
  // The map's elements move with it, so the index stays valid.
  SerializableDictionary(SerializableDictionary&&) noexcept = default;
  SerializableDictionary& operator=(SerializableDictionary&&) noexcept = default;

  V* Find(const K& key) {
    if (Indexed(key)) return index_[static_cast<std::size_t>(key)];
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  const V* Find(const K& key) const {
    if (Indexed(key)) return index_[static_cast<std::size_t>(key)];
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool ContainsKey(const K& key) const { return Find(key) != nullptr; }
  // Inserts or replaces; the element stays where it is until removed.
  V& Set(const K& key, V value) {
    V& v = map_.insert_or_assign(key, std::move(value)).first->second;
    Note(key, &v);
    return v;
  }
  V& operator[](const K& key) {
    V& v = map_[key];
    Note(key, &v);
    return v;
  }
  bool Remove(const K& key) {
    if (map_.erase(key) == 0) return false;
    if (Indexed(key)) index_[static_cast<std::size_t>(key)] = nullptr;
    return true;
  }
  void Clear() {
    map_.clear();
    index_.clear();
  }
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
    Reindex();
  }

 private:
  // Small non-negative integer keys (graph identifiers) are also found
  // through a dense table of element addresses, kept beside the ordered map:
  // the runtime looks nodes and triggers up many times a frame. Keys from
  // kIndexLimit on are found in the map alone.
  static constexpr std::size_t kIndexLimit = 1024;
  static constexpr bool kIndexable = std::is_integral_v<K>;

  bool Indexed(const K& key) const {
    if constexpr (kIndexable) {
      return key >= 0 && static_cast<std::size_t>(key) < index_.size();
    } else {
      return false;
    }
  }
  void Note(const K& key, V* value) {
    if constexpr (kIndexable) {
      if (key < 0 || static_cast<std::size_t>(key) >= kIndexLimit) return;
      if (static_cast<std::size_t>(key) >= index_.size()) index_.resize(static_cast<std::size_t>(key) + 1, nullptr);
      index_[static_cast<std::size_t>(key)] = value;
    }
  }
  void Reindex() {
    index_.clear();
    for (auto& [k, v] : map_) Note(k, &v);
  }

  Map map_;
  std::vector<V*> index_;
};

}  // namespace Flintmarch::AI
