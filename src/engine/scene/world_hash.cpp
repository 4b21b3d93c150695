/*
 * Folds a world into one 64-bit number by walking each root's tree depth first, a parent before
 * its children. Each fed byte changes the running hash in h, so order counts as much as content:
 * swapping two siblings that differ changes the sequence hashed.
 */
#include "engine/scene/world_hash.h"

#include <cstring>
#include <string_view>

#include "engine/scene/world.h"

namespace Holdout {

namespace {
// FNV-1a over the bytes fed to it.
struct Fnv {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void Text(std::string_view s) {
    Bytes(s.data(), s.size());
    // The zero byte marks where a string ends, so "ab" then "c" feeds different bytes from "a"
    // then "bc".
    Bytes("\0", 1);
  }
  template <class T>
  void Value(const T& v) {
    // Hashes the object's raw bytes, so T must have no padding, and 0.0f and -0.0f count as
    // different.
    Bytes(&v, sizeof v);
  }
  void Vec(Vector3 v) {
    Value(v.x);
    Value(v.y);
    Value(v.z);
  }
};

void HashTree(Fnv& f, const GameObject& go) {
  f.Text(go.name());
  f.Text(go.tag());
  f.Value(go.layer());
  f.Value(go.activeSelf());
  f.Vec(go.transform().localPosition());
  const Quaternion q = go.transform().localRotation();
  f.Value(q.x);
  f.Value(q.y);
  f.Value(q.z);
  f.Value(q.w);
  f.Vec(go.transform().localScale());
  for (const auto& c : go.components()) {
    if (!c->IsAlive()) continue;
    f.Text(c->GetClassInfo().name);
    if (const Behaviour* b = c->asBehaviour()) f.Value(b->enabled());
  }
  f.Value(go.transform().childCount());
  for (const Transform* child : go.transform().children()) HashTree(f, child->gameObject());
}
}  // namespace

std::uint64_t HashWorld(const World& world) {
  Fnv f;
  f.Value(world.time().frameCount);
  f.Value(world.time().time);
  f.Text(world.activeSceneName());
  for (const GameObject* root : world.RootObjects()) HashTree(f, *root);
  return f.h;
}

}  // namespace Holdout
