// Two squads running the shipped cover soldier brain on the skirmish level:
// they should meet, take cover and fight from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/model/brain_file.h"
#include "ai/runtime/actions/attack_actions.h"
#include "ai/spatial/grenade_list.h"
#include "ai/spatial/actor.h"
#include "ai/spatial/ai_search_state.h"
#include "ai/spatial/global_search_cache.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"
#include "toolkit/ai_controller.h"
#include "toolkit/character_health.h"
#include "toolkit/spawn_area.h"

namespace Flintmarch {
namespace {

using Holdout::GameObject;
using Holdout::World;

constexpr float kFrame = 1.0f / 60.0f;

// What Deploy could build before it finished or failed. The world is null when the brain or scene
// file did not load, and agents is short when a prefab did not. Members are destroyed in reverse
// order, so the references and the brain go before the world does.
struct Squads {
  std::unique_ptr<World> world;
  std::vector<Holdout::Ref<AIController>> agents;
  std::shared_ptr<const AI::Brain> brain;
};

// The level with `perSide` soldiers in each spawn area, all on the cover soldier brain.
Squads Deploy(int perSide, std::string& error) {
  Squads s;
  Holdout::SetDataRoot(std::string(HOLDOUT_SOURCE_DIR) + "/data");
  auto brain = AI::LoadBrainFile(Holdout::DataRoot() + "/brains/cover_soldier.brain.json", error);
  if (!brain) return s;
  // One constant brain is shared by all the controllers.
  s.brain = std::make_shared<const AI::Brain>(std::move(*brain));
  auto scene = Holdout::SceneFile::Load(Holdout::DataRoot() + "/scenes/skirmish.scene.json", error);
  if (!scene) return s;
  s.world = std::make_unique<World>();
  // A fixed seed makes the world's generator start from the same state in each run.
  s.world->random().InitState(5);
  // The scene has to be registered first because the load below finds it by name.
  scene->Register(*s.world);
  if (!s.world->LoadSceneNow(scene->name(), error)) return s;
  for (SpawnArea* area : s.world->FindObjectsOfType<SpawnArea>()) {
    for (int i = 0; i < perSide; ++i) {
      GameObject* go = Holdout::InstantiatePrefab(*s.world, "prefabs/ai_soldier.prefab.json", error);
      // Stopping here leaves the world set but too few agents, so a caller that needs full squads
      // has to check the count as well as the world.
      if (!go) return s;
      go->transform().SetPosition(area->GridPoint(i, perSide));
      // The side comes from the spawn area, which is what makes two opposing squads out of one
      // prefab.
      go->GetComponent<AI::Actor>()->Side = area->Side;
      AIController* controller = go->GetComponent<AIController>();
      controller->Brain = s.brain;
      s.agents.emplace_back(controller);
    }
  }
  return s;
}

// Name of the node that layer 0 is in. It is empty when the agent has no state, the state has no
// brain, or no action matches the current node, so callers can compare names without null checks.
std::string CurrentNodeName(const AIController& agent) {
  const AI::State* state = agent.State();
  if (!state || !state->Brain()) return {};
  const AI::ActionNode* node = state->Brain()->GetAction(state->GetCurrentNode(0));
  return node ? node->Name : std::string();
}

TEST(CoverSoldierSkirmish, SquadsMeetTakeCoverAndFightFromIt) {
  std::string error;
  Squads s = Deploy(4, error);
  ASSERT_TRUE(s.world) << error;
  // Two spawn areas with four soldiers each give 8, which also catches a Deploy that stopped
  // halfway.
  ASSERT_EQ(s.agents.size(), 8u) << error;
  const std::size_t n = s.agents.size();
  // One flag per soldier. A flag is never cleared, so it tells whether something happened at some
  // time during the run, even if the soldier died later.
  std::vector<bool> tookCover(n), foughtFromCover(n);
  std::set<std::string> visited;
  // 60 frames a second for 60 seconds: one minute of play.
  for (int frame = 0; frame < 60 * 60; ++frame) {
    s.world->Step(kFrame);
    for (std::size_t i = 0; i < n; ++i) {
      if (!s.agents[i]) continue;  // gone with its body
      const AI::Actor* actor = s.agents[i]->GetComponent<AI::Actor>();
      if (!actor) continue;
      const std::string node = CurrentNodeName(*s.agents[i]);
      visited.insert(node);
      if (actor->Cover()) tookCover[i] = true;
      // The node is matched by the name it has in the brain file, so renaming it there makes this
      // count drop to zero.
      if (actor->Cover() && node == "Burst From Cover") foughtFromCover[i] = true;
    }
  }
  int hurt = 0;
  for (const auto& agent : s.agents) {
    const auto* health = agent ? agent->GetComponent<CharacterHealth>() : nullptr;
    // A soldier whose body is gone counts as hurt, as does one below full health. The bool adds 0
    // or 1.
    hurt += !health || health->Health < health->MaxHealth;
  }
  const auto count = [](const std::vector<bool>& v) { return static_cast<int>(std::count(v.begin(), v.end(), true)); };
  std::string seen;
  for (const std::string& v : visited) seen += v + "; ";
  EXPECT_GE(count(tookCover), 4) << "nodes visited: " << seen;
  EXPECT_GE(count(foughtFromCover), 2) << "nodes visited: " << seen;
  EXPECT_GE(hurt, 2) << "the squads exchanged fire";
  EXPECT_TRUE(visited.count("Find Cover") || visited.count("Take Cover"));
}

// Reports whether the agent's only action succeeded.
struct SuccessWatch : AI::StateObserver {
  // Latches on the first success, so a failure reported afterwards does not reset it.
  bool succeeded = false;
  void OnTransition(const AI::TransitionRecord&) override {}
  void OnEventFed(const AI::State&, const AI::EventDesc&, bool) override {}
  void OnEventConsumed(const AI::State&, int, int, const AI::EventDesc&) override {}
  void OnActionResult(const AI::State&, int, int, const AI::AIResult& r) override {
    succeeded = succeeded || r.Type == AI::AIResultType::Success;
  }
};

// Runs the same throw at a target in reach and at one far beyond it. The action has to succeed
// both times, so what tells the cases apart is the number of live grenades.
TEST(CoverSoldierSkirmish, AGrenadeIsThrownOnlyWhereAnArcReaches) {
  for (const float distance : {12.0f, 150.0f}) {
    std::string error;
    // Zero soldiers per side gives the loaded level with no squads to interfere with the single
    // thrower below.
    Squads s = Deploy(0, error);
    ASSERT_TRUE(s.world) << error;
    auto brain = std::make_shared<AI::Brain>();
    const int layer = brain->AddLayer("Throw");
    auto throwAt = std::make_unique<AI::ThrowGrenade>();
    // The thrower stands at x = -30, so the target is at x = -18 for 12 m and at x = 120 for 150
    // m.
    throwAt->Target = AI::Value(Holdout::Vector3(-30 + distance, 0, 0), AI::ValueType::Vector3);
    const int node = brain->AddAction(layer, 0, std::move(throwAt), {0, 0});
    // Pointing the layer's entry trigger at the node makes the throw the first thing the brain
    // does.
    brain->GetNodeTrigger(brain->Layers[0].Entry.Init)->Target = node;
    GameObject* go = Holdout::InstantiatePrefab(*s.world, "prefabs/ai_soldier.prefab.json", error);
    ASSERT_TRUE(go) << error;
    go->transform().SetPosition({-30, 0, 0});
    auto* controller = go->GetComponent<AIController>();
    controller->Brain = brain;
    SuccessWatch watch;
    // Ends at the first success, or after 300 frames (5 s) if none comes.
    for (int frame = 0; frame < 5 * 60 && !watch.succeeded; ++frame) {
      s.world->Step(kFrame);
      // The controller may have no state before it has been stepped, so the observer is attached
      // after a step and only if a state exists.
      if (controller->State()) controller->State()->SetObserver(&watch);
    }
    EXPECT_TRUE(watch.succeeded) << distance << " m: the throw is over either way";
    int lit = 0;
    // Grenades that are listed but not activated add 0, so this counts just the ones that were set
    // off.
    for (const AI::IGrenade* g : AI::GrenadeList::Of(*s.world).All()) lit += g->IsActivated();
    EXPECT_EQ(lit, distance < 20 ? 1 : 0) << distance << " m";
  }
}

}  // namespace
}  // namespace Flintmarch

