/*
 * Turns what each agent's State reports into figures for the report and the replay. AfterFrame
 * looks up the States in the registry, attaches this observer to the new ones and adds the frame's
 * time to their current nodes, while the On... callbacks come from the States themselves and count
 * searches and events. Both meet in agentOfState_, which AfterFrame fills: a callback from a State
 * that is not in it is ignored.
 */
#include "skirmish_observer.h"

#include <algorithm>
#include <map>

#include "ai/model/brain.h"
#include "ai/runtime/state.h"
#include "ai/runtime/state_registry.h"

namespace HoldoutApp {

namespace AI = Flintmarch::AI;

// The watch list is sized once and shares its index with match.agents(), so the observer must be
// made after the soldiers exist. The match must outlive it, because the destructor still asks for
// its world.
SkirmishObserver::SkirmishObserver(SkirmishMatch& match) : match_(match), watched_(match.agents().size()) {}

SkirmishObserver::~SkirmishObserver() {
  // States that still live stop reporting to this observer.
  const AI::StateRegistry& registry = AI::StateRegistry::Of(match_.world());
  for (std::size_t i = 0; i < watched_.size(); ++i)
    if (AI::State* s = registry.Find(match_.agents()[i].object.Get()); s && s == watched_[i].state)
      s->SetObserver(nullptr);
}

void SkirmishObserver::AfterFrame() {
  const AI::StateRegistry& registry = AI::StateRegistry::Of(match_.world());
  const double dt = match_.frameTime();
  for (std::size_t i = 0; i < watched_.size(); ++i) {
    const SkirmishAgent& agent = match_.agents()[i];
    Watched& w = watched_[i];
    // A dead agent counts as having no State, so it is unbound below and its node time stops. The
    // old pointer may already be gone; from then on it serves as a map key and is not
    // dereferenced.
    AI::State* state = agent.alive ? registry.Find(agent.object.Get()) : nullptr;
    if (state != w.state) {
      if (w.state) agentOfState_.erase(w.state);
      w.state = state;
      if (state) {
        state->SetObserver(this);
        agentOfState_[state] = static_cast<int>(i);
      }
    }
    if (!state || !state->Brain()) continue;
    for (int layer = 0; layer < static_cast<int>(state->Layers.size()); ++layer) {
      const int node = state->GetCurrentNode(layer);
      if (node == 0) continue;
      auto it = std::find_if(w.nodes.begin(), w.nodes.end(),
                             [&](const NodeSeconds& n) { return n.layer == layer && n.node == node; });
      // insert returns the place of the new entry, which holds even if the vector moves its
      // storage. The whole frame goes to one node: at 60 fps, 30 frames in it make 0.5 s.
      if (it == w.nodes.end()) it = w.nodes.insert(w.nodes.end(), {layer, node, 0.0});
      it->seconds += dt;
    }
  }
}

std::vector<NodeTime> SkirmishObserver::NodeTimes() const {
  // Summed per brain (a brain both teams run counts once), then listed in
  // the brain's own order: layers as stacked, nodes as the layer lists them.
  std::vector<NodeTime> out;
  for (int team = 0; team < 2; ++team) {
    const AI::Brain* brain = match_.brains()[static_cast<std::size_t>(team)];
    // With one brain for both teams the second pass is skipped: the agent loop of the first
    // compares brains, not teams, and so has summed all 16 soldiers of an 8 v 8 match.
    if (!brain || (team == 1 && brain == match_.brains()[0])) continue;
    std::map<std::pair<int, int>, double> seconds;
    for (std::size_t i = 0; i < watched_.size(); ++i) {
      if (match_.brains()[static_cast<std::size_t>(match_.agents()[i].team)] != brain) continue;
      for (const NodeSeconds& n : watched_[i].nodes) seconds[{n.layer, n.node}] += n.seconds;
    }
    const std::string& name = match_.teams()[static_cast<std::size_t>(team)].brain;
    for (int layer = 0; layer < static_cast<int>(brain->Layers.size()); ++layer) {
      const AI::Layer& l = brain->Layers[static_cast<std::size_t>(layer)];
      // The layer's own nodes first, then nodes nested in its super actions.
      std::vector<int> order = l.Actions;
      for (const auto& [key, s] : seconds)
        if (key.first == layer && std::find(order.begin(), order.end(), key.second) == order.end())
          order.push_back(key.second);
      for (int id : order) {
        const auto it = seconds.find({layer, id});
        if (it == seconds.end()) continue;
        const AI::ActionNode* node = brain->Actions.Find(id);
        out.push_back({name, l.Name, node ? node->Name : "node " + std::to_string(id), it->second});
      }
    }
  }
  return out;
}

// The counts are assigned, not added, so a second call leaves the same figures. It has to come
// after MakeSkirmishReport, which fills the teams from the match.
void SkirmishObserver::AddTo(SkirmishReport& report) const {
  for (std::size_t t = 0; t < 2; ++t) {
    report.teams[t].searchesStarted = searchesStarted_[t];
    report.teams[t].searchesFound = searchesFound_[t];
    report.teams[t].eventsSent = eventsSent_[t];
  }
}

const AI::State* SkirmishObserver::StateOf(int agent) const {
  if (agent < 0 || agent >= static_cast<int>(watched_.size())) return nullptr;
  return watched_[static_cast<std::size_t>(agent)].state;
}

std::vector<std::string> SkirmishObserver::LastEvents(int agent) const {
  std::vector<std::string> out;
  if (agent < 0 || agent >= static_cast<int>(watched_.size())) return out;
  const Watched& w = watched_[static_cast<std::size_t>(agent)];
  // lastEvents is a ring whose next slot is eventsConsumed modulo 4. After 6 events n is 4 and k
  // runs from 2 to 5, which reads slots 2, 3, 0, 1: oldest first.
  const int n = std::min(w.eventsConsumed, kLastEvents);
  for (int k = w.eventsConsumed - n; k < w.eventsConsumed; ++k) out.push_back(w.lastEvents[k % kLastEvents]);
  return out;
}

int SkirmishObserver::EventsConsumed(int agent) const {
  if (agent < 0 || agent >= static_cast<int>(watched_.size())) return 0;
  return watched_[static_cast<std::size_t>(agent)].eventsConsumed;
}

int SkirmishObserver::AgentOf(const AI::State& state) const {
  const auto it = agentOfState_.find(&state);
  return it == agentOfState_.end() ? -1 : it->second;
}

// A search node is known by the text "Search" anywhere in its type, case included; an id that the
// brain does not find counts as no search.
bool SkirmishObserver::IsSearch(const AI::State& state, int node) const {
  const AI::ActionNode* n = state.Brain() ? state.Brain()->Actions.Find(node) : nullptr;
  return n && n->_type.find("Search") != std::string::npos;
}

void SkirmishObserver::OnTransition(const AI::TransitionRecord& record) {
  if (!record.Agent || record.From == record.To) return;
  const int agent = AgentOf(*record.Agent);
  if (agent < 0) return;
  const auto team = static_cast<std::size_t>(match_.agents()[static_cast<std::size_t>(agent)].team);
  const bool wasSearching = IsSearch(*record.Agent, record.From);
  const bool searches = IsSearch(*record.Agent, record.To);
  // Going from one search node to another continues the same search, so it raises neither count.
  if (searches && !wasSearching) ++searchesStarted_[team];
  // A search that hands over while the target is in sight found it.
  if (wasSearching && !searches && record.Agent->IsTargetVisible) ++searchesFound_[team];
}

void SkirmishObserver::OnEventFed(const AI::State& state, const AI::EventDesc& desc, bool isHeard) {
  // Custom triggers are what agents send one another; perception feeds the
  // built-in events.
  if (isHeard || desc.Type != AI::AIEvent::Trigger) return;
  const int agent = AgentOf(state);
  if (agent >= 0) ++eventsSent_[static_cast<std::size_t>(match_.agents()[static_cast<std::size_t>(agent)].team)];
}

void SkirmishObserver::OnEventConsumed(const AI::State& state, int, int, const AI::EventDesc& desc) {
  const int agent = AgentOf(state);
  if (agent < 0) return;
  Watched& w = watched_[static_cast<std::size_t>(agent)];
  // Overwrites the oldest entry once the ring is full. A named trigger shows its own name, other
  // events the text of their type.
  w.lastEvents[static_cast<std::size_t>(w.eventsConsumed % kLastEvents)] =
      desc.Type == AI::AIEvent::Trigger && !desc.Name.empty() ? desc.Name : AI::EnumText(desc.Type);
  ++w.eventsConsumed;
}

void SkirmishObserver::OnActionResult(const AI::State&, int, int, const AI::AIResult&) {}

}  // namespace HoldoutApp
