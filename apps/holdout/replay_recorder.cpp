/*
 * Records a session as compact JSON and embeds it in a self-contained HTML page. Setup calls add
 * styles, categories, level shapes and bounds; during the run the caller asks Due, opens a frame
 * with BeginSample and then adds entities, status and events, which are stamped with that frame.
 * Document gathers it all into one object and ReplayHtml places that in the page template.
 * Positions are kept as whole centimetres on the x-z plane, which keeps the data small and matches
 * the top-down view.
 */
#include "replay_recorder.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/render/level_picture.h"
#include "engine/scene/world.h"
#include "output_file.h"

namespace HoldoutApp {

// A const at namespace scope is private to its source file by default; `extern` lets these names
// refer to definitions shared across files.
extern const std::string_view kReplayPage;
extern const std::string_view kReplayScript;
extern const std::string_view kReplayStyle;

namespace {

std::int32_t Centimetres(float metres) { return static_cast<std::int32_t>(std::lround(metres * 100.0f)); }

// Whole degrees in [0, 360).
std::int16_t Degrees(float degrees) {
  // Rounding comes before the wrap, so 359.6 becomes 360 and then 0. The remainder keeps the sign,
  // so -90 needs 360 added to become 270.
  const long d = std::lround(degrees) % 360;
  return static_cast<std::int16_t>(d < 0 ? d + 360 : d);
}

// Adds two numbers to a flat array, not a nested pair, and drops the height.
void AppendPoint(nlohmann::json& array, Holdout::Vector3 p) {
  array.push_back(Centimetres(p.x));
  array.push_back(Centimetres(p.z));
}

const char* KindName(Holdout::LevelFootprint::Kind kind) {
  switch (kind) {
    case Holdout::LevelFootprint::Kind::Floor: return "floor";
    case Holdout::LevelFootprint::Kind::Trigger: return "trigger";
    case Holdout::LevelFootprint::Kind::Body: return "body";
    // Solid shares the final return, which also answers for a value outside the enumerators.
    case Holdout::LevelFootprint::Kind::Solid: break;
  }
  return "solid";
}

// Views only: the strings behind a slot have to live until Substitute has returned.
struct Slot {
  std::string_view name;
  std::string_view text;
};

// The page with every `{{name}}` of `slots` replaced, in one pass, so that
// nothing filled in is read again as a marker.
std::string Substitute(std::string_view page, std::initializer_list<Slot> slots) {
  std::string out;
  std::size_t at = 0;
  while (at < page.size()) {
    const std::size_t open = page.find("{{", at);
    // The search starts behind the opening braces. In "a{{x}}b" open is 1, close is 4 and the name
    // is "x"; copying goes on at 6.
    const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open + 2);
    // No further complete marker: the rest of the page, even with an unclosed "{{", is copied
    // unchanged below.
    if (close == std::string_view::npos) break;
    const std::string_view name = page.substr(open + 2, close - open - 2);
    const auto slot = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.name == name; });
    out.append(page.substr(at, open - at));
    // A marker with an unknown name stays in the page as written, braces included.
    if (slot != slots.end())
      out.append(slot->text);
    else
      out.append(page.substr(open, close + 2 - open));
    at = close + 2;
  }
  out.append(page.substr(std::min(at, page.size())));
  return out;
}

}  // namespace

// The rate is limited to 1 to 1000 samples a second, so the interval lies between 0.001 and 1
// second and a rate of zero cannot divide by zero.
ReplayRecorder::ReplayRecorder(double samplesPerSecond)
    : interval_(1.0 / std::clamp(samplesPerSecond, 1.0, 1000.0)) {}

void ReplayRecorder::AddStyle(const std::string& name, const std::string& color, float radius,
                              const std::string& shape) {
  styles_[name] = {{"color", color}, {"radius", Centimetres(radius)}, {"shape", shape}};
}

void ReplayRecorder::AddShape(const std::string& kind, std::span<const Holdout::Vector3> outline,
                              const std::string& label) {
  // Fewer than two points make no line, so such an outline is dropped.
  if (outline.size() < 2) return;
  nlohmann::json points = nlohmann::json::array();
  for (const Holdout::Vector3& p : outline) AppendPoint(points, p);
  nlohmann::json shape = {{"kind", kind}, {"points", std::move(points)}};
  if (!label.empty()) shape["label"] = label;
  shapes_.push_back(std::move(shape));
}