namespace Flintmarch {
namespace {

// Out of sight for a while, soldiers search the covers' corners and the
// search zones from where they lost the enemy, and find it again.
TEST(CoverSoldierSkirmish, SoldiersWhoLoseSightSearchAndFindTheEnemyAgain) {
  std::string error;
  Squads s = Deploy(4, error);
  ASSERT_TRUE(s.world) << error;
  const std::size_t n = s.agents.size();
  // Names start empty, so a soldier first seen in Search still counts as having entered it.
  std::vector<std::string> previous(n);
  int searches = 0, foundAgain = 0, pointsSearched = 0;
  // Five minutes of play, long enough for squads to lose each other and meet again.
  for (int frame = 0; frame < 60 * 300; ++frame) {
    s.world->Step(kFrame);
    for (std::size_t i = 0; i < n; ++i) {
      if (!s.agents[i]) continue;
      const std::string node = CurrentNodeName(*s.agents[i]);
      // Counts entries and not frames: a soldier that stays in Search for 100 frames adds one.
      if (node == "Search" && previous[i] != "Search") ++searches;
      // Leaving the search other than by giving up is seeing the enemy again.
      if (previous[i] == "Search" && node != "Search" && node != "Give Up") ++foundAgain;
      // Updated after both comparisons, which need the old name. A soldier that is gone is skipped
      // above, so dying in Search is not taken for finding the enemy.
      previous[i] = node;
    }
  }
  // Only soldiers still present at the end can be asked, so points searched by the fallen are not
  // in the sum.
  for (const auto& agent : s.agents)
    if (const auto* search = agent ? agent->GetComponent<AI::AISearchState>() : nullptr)
      for (const AI::SearchBlock& block : search->InvestigatedBlocks())
        pointsSearched += static_cast<int>(block.InvestigatedIndices->size());
  EXPECT_FALSE(AI::GlobalSearchCache::Of(*s.world).GeneratedPoints.Points.empty()) << "the level's search space";
  EXPECT_GE(searches, 3);
  EXPECT_GE(pointsSearched, 10);
  EXPECT_GE(foundAgain, 1);
}

}  // namespace
}  // namespace Flintmarch
