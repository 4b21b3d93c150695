#pragma once
// Watches the brains of a skirmish through each agent's State observer seam:
// the time agents spend in each node, the searches they start and how those
// end, the custom events they send one another, and for the replay each
// agent's current nodes, target and last events consumed.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ai/runtime/state_observer.h"
#include "skirmish_report.h"

namespace Flintmarch::AI {
class State;
class Brain;
}  // namespace Flintmarch::AI

namespace HoldoutApp {

class SkirmishObserver final : public Flintmarch::AI::StateObserver {
 public:
  static constexpr int kLastEvents = 4;

  explicit SkirmishObserver(SkirmishMatch& match);
  ~SkirmishObserver() override;
  SkirmishObserver(const SkirmishObserver&) = delete;
  SkirmishObserver& operator=(const SkirmishObserver&) = delete;

  // After every frame: binds to the States of new agents and counts the
  // frame's time in the nodes each agent is in.
  void AfterFrame();

  // Agent seconds per brain, layer and node, in the brains' layer and node order.
  std::vector<NodeTime> NodeTimes() const;
  // The searches and events into the teams' stats.
  void AddTo(SkirmishReport& report) const;

  // The State driving agent `i`, or null (no controller, or gone).
  const Flintmarch::AI::State* StateOf(int agent) const;
  // The agent's last events consumed by a trigger, oldest first, and how many
  // it has consumed in all.
  std::vector<std::string> LastEvents(int agent) const;
  int EventsConsumed(int agent) const;

  // --- StateObserver ---------------------------------------------------------
  void OnTransition(const Flintmarch::AI::TransitionRecord& record) override;
  void OnEventFed(const Flintmarch::AI::State& state, const Flintmarch::AI::EventDesc& desc, bool isHeard) override;
  void OnEventConsumed(const Flintmarch::AI::State& state, int layer, int trigger,
                       const Flintmarch::AI::EventDesc& desc) override;
  void OnActionResult(const Flintmarch::AI::State& state, int layer, int node,
                      const Flintmarch::AI::AIResult& result) override;

 private:
  struct NodeSeconds {
    int layer = 0;
    int node = 0;
    double seconds = 0.0;
  };
  struct Watched {
    Flintmarch::AI::State* state = nullptr;
    std::vector<NodeSeconds> nodes;  // few per agent: found by a scan
    std::array<std::string, kLastEvents> lastEvents;
    int eventsConsumed = 0;
  };
  int AgentOf(const Flintmarch::AI::State& state) const;
  bool IsSearch(const Flintmarch::AI::State& state, int node) const;

  SkirmishMatch& match_;
  std::vector<Watched> watched_;
  std::unordered_map<const Flintmarch::AI::State*, int> agentOfState_;
  std::array<int, 2> searchesStarted_{};
  std::array<int, 2> searchesFound_{};
  std::array<int, 2> eventsSent_{};
};

}  // namespace HoldoutApp
