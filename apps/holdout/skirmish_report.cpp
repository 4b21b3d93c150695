/*
 * Gathers a match into one SkirmishReport and puts it out as a text table, as JSON and as a
 * picture. MakeSkirmishReport copies the figures out of the match, and the text and JSON writers
 * read that copy alone. The picture works from the match and its world instead, so both must still
 * exist when it is drawn. Searches and events are counted outside the match:
 * SkirmishObserver::AddTo has to put them into the report before it is written.
 */
#include "skirmish_report.h"

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>

#include "engine/render/level_picture.h"
#include "engine/render/top_down_picture.h"
#include "engine/scene/game_object.h"
#include "output_file.h"
#include "toolkit/level_markings.h"

namespace HoldoutApp {

namespace {

constexpr const char* kTeamNames[2] = {"Blue", "Red"};
constexpr Holdout::Rgba kTeamColours[2] = {{0.15f, 0.35f, 0.9f, 0.85f}, {0.88f, 0.2f, 0.15f, 0.85f}};

// Keeps three decimals: 12.34567 becomes 12346 / 1000 = 12.346.
double Milliseconds(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

// A team that fired no shot has a whole of 0 and gets a share of 0 instead of a division by zero.
double Share(double part, double whole) { return whole > 0.0 ? part / whole : 0.0; }

}  // namespace

SkirmishReport MakeSkirmishReport(const SkirmishMatch& match, double realSeconds, std::vector<NodeTime> nodes) {
  SkirmishReport r;
  r.winner = match.winner();
  // The winner is -1 both for a draw and at the time limit, so the alive counts have to tell them
  // apart.
  const bool bothFell = match.teams()[0].alive == 0 && match.teams()[1].alive == 0;
  r.outcome = r.winner >= 0 ? std::string(kTeamNames[r.winner]) + " won" : bothFell ? "draw" : "time limit";
  r.seed = match.settings().seed;
  r.teamSize = match.settings().teamSize;
  r.simulatedSeconds = match.seconds();
  r.frames = match.frames();
  r.realSeconds = realSeconds;
  r.teams = match.teams();
  r.nodes = std::move(nodes);
  return r;
}

void WriteSkirmishText(const SkirmishReport& r, std::ostream& out) {
  // The caller's stream gets its number format back at the end; the column widths need no saving,
  // because setw holds for one output.
  const auto flags = out.flags();
  const auto precision = out.precision();
  out << std::fixed << std::setprecision(1);
  // The speed-up has two decimals below 10 and none from there on: 7.346 prints as 7.35x, 42.3 as
  // 42x. The last setprecision(1) is for the node table further down.
  out << "outcome            " << r.outcome << "\n"
      << "seed               " << r.seed << "\n"
      << "teams              " << r.teamSize << " v " << r.teamSize << "\n"
      << "simulated          " << r.simulatedSeconds << " s, " << r.frames << " frames\n"
      << "real               " << std::setprecision(3) << r.realSeconds << " s, "
      << std::setprecision(r.SpeedUp() < 10.0 ? 2 : 0) << r.SpeedUp() << "x real time\n"
      << std::setprecision(1);
  // The widths are minimums: a brain name longer than 21 characters is printed whole and pushes
  // the second team's column to the right.
  const auto row = [&](const char* label, auto value) {
    out << std::left << std::setw(19) << label << std::setw(21) << value(r.teams[0]) << " " << value(r.teams[1])
        << std::right << "\n";
  };
  row("", [](const TeamStats& t) { return std::string(kTeamNames[t.side]); });
  row("brain", [](const TeamStats& t) { return t.brain; });
  row("alive at the end", [](const TeamStats& t) { return std::to_string(t.alive); });
  row("kills", [](const TeamStats& t) { return std::to_string(t.kills); });
  row("deaths", [](const TeamStats& t) { return std::to_string(t.deaths); });
  row("shots", [](const TeamStats& t) { return std::to_string(t.shots); });
  row("hits", [](const TeamStats& t) {
    std::ostringstream s;
    s << t.hits << " (" << std::lround(100.0 * Share(t.hits, t.shots)) << " %)";
    return s.str();
  });
  row("grenades thrown", [](const TeamStats& t) { return std::to_string(t.grenades); });
  row("covers taken", [](const TeamStats& t) { return std::to_string(t.coversTaken); });
  // Both sums run over the team's soldiers, so this is a share of time lived, not of the match: 60
  // s in cover out of 400 s alive give 15 %.
  row("seconds in cover", [](const TeamStats& t) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(1) << t.coverSeconds << " ("
      << std::lround(100.0 * Share(t.coverSeconds, t.aliveSeconds)) << " %)";
    return s.str();
  });
  row("searches", [](const TeamStats& t) {
    return std::to_string(t.searchesStarted) + " (" + std::to_string(t.searchesFound) + " found)";
  });
  row("events sent", [](const TeamStats& t) { return std::to_string(t.eventsSent); });
  if (!r.nodes.empty()) {
    out << "time in brain nodes (agent seconds)\n";
    std::string brain, layer;
    // Headings are printed on a change of name, so the nodes must come grouped by brain and layer,
    // as NodeTimes lists them. Clearing the layer at a new brain gives it a layer heading even if
    // its first layer is named like the last one printed.
    for (const NodeTime& n : r.nodes) {
      if (n.brain != brain) {
        brain = n.brain;
        layer.clear();
        out << "  " << brain << "\n";
      }
      if (n.layer != layer) {
        layer = n.layer;
        out << "    " << layer << "\n";
      }
      out << "      " << std::left << std::setw(28) << n.node << std::right << std::setw(9) << n.seconds << "\n";
    }
  }
  out.flags(flags);
  out.precision(precision);
}

nlohmann::json SkirmishJson(const SkirmishReport& r, bool withRealTime) {
  nlohmann::json teams = nlohmann::json::array();
  for (const TeamStats& t : r.teams)
    teams.push_back({{"name", kTeamNames[t.side]},
                     {"side", t.side},
                     {"brain", t.brain},
                     {"alive", t.alive},
                     {"kills", t.kills},
                     {"deaths", t.deaths},
                     {"shots", t.shots},
                     {"hits", t.hits},
                     {"friendly_hits", t.friendlyHits},
                     {"grenades_thrown", t.grenades},
                     {"covers_taken", t.coversTaken},
                     {"seconds_in_cover", Milliseconds(t.coverSeconds)},
                     {"seconds_alive", Milliseconds(t.aliveSeconds)},
                     {"searches_started", t.searchesStarted},
                     {"searches_found_target", t.searchesFound},
                     {"events_sent", t.eventsSent}});
  nlohmann::json nodes = nlohmann::json::array();
  for (const NodeTime& n : r.nodes)
    nodes.push_back({{"brain", n.brain}, {"layer", n.layer}, {"node", n.node}, {"seconds", Milliseconds(n.seconds)}});
  // The winner is null unless a team won; the outcome then tells a draw from the time limit.
  nlohmann::json j = {{"format", "holdout.skirmish/1"},
                      {"outcome", r.outcome},
                      {"winner", r.winner >= 0 ? nlohmann::json(kTeamNames[r.winner]) : nlohmann::json()},
                      {"seed", r.seed},
                      {"team_size", r.teamSize},
                      {"simulated_seconds", Milliseconds(r.simulatedSeconds)},
                      {"frames", r.frames},
                      {"teams", std::move(teams)},
                      {"brain_nodes", std::move(nodes)}};
  if (withRealTime) {
    j["real_seconds"] = r.realSeconds;
    j["speed_up"] = r.SpeedUp();
  }
  return j;
}

bool WriteSkirmishPng(SkirmishMatch& match, const std::string& path, std::string& error) {
  Holdout::World& world = match.world();
  Holdout::TopDownPicture picture(Holdout::LevelBounds(world), 12.0f);
  Holdout::DrawColliders(picture, world);
  Flintmarch::DrawCoversAndZones(picture, world);
  // A reference that gives null passes through the cast as null and is skipped, as is an object
  // that is not a component.
  for (const Holdout::ObjectRef& c : match.coversUsed())
    if (const auto* cover = dynamic_cast<const Holdout::Component*>(c.Get()))
      picture.AddCircle(cover->transform().position(), 1.2f, {0.1f, 0.7f, 0.25f, 0.25f}, {0.05f, 0.5f, 0.15f, 1});
  // The team is tested first because it is the index into the colours. Hits are drawn with nearly
  // three times the opacity of misses, 0.35 against 0.12, on a copy of the team's colour.
  for (const SkirmishEvent& e : match.history())
    if (e.kind == SkirmishEvent::Kind::Shot && e.team >= 0) {
      Holdout::Rgba c = kTeamColours[e.team];
      c.a = e.hit ? 0.35f : 0.12f;
      const std::array<Holdout::Vector3, 2> line = {e.from, e.to};
      picture.AddPath(line, c, 0.6f);
    }
  for (const SkirmishAgent& a : match.agents())
    if (a.path.size() >= 2) picture.AddPath(a.path, kTeamColours[a.team], 1.8f);
  for (const SkirmishEvent& e : match.history()) {
    if (e.kind == SkirmishEvent::Kind::Blast) picture.AddCircle(e.from, 1.5f, {0.95f, 0.55f, 0.1f, 0.3f});
    if (e.kind == SkirmishEvent::Kind::Death)
      picture.AddMarker(e.from, kTeamColours[e.team], match.agents()[static_cast<std::size_t>(e.agent)].name);
  }
  // The picture must go to the name the helper hands in, not to `path` itself.
  return WriteWholeFileWith(
      path, [&](const std::string& temporary, std::string& reason) { return picture.WritePng(temporary, reason); },
      error);
}

}  // namespace HoldoutApp