void ReplayRecorder::AddLevel(const Holdout::World& world,
                              const std::function<bool(const Holdout::Collider&)>& keep) {
  // Moving bodies are the entities themselves; they are sampled, not drawn
  // as level.
  for (const Holdout::LevelFootprint& f : Holdout::LevelFootprints(world))
    if (f.kind != Holdout::LevelFootprint::Kind::Body && (!keep || keep(*f.collider)))
      for (const auto& outline : f.polygons) AddShape(KindName(f.kind), outline);
  // Bounds that the caller has already set win over those computed from the level.
  if (!hasBounds_) SetBounds(Holdout::LevelBounds(world));
}

void ReplayRecorder::SetBounds(const Holdout::Bounds& bounds) {
  bounds_ = bounds;
  hasBounds_ = true;
}

void ReplayRecorder::AddCategory(const std::string& name, const std::string& color) { categories_[name] = color; }

// The first sample is always due. The small tolerance keeps rounding in the summed times from
// pushing a sample to the following frame.
bool ReplayRecorder::Due(double time) const { return !started_ || time + 1e-9 >= nextDue_; }

void ReplayRecorder::BeginSample(double time) {
  // Keep to the fixed grid of sample times, so that a slow frame does not
  // shift every later sample.
  nextDue_ = started_ ? nextDue_ + interval_ : time + interval_;
  if (nextDue_ <= time) nextDue_ = time + interval_;  // fell behind: start the grid afresh
  started_ = true;
  times_.push_back(time);
}

// Returns the entity's track only if it was sampled in the current frame, so nothing can be
// attached to a track that has already ended.
ReplayRecorder::Track* ReplayRecorder::Find(std::uint64_t key) {
  const auto it = current_.find(key);
  if (it == current_.end() || times_.empty()) return nullptr;
  Track& t = tracks_[it->second];
  return t.last == frame() ? &t : nullptr;
}

void ReplayRecorder::Entity(std::uint64_t key, std::string_view name, std::string_view style,
                            Holdout::Vector3 position, float facingDegrees, float health, float maxHealth) {
  // Without a frame from BeginSample there is nothing to attach the sample to.
  if (times_.empty()) return;
  const int now = frame();
  auto it = current_.find(key);
  if (it != current_.end() && tracks_[it->second].last == now) return;  // already sampled in this frame
  // A track covers consecutive frames without gaps. A key seen in frames 3, 4 and 6 gives one
  // track from 3 with two samples and another from 6 with one, so a sample's frame follows from
  // its position.
  if (it == current_.end() || tracks_[it->second].last != now - 1) {
    Track t;
    t.name = name;
    t.style = style;
    t.first = now;
    tracks_.push_back(std::move(t));
    // The key now leads to its newest track; an earlier one stays in tracks_ and is still written
    // out.
    if (it == current_.end())
      it = current_.emplace(key, tracks_.size() - 1).first;
    else
      it->second = tracks_.size() - 1;
  }
  Track& t = tracks_[it->second];
  t.last = now;
  // Keeps the highest maximum seen in the track, so a maximum that changes on the way yields one
  // value for all its samples.
  t.maxHealth = std::max(t.maxHealth, maxHealth);
  t.samples.push_back({Centimetres(position.x), Centimetres(position.z), Degrees(facingDegrees),
                       static_cast<std::int32_t>(std::lround(health * 10.0f))});
}

void ReplayRecorder::Status(const nlohmann::json& status) {
  // Only changes are stored: an entry holds until the next one, and repeating the same status
  // costs nothing.
  if (times_.empty() || status == lastStatus_) return;
  lastStatus_ = status;
  status_.push_back({frame(), status});
}

void ReplayRecorder::Shot(Holdout::Vector3 from, Holdout::Vector3 to, bool hit, std::string_view style) {
  // The braces make a JSON array that begins with the frame. The full entry is frame, from x and
  // z, to x and z, hit as 1 or 0, and style; the order is part of the format.
  nlohmann::json s = {frame()};
  AppendPoint(s, from);
  AppendPoint(s, to);
  s.push_back(hit ? 1 : 0);
  s.push_back(style);
  shots_.push_back(std::move(s));
}

