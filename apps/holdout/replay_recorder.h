#pragma once
// Records a run for the replay viewer: the level seen from above, then, at a
// fixed rate of game time, every entity's position, facing and health, with
// the shots, grenades, marks and timeline entries that happened between
// samples, and per entity a panel of details kept only when it changes. It
// knows nothing of what is recorded: the survival session and the skirmish
// each say what their entities are.
//
// The document is "holdout.replay/1". Positions are integers in centimetres
// (x and z of the world), facing whole degrees clockwise from +z, health in
// tenths, so that a 3-minute match of 16 agents at 10 samples a second stays
// well under a megabyte of text.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/bounds.h"
#include "engine/math/vector.h"

namespace Holdout {
class World;
class Collider;
}

namespace HoldoutApp {

class ReplayRecorder {
 public:
  // `samplesPerSecond` of game time; at least one sample a second.
  explicit ReplayRecorder(double samplesPerSecond = 10.0);

  // How a kind of entity is drawn: a CSS colour, a radius [m] and a shape
  // ("agent": a disc with a facing line and a health bar; "diamond"; "dot";
  // "blade").
  void AddStyle(const std::string& name, const std::string& color, float radius, const std::string& shape = "agent");
  // A static outline of the level: kind "floor", "solid", "trigger", "cover",
  // "tall cover" or a zone's kind ("darkness", "light", "grass", "search", "spawn"), with
  // an optional label.
  void AddShape(const std::string& kind, std::span<const Holdout::Vector3> outline, const std::string& label = {});
  // The enabled colliders of the world that `keep` accepts (all when unset)
  // as floor, solid or trigger shapes, and the extent from every collider
  // unless bounds were set.
  void AddLevel(const Holdout::World& world, const std::function<bool(const Holdout::Collider&)>& keep = {});
  void SetBounds(const Holdout::Bounds& bounds);
  // A colour for a timeline category ("ui", "upgrade", "ad", "death" ...).
  void AddCategory(const std::string& name, const std::string& color);

  // True when a sample is due at game time `time`; the first call is due.
  bool Due(double time) const;
  // Opens the sample taken at `time`; what follows until the next call
  // belongs to it.
  void BeginSample(double time);

  // One entity in the open sample. `key` names it for the whole run (for
  // example an object handle's bits); an entity that misses a sample and
  // comes back starts a new track, as a pooled object that is reused.
  void Entity(std::uint64_t key, std::string_view name, std::string_view style, Holdout::Vector3 position,
              float facingDegrees, float health = 0.0f, float maxHealth = 0.0f);
  // The entity's panel: `build()` returns a JSON object and is called only
  // when `signature` differs from the one last given for the entity, so the
  // caller pays for the details only when they change.
  template <class Build>
  void Detail(std::uint64_t key, std::uint64_t signature, Build&& build) {
    Track* t = Find(key);
    if (!t || (t->hasDetail && t->detailSignature == signature)) return;
    t->hasDetail = true;
    t->detailSignature = signature;
    t->details.push_back({frame(), build()});
  }
  // The run's overall state (health, bars, counters), drawn as a heads-up
  // box; kept only when it changes.
  void Status(const nlohmann::json& status);

  void Shot(Holdout::Vector3 from, Holdout::Vector3 to, bool hit, std::string_view style);
  void Grenade(Holdout::Vector3 from, Holdout::Vector3 to, std::string_view style);
  // A lasting mark on the level (a death, a pickup), shown from its frame on.
  void Mark(Holdout::Vector3 at, std::string_view kind, std::string_view label);
  // An entry on the timeline at game time `time`, placed at the open sample
  // (the first, for what happened before sampling began).
  void Timeline(double time, std::string_view category, std::string_view label);

  // Samples taken so far; the open sample's index is frames() - 1.
  int frames() const { return static_cast<int>(times_.size()); }
  int frame() const { return frames() > 0 ? frames() - 1 : 0; }

  // The whole recording as "holdout.replay/1".
  nlohmann::json Document(const std::string& title) const;
  // The viewer page with the recording inside, written whole or not at all.
  bool WriteHtml(const std::string& path, const std::string& title, std::string& error) const;

 private:
  struct Sample {
    std::int32_t x, z;
    std::int16_t facing;
    std::int32_t health;
  };
  struct DetailEntry {
    int frame;
    nlohmann::json detail;
  };
  struct Track {
    std::string name, style;
    int first = 0;
    int last = -1;
    float maxHealth = 0.0f;
    std::vector<Sample> samples;
    bool hasDetail = false;
    std::uint64_t detailSignature = 0;
    std::vector<DetailEntry> details;
  };
  Track* Find(std::uint64_t key);

  double interval_;
  double nextDue_ = 0.0;
  bool started_ = false;
  std::vector<double> times_;
  std::vector<Track> tracks_;
  std::unordered_map<std::uint64_t, std::size_t> current_;  // key -> track in tracks_
  nlohmann::json styles_ = nlohmann::json::object();
  nlohmann::json categories_ = nlohmann::json::object();
  nlohmann::json shapes_ = nlohmann::json::array();
  nlohmann::json shots_ = nlohmann::json::array();
  nlohmann::json grenades_ = nlohmann::json::array();
  nlohmann::json marks_ = nlohmann::json::array();
  nlohmann::json timeline_ = nlohmann::json::array();
  nlohmann::json status_ = nlohmann::json::array();
  nlohmann::json lastStatus_;
  Holdout::Bounds bounds_;
  bool hasBounds_ = false;
};

// The viewer page with `document` inside: the page, style and script built
// into the program, and the data as an inline JSON block.
std::string ReplayHtml(const nlohmann::json& document, const std::string& title);

}  // namespace HoldoutApp
