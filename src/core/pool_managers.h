#pragma once
// The pool manager of each pooled class, by class, for callers that know the
// class only by its registered name (pool configuration assets). Every
// GenericPoolManager<T> used anywhere in the program enters itself here at
// start-up, so a class can be pooled by name exactly when some code can spawn
// from its pool.
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/game_object.h"

namespace Kestrivane {

class PoolManagers {
 public:
  using CreatePoolFn = void (*)(Holdout::Ref<Holdout::GameObject> prefab, const std::string& scriptName,
                                int poolSize, bool preseed);

  static bool Add(const Holdout::ClassInfo& cls, CreatePoolFn createPool);
  // CreatePool of the manager of `cls`, or null when nothing pools that class.
  static CreatePoolFn Find(const Holdout::ClassInfo& cls);

 private:
  static std::vector<std::pair<const Holdout::ClassInfo*, CreatePoolFn>>& Table();
};

}  // namespace Kestrivane