void ReplayRecorder::Grenade(Holdout::Vector3 from, Holdout::Vector3 to, std::string_view style) {
  // Laid out like a shot but without the hit flag.
  nlohmann::json g = {frame()};
  AppendPoint(g, from);
  AppendPoint(g, to);
  g.push_back(style);
  grenades_.push_back(std::move(g));
}

void ReplayRecorder::Mark(Holdout::Vector3 at, std::string_view kind, std::string_view label) {
  // Entry order: frame, x, z, kind, label.
  nlohmann::json m = {frame()};
  AppendPoint(m, at);
  m.push_back(kind);
  m.push_back(label);
  marks_.push_back(std::move(m));
}

void ReplayRecorder::Timeline(double time, std::string_view category, std::string_view label) {
  // Carries its own time besides the frame, so an event between two samples keeps its moment:
  // 12.3456 s is stored as 12346 ms.
  timeline_.push_back({frame(), category, label, std::lround(time * 1000.0)});
}

nlohmann::json ReplayRecorder::Document(const std::string& title) const {
  nlohmann::json times = nlohmann::json::array();
  for (double t : times_) times.push_back(std::lround(t * 1000.0));
  const Holdout::Vector3 lo = bounds_.min(), hi = bounds_.max();
  nlohmann::json entities = nlohmann::json::array();
  // Turns each track's samples into parallel arrays; index i of x, z, facing and health belongs to
  // frame first + i.
  for (const Track& t : tracks_) {
    nlohmann::json x = nlohmann::json::array(), z = nlohmann::json::array(), facing = nlohmann::json::array(),
                   health = nlohmann::json::array(), details = nlohmann::json::array();
    for (const Sample& s : t.samples) {
      x.push_back(s.x);
      z.push_back(s.z);
      facing.push_back(s.facing);
      health.push_back(s.health);
    }
    for (const DetailEntry& d : t.details) details.push_back({d.frame, d.detail});
    // Health and its maximum are both in tenths, so 87.5 is written as 875 and the two can be
    // compared directly.
    entities.push_back({{"name", t.name},
                        {"style", t.style},
                        {"first", t.first},
                        {"max_health", std::lround(t.maxHealth * 10.0f)},
                        {"x", std::move(x)},
                        {"z", std::move(z)},
                        {"facing", std::move(facing)},
                        {"health", std::move(health)},
                        {"details", std::move(details)}});
  }
  // The format name identifies this layout to readers; keys, units and array orders belong
  // together with it.
  return {{"format", "holdout.replay/1"},
          {"title", title},
          {"rate", 1.0 / interval_},
          {"frames", frames()},
          {"times_ms", std::move(times)},
          {"bounds", {Centimetres(lo.x), Centimetres(lo.z), Centimetres(hi.x), Centimetres(hi.z)}},
          {"styles", styles_},
          {"categories", categories_},
          {"shapes", shapes_},
          {"entities", std::move(entities)},
          {"shots", shots_},
          {"grenades", grenades_},
          {"marks", marks_},
          {"timeline", timeline_},
          {"status", status_}};
}

bool ReplayRecorder::WriteHtml(const std::string& path, const std::string& title, std::string& error) const {
  return WriteWholeFile(path, ReplayHtml(Document(title), title), error);
}

std::string ReplayHtml(const nlohmann::json& document, const std::string& title) {
  // Inside a script block only "</" could end the block early; JSON has "<"
  // only inside strings, where its escaped form reads the same.
  std::string data = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string escaped;
  escaped.reserve(data.size());
  for (char c : data) {
    if (c == '<')
      escaped += "\\u003c";
    else
      escaped += c;
  }
  // The title is placed in the page as markup, not as script data, so it needs HTML escapes
  // instead of the JSON one.
  std::string safeTitle;
  for (char c : title) {
    switch (c) {
      case '<': safeTitle += "&lt;"; break;
      case '>': safeTitle += "&gt;"; break;
      case '&': safeTitle += "&amp;"; break;
      default: safeTitle += c;
    }
  }
  // The slots point into `safeTitle` and `escaped`, which live until the finished page has been
  // returned.
  return Substitute(kReplayPage,
                    {{"title", safeTitle}, {"style", kReplayStyle}, {"data", escaped}, {"script", kReplayScript}});
}

}  // namespace HoldoutApp
