/*
 * Keeps a small table from class to pool-creating function, which Add fills and Find searches from
 * the front, comparing classes by address.
 */
#include "core/pool_managers.h"

namespace Kestrivane {

std::vector<std::pair<const Holdout::ClassInfo*, PoolManagers::CreatePoolFn>>& PoolManagers::Table() {
  // Built on first use, so Add works during static initialisation in whatever order the source
  // files run.
  static std::vector<std::pair<const Holdout::ClassInfo*, CreatePoolFn>> table;
  return table;
}

bool PoolManagers::Add(const Holdout::ClassInfo& cls, CreatePoolFn createPool) {
  // Adding the same pair again succeeds without a second entry; a different function for a known
  // class is refused and the first stays.
  for (const auto& [known, fn] : Table())
    if (known == &cls) return fn == createPool;
  Table().emplace_back(&cls, createPool);
  return true;
}

PoolManagers::CreatePoolFn PoolManagers::Find(const Holdout::ClassInfo& cls) {
  for (const auto& [known, fn] : Table())
    if (known == &cls) return fn;
  return nullptr;
}

}  // namespace Kestrivane
