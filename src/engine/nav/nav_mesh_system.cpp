/*
 * Runs a DetourCrowd on the world's navigation mesh and keeps scene objects and crowd agents in
 * step. Surfaces wait in a queue until a query, a frame or a scene load builds them; a successful
 * build calls back into SetNavMesh, which remakes the crowd and places the agents again. A frame
 * first carries object moves, changed settings and postponed destinations into the crowd, then
 * steps it, then writes positions and headings back. Agents are found by their slot in one list,
 * with crowdIndex -1 while outside the crowd. The crowd points into the mesh, so it must be freed
 * first.
 */
#include "engine/nav/nav_mesh_system.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/app/log.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/nav/nav_mesh_internal.h"
#include "engine/nav/nav_mesh_surface.h"

namespace Holdout {

namespace {

constexpr float kTeleportDistance = 1e-3f;    // [m] a hand-made move of the object beyond this re-places the agent
constexpr float kRetargetReach = 3.0f;        // [m] destination moves up to this slide the current path's end
constexpr float kPendingSlack = 0.5f;         // [m] while planning, nearer destinations wait for the plan
constexpr float kMinTurnSpeed = 0.1f;         // [m/s] slower agents keep their heading
constexpr int kMinCrowdCapacity = 64;
constexpr float kQueryRangeRadii = 4.0f;

Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }
// NaN, infinity and anything not above the floor become the floor: Positive(-2, 0.01) is 0.01.
float Positive(float v, float floor) { return std::isfinite(v) && v > floor ? v : floor; }

// True from the request until the plan is ready or has failed. During that time targetPos already
// holds the requested goal.
bool Pending(const dtCrowdAgent& ag) {
  return ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

// A null agent marks a free slot. References into `agents` go stale when AddAgent grows the
// vector, so don't hold one across that call.
struct NavMeshSystem::Impl {
  struct AgentState {
    NavMeshAgent* agent = nullptr;
    int crowdIndex = -1;
    Vector3 lastWritten;  // mesh position last given to the object
    // Parameters the crowd was last given; Update compares against them to see whether anything
    // changed.
    dtCrowdAgentParams pushed{};
    bool braking = false;
    bool retarget = false;  // destination changed while the path was planned
  };

  World& world;
  std::shared_ptr<const NavMeshData> mesh;
  std::vector<Ref<NavMeshSurface>> pending;
  std::vector<AgentState> agents;
  ObstacleAvoidanceType avoidanceLimit = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
  std::vector<int> freeSlots;
  std::size_t agentCount = 0;
  dtCrowd* crowd = nullptr;
  int crowdCapacity = 0;
  int placed = 0;  // agents in the crowd
  float crowdRadius = 0.0f;
  // Outlives the crowd, so a rebuilt crowd gets the same masks at the same indices.
  std::vector<std::int32_t> filterMasks;  // crowd query filter index → area mask
  int sceneListener = 0;
  std::vector<float> straight = std::vector<float>(NavMeshPath::kMaxCorners * 3);

  explicit Impl(World& w) : world(w) {}
  // The body runs before the members are destroyed, so the crowd is gone before `mesh` lets go of
  // the Detour mesh.
  ~Impl() { dtFreeCrowd(crowd); }

  // Needs a mesh: callers check `mesh`, or hold a crowd, which exists only on a mesh.
  NavMeshData::Impl& data() const { return mesh->impl(); }

  // --- the crowd ------------------------------------------------------------------
  int FilterIndex(std::int32_t areaMask) {
    for (std::size_t i = 0; i < filterMasks.size(); ++i)
      if (filterMasks[i] == areaMask) return static_cast<int>(i);
    // With every filter type taken, a further mask falls back to index 0, the AllAreas entry that
    // RebuildCrowd puts first.
    if (filterMasks.size() >= DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
    filterMasks.push_back(areaMask);
    const int index = static_cast<int>(filterMasks.size()) - 1;
    if (crowd) crowd->getEditableFilter(index)->setIncludeFlags(IncludeFlags(areaMask));
    return index;
  }

  dtCrowdAgentParams ParamsFor(const AgentState& s) {
    const NavMeshAgent& a = *s.agent;
    dtCrowdAgentParams p;
    // Clears the padding bytes as well. Update compares whole structs with memcmp, and stray
    // padding would look like a change.
    std::memset(&p, 0, sizeof(p));
    p.radius = Positive(a.radius, 0.01f);
    p.height = Positive(a.height, 0.01f);
    p.maxAcceleration = Positive(a.acceleration, 0.0f);
    // A top speed of zero makes the agent slow down within its acceleration while it keeps its
    // target.
    p.maxSpeed = a.isStopped || s.braking ? 0.0f : Positive(a.speed, 0.0f);
    // The crowd looks at no more than 32 agents in this square when it picks
    // the 6 it steers and collides with; a wider square in a dense crowd
    // hides the agent next door and lets agents pass into each other.
    p.collisionQueryRange = p.radius * kQueryRangeRadii;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // The lower of the agent's wish and the world's limit wins. Zero leaves avoidance off, and 1
    // to 4 select the parameter sets 0 to 3 filled by RebuildCrowd: a wish of 3 under a limit of 2
    // gives set 1.
    const int avoidance = std::min(static_cast<int>(a.obstacleAvoidanceType), static_cast<int>(avoidanceLimit));
    if (avoidance > 0) {
      p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
      p.obstacleAvoidanceType = static_cast<unsigned char>(std::min(avoidance, 4) - 1);
    }
    p.queryFilterType = static_cast<unsigned char>(FilterIndex(a.areaMask));
    return p;
  }

  void DropCrowd() {
    dtFreeCrowd(crowd);
    crowd = nullptr;
    crowdCapacity = 0;
    placed = 0;
    for (AgentState& s : agents) s.crowdIndex = -1;
  }

  // A new crowd on the current mesh, large enough for every agent; places them all.
  void RebuildCrowd(bool warn) {
    DropCrowd();
    if (!mesh) return;
    // Doubles from 64 until there is room for twice the agents: 100 agents need 200 and get 256.
    // The spare room keeps newcomers from forcing a rebuild each time.
    int capacity = kMinCrowdCapacity;
    while (capacity < static_cast<int>(agentCount) * 2) capacity *= 2;
    // Detour needs the largest agent radius up front. Place compares later agents with it and
    // rebuilds for a wider one.
    float radius = 0.5f;
    for (const AgentState& s : agents)
      if (s.agent) radius = std::max(radius, Positive(s.agent->radius, 0.01f));
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, radius, data().mesh)) {
      Log::Error("Navigation: out of memory for " + std::to_string(capacity) + " agents");
      // DropCrowd has already set the indices to -1, so without a crowd the agents simply count as
      // unplaced.
      dtFreeCrowd(crowd);
      crowd = nullptr;
      return;
    }
    crowdCapacity = capacity;
    crowdRadius = radius;
    // Sampling quality, low to high, as the obstacle avoidance types name them.
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
      // Set 0 supplies the fields not written below. It is itself changed in the first round, but
      // the four fields that differ are overwritten in each round.
      dtObstacleAvoidanceParams params = *crowd->getObstacleAvoidanceParams(0);
      params.velBias = 0.5f;
      params.adaptiveDivs = divs[i];
      params.adaptiveRings = rings[i];
      params.adaptiveDepth = depth[i];
      crowd->setObstacleAvoidanceParams(i, &params);
    }
    if (filterMasks.empty()) filterMasks.push_back(NavMesh::AllAreas);
    // A new crowd starts with default filters, so the known masks have to be written into it
    // again.
    for (std::size_t i = 0; i < filterMasks.size(); ++i)
      crowd->getEditableFilter(static_cast<int>(i))->setIncludeFlags(IncludeFlags(filterMasks[i]));
    for (AgentState& s : agents)
      if (s.agent) Place(s, warn);
  }

  // Half extents of the search box for placing an agent. Radius 0.5 and height 2 give 1, 2, 1;
  // radius 0.8 widens the sides to 1.6.
  void PlacementExtents(const NavMeshAgent& a, float* out) const {
    const float r = std::max(1.0f, 2.0f * Positive(a.radius, 0.01f));
    out[0] = r;
    out[1] = std::max(2.0f, Positive(a.height, 0.01f));
    out[2] = r;
  }

  // Finds the nearest point on polygons the agent's area mask allows. A search that meets no
  // polygon still reports success in Detour, so `ref` is zeroed first and tested afterwards.
  // `snapped` is written only on success.
  bool Snap(const NavMeshAgent& a, Vector3 p, const float* extents, dtPolyRef& ref, Vector3& snapped) {
    if (!mesh || !p.IsFinite()) return false;
    dtQueryFilter filter;
    filter.setIncludeFlags(IncludeFlags(a.areaMask));
    float nearest[3];
    ref = 0;
    if (dtStatusFailed(data().query->findNearestPoly(&p.x, extents, &filter, &ref, nearest)) || !ref) return false;
    snapped = V(nearest);
    return true;
  }

  // The object's position without its baseOffset, comparable with points on the mesh. Code that
  // writes a mesh point back to the object adds the offset again.
  Vector3 GroundOf(const NavMeshAgent& a) const {
    return a.transform().position() - Vector3(0, a.baseOffset, 0);
  }

  // Puts the agent into the crowd where its object stands.
  bool Place(AgentState& s, bool warn) {
    NavMeshAgent& a = *s.agent;
    if (!crowd) return false;
    float extents[3];
    PlacementExtents(a, extents);
    dtPolyRef ref;
    Vector3 at;
    if (!Snap(a, GroundOf(a), extents, ref, at)) {
      if (warn) Log::Warning("Failed to create agent because it is not close enough to the NavMesh");
      // Remembers where the attempt failed, so Update tries again only after the object has moved
      // from here.
      s.lastWritten = GroundOf(a);
      return false;
    }
    // RebuildCrowd calls Place for this agent too. That inner call doesn't get here again, because
    // the new crowd holds at least twice agentCount and is made for the widest radius.
    if (placed >= crowdCapacity || Positive(a.radius, 0.01f) > crowdRadius) {
      // Out of room, or a wider agent than the crowd was made for: start over bigger.
      RebuildCrowd(warn);
      // The rebuild has already placed this agent, or failed to; its index tells which.
      return s.crowdIndex >= 0;
    }
    // Must come before ParamsFor, or an agent that was braking would re-enter the crowd with a top
    // speed of zero.
    s.braking = false;
    s.pushed = ParamsFor(s);
    s.crowdIndex = crowd->addAgent(&at.x, &s.pushed);
    if (s.crowdIndex < 0) return false;
    ++placed;
    s.lastWritten = at;
    if (a.updatePosition) a.transform().SetPosition(at + Vector3(0, a.baseOffset, 0));
    return true;
  }

  // Leaves the crowd and `placed` alone when the agent is already outside, so no agent is
  // subtracted twice.
  void Unplace(AgentState& s) {
    if (crowd && s.crowdIndex >= 0) {
      crowd->removeAgent(s.crowdIndex);
      --placed;
    }
    s.crowdIndex = -1;
    s.retarget = false;
  }

  AgentState* StateOf(const NavMeshAgent& a) {
    return a.slot_ >= 0 ? &agents[static_cast<std::size_t>(a.slot_)] : nullptr;
  }
  const dtCrowdAgent* CrowdAgent(const NavMeshAgent& a) {
    const AgentState* s = StateOf(a);
    return s && crowd && s->crowdIndex >= 0 ? crowd->getAgent(s->crowdIndex) : nullptr;
  }

  // --- agent operations ------------------------------------------------------------
  bool SetDestination(NavMeshAgent& a, Vector3 target) {
    // A new goal is met in one of three ways: slide the end of a finished path, wait for a plan
    // already under way to nearly the same place, or request a new plan.
    AgentState* s = StateOf(a);
    const dtCrowdAgent* cag = CrowdAgent(a);
    if (!s || !cag || cag->state == DT_CROWDAGENT_STATE_INVALID) {
      Log::Error("\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh.");
      return false;
    }
    // Searches wider than placement does: radius 0.5 and height 2 reach 2 m sideways and 4 m up
    // and down.
    const float reach = std::max(2.0f, 4.0f * Positive(a.radius, 0.01f));
    const float extents[3] = {reach, std::max(4.0f, 2.0f * Positive(a.height, 0.01f)), reach};
    dtPolyRef ref;
    Vector3 goal;
    if (!Snap(a, target, extents, ref, goal)) return false;
    a.destination_ = goal;
    dtCrowdAgent* ag = crowd->getEditableAgent(s->crowdIndex);
    // Measured from the crowd's own target. With a valid path, a goal 2 m away is tried as a
    // slide; one 5 m away is planned anew.
    const float moved = Vector3::Distance(goal, V(ag->targetPos));
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && moved <= kRetargetReach && MoveTarget(*s, goal)) return true;
    if (Pending(*ag) && moved <= kPendingSlack) {
      // Update applies the stored destination once the plan is ready. A goal back at the planned
      // point (moved 0) cancels that, as the plan already leads there.
      s->retarget = moved > 0.0f;
      return true;
    }
    s->retarget = false;
    return crowd->requestMoveTarget(s->crowdIndex, ref, &goal.x);
  }

  // Slides the end of the agent's current path to `goal` over the mesh
  // surface, instead of planning anew (a chased target moves a little each frame).
  bool MoveTarget(AgentState& s, Vector3 goal) {
    dtCrowdAgent* ag = crowd->getEditableAgent(s.crowdIndex);
    if (ag->corridor.getPathCount() == 0) return false;
    const dtQueryFilter* filter = crowd->getFilter(ag->params.queryFilterType);
    if (!ag->corridor.moveTargetPosition(&goal.x, data().query, filter)) return false;
    // The slide stops at walls and mesh borders. Ending more than 5 cm short counts as failure,
    // and the caller requests a new plan that replaces the shifted path.
    if (Vector3::Distance(V(ag->corridor.getTarget()), goal) > 0.05f) return false;
    // Keeps the crowd's target equal to the path's end; SetDestination measures the next move from
    // targetPos.
    dtVcopy(ag->targetPos, ag->corridor.getTarget());
    ag->targetRef = ag->corridor.getLastPoly();
    return true;
  }

  void ResetPath(NavMeshAgent& a) {
    AgentState* s = StateOf(a);
    if (!s || !crowd || s->crowdIndex < 0) return;
    crowd->resetMoveTarget(s->crowdIndex);
    // Otherwise a destination change that waited for the dropped plan could still be applied
    // later.
    s->retarget = false;
  }

  bool Warp(NavMeshAgent& a, Vector3 position) {
    AgentState* s = StateOf(a);
    float extents[3];
    PlacementExtents(a, extents);
    dtPolyRef ref;
    Vector3 at;
    // The snap comes before any change, so a failed warp leaves the agent where it was, path
    // included.
    if (!s || !crowd || !Snap(a, position - Vector3(0, a.baseOffset, 0), extents, ref, at)) return false;
    Unplace(*s);
    // Written even when updatePosition is off, because Place reads the object's position to find
    // the spot.
    a.transform().SetPosition(at + Vector3(0, a.baseOffset, 0));
    return Place(*s, true);
  }

  float RemainingDistance(const NavMeshAgent& a) {
    const dtCrowdAgent* ag = CrowdAgent(a);
    if (!ag || ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
      return 0.0f;
    // The length isn't known until the plan is done; infinity keeps callers from taking the agent
    // as arrived.
    if (Pending(*ag)) return std::numeric_limits<float>::infinity();
    int corners = 0;
    // Pulls the corridor tight into corner points and adds up the legs between them. The first
    // corner is the start itself and adds nothing, so legs of 3 m and 4 m give 7.
    data().query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                   ag->corridor.getPathCount(), straight.data(), nullptr, nullptr, &corners,
                                   NavMeshPath::kMaxCorners);
    float total = 0.0f;
    Vector3 prev = V(ag->npos);
    for (int i = 0; i < corners; ++i) {
      const Vector3 c = V(&straight[static_cast<std::size_t>(i) * 3]);
      total += Vector3::Distance(prev, c);
      prev = c;
    }
    return total;
  }

  // Distance left when the crowd's few look-ahead corners already reach the
  // end of the path; infinity otherwise. Cheap enough for every agent each frame.
  static float NearEnd(const dtCrowdAgent& ag) {
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
      return std::numeric_limits<float>::infinity();
    float total = 0.0f;
    Vector3 prev = V(ag.npos);
    for (int i = 0; i < ag.ncorners; ++i) {
      const Vector3 c = V(&ag.cornerVerts[i * 3]);
      total += Vector3::Distance(prev, c);
      prev = c;
    }
    return total;
  }

  // --- the frame --------------------------------------------------------------------
  void Update(float dt) {
    if (!crowd) return;
    // Before the crowd moves: objects moved by hand, changed settings, plans
    // that finished while the destination moved.
    for (AgentState& s : agents) {
      if (!s.agent) continue;
      NavMeshAgent& a = *s.agent;
      if (s.crowdIndex < 0) {
        // Retries an unplaced agent only after its object has moved, without a warning, so a stray
        // agent costs no search per frame.
        if (a.updatePosition && Vector3::Distance(GroundOf(a), s.lastWritten) > kTeleportDistance) Place(s, false);
        continue;
      }
      if (a.updatePosition && Vector3::Distance(GroundOf(a), s.lastWritten) > kTeleportDistance) {
        const dtCrowdAgent* before = crowd->getAgent(s.crowdIndex);
        // Read before Unplace, which gives up the crowd slot that holds the target state.
        const bool hadTarget = before->targetState != DT_CROWDAGENT_TARGET_NONE;
        Unplace(s);
        if (!Place(s, false)) continue;
        if (hadTarget) SetDestination(a, a.destination_);
      }
      const dtCrowdAgent* ag = crowd->getAgent(s.crowdIndex);
      // Brake early enough to come to rest at the stopping distance.
      const float v = std::hypot(ag->vel[0], ag->vel[2]);
      // Stopping distance plus the way needed to slow down, v²/(2a): at 4 m/s, with acceleration 8
      // and stopping distance 1, braking starts 2 m from the end. The floor of 0.1 avoids a
      // division by zero.
      const float brakeAt = a.stoppingDistance + v * v / (2.0f * Positive(a.acceleration, 0.1f));
      // Worked out afresh each frame, so a goal that moves away releases the brake. A partial path
      // doesn't brake, since its end isn't the destination.
      s.braking = a.stoppingDistance > 0.0f && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
                  NearEnd(*ag) <= brakeAt;
      const dtCrowdAgentParams want = ParamsFor(s);
      if (std::memcmp(&want, &s.pushed, sizeof(want)) != 0) {
        s.pushed = want;
        crowd->updateAgentParameters(s.crowdIndex, &s.pushed);
      }
      if (s.retarget && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Cleared first, because SetDestination below may set it again.
        s.retarget = false;
        if (!MoveTarget(s, a.destination_)) SetDestination(a, a.destination_);
      }
    }

    crowd->update(dt, nullptr);

    // Objects follow their agents.
    for (AgentState& s : agents) {
      if (!s.agent || s.crowdIndex < 0) continue;
      NavMeshAgent& a = *s.agent;
      const dtCrowdAgent* ag = crowd->getAgent(s.crowdIndex);
      const Vector3 p = V(ag->npos);
      if (a.updatePosition) {
        a.transform().SetPosition(p + Vector3(0, a.baseOffset, 0));
        // Records the crowd's own move, which the next frame would otherwise take for a move by
        // hand.
        s.lastWritten = p;
      }
      // Height is left out so that slopes and steps don't tilt the object.
      const Vector3 v(ag->vel[0], 0.0f, ag->vel[2]);
      if (a.updateRotation && v.magnitude() > kMinTurnSpeed) {
        Transform& t = a.transform();
        t.SetRotation(Quaternion::RotateTowards(t.rotation(), Quaternion::LookRotation(v),
                                                Positive(a.angularSpeed, 0.0f) * dt));
      }
    }
  }
};

// ---------------------------------------------------------------------------

NavMeshSystem::NavMeshSystem(World& world) : world_(world), impl_(std::make_unique<Impl>(world)) {
  // The listener captures `this`, so the destructor has to remove it.
  impl_->sceneListener = world_.AddSceneLoadedListener([this](const std::string&) { BuildPendingSurfaces(); });
}

NavMeshSystem::~NavMeshSystem() {
  world_.RemoveSceneLoadedListener(impl_->sceneListener);
  impl_->DropCrowd();
}

// The raw pointer lasts only as long as someone holds the mesh; use current() to keep it alive.
const NavMeshData* NavMeshSystem::navMesh() {
  BuildPendingSurfaces();
  return impl_->mesh.get();
}

std::shared_ptr<const NavMeshData> NavMeshSystem::current() const { return impl_->mesh; }

void NavMeshSystem::SetNavMesh(std::shared_ptr<const NavMeshData> mesh) {
  // The crowd points into the old mesh: it goes first.
  impl_->DropCrowd();
  // A null mesh is allowed: RebuildCrowd then makes no crowd and the agents stay unplaced.
  impl_->mesh = std::move(mesh);
  impl_->RebuildCrowd(true);
}

// Agents stay registered and are placed again by the next SetNavMesh.
void NavMeshSystem::ClearNavMesh() {
  impl_->DropCrowd();
  impl_->mesh.reset();
}

// Needs no rebuild: Update works out the parameters each frame and pushes those that changed.
void NavMeshSystem::SetAvoidanceLimit(ObstacleAvoidanceType limit) { impl_->avoidanceLimit = limit; }

ObstacleAvoidanceType NavMeshSystem::avoidanceLimit() const { return impl_->avoidanceLimit; }

void NavMeshSystem::AddSurface(NavMeshSurface& surface) {
  for (const auto& r : impl_->pending)
    if (r.Get() == &surface) return;
  impl_->pending.emplace_back(&surface);
}

void NavMeshSystem::RemoveSurface(NavMeshSurface& surface) {
  // Also sweeps out references whose surface no longer exists.
  std::erase_if(impl_->pending, [&](const Ref<NavMeshSurface>& r) { return r.Get() == &surface || !r; });
}

void NavMeshSystem::BuildPendingSurfaces() {
  if (impl_->pending.empty()) return;
  std::vector<Ref<NavMeshSurface>> waiting;
  // Emptied before building, so a surface queued during a build doesn't disturb the loop, and a
  // query made during one doesn't start the same builds again.
  waiting.swap(impl_->pending);
  for (const auto& r : waiting)
    if (NavMeshSurface* s = r.Get(); s && s->isActiveAndEnabled()) s->Build();
}

void NavMeshSystem::AddAgent(NavMeshAgent& agent) {
  if (agent.slot_ >= 0) return;
  int slot;
  if (!impl_->freeSlots.empty()) {
    slot = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    slot = static_cast<int>(impl_->agents.size());
    impl_->agents.emplace_back();
  }
  Impl::AgentState& s = impl_->agents[static_cast<std::size_t>(slot)];
  // A reused slot still holds the previous agent's state.
  s = Impl::AgentState{};
  s.agent = &agent;
  agent.slot_ = slot;
  // Counted before Place, which may rebuild the crowd and size it by this number.
  ++impl_->agentCount;
  // Without a mesh the agent waits for SetNavMesh to place it.
  if (impl_->mesh) impl_->Place(s, true);
}

void NavMeshSystem::RemoveAgent(NavMeshAgent& agent) {
  Impl::AgentState* s = impl_->StateOf(agent);
  if (!s) return;
  impl_->Unplace(*s);
  s->agent = nullptr;
  // The slot number must be saved before slot_ is reset.
  impl_->freeSlots.push_back(agent.slot_);
  agent.slot_ = -1;
  --impl_->agentCount;
}

std::size_t NavMeshSystem::agentCount() const { return impl_->agentCount; }

void NavMeshSystem::OnUpdate(float dt) {
  // Comes first so that agents can walk on a newly built mesh in the same frame.
  BuildPendingSurfaces();
  impl_->Update(dt);
}

// --- used by NavMeshAgent ------------------------------------------------------------

bool NavMeshSystem::SetDestination(NavMeshAgent& agent, Vector3 target) {
  return impl_->SetDestination(agent, target);
}

void NavMeshSystem::ResetPath(NavMeshAgent& agent) { impl_->ResetPath(agent); }

bool NavMeshSystem::Warp(NavMeshAgent& agent, Vector3 position) { return impl_->Warp(agent, position); }

float NavMeshSystem::RemainingDistance(const NavMeshAgent& agent) { return impl_->RemainingDistance(agent); }

NavMeshSystem::AgentStatus NavMeshSystem::StatusOf(const NavMeshAgent& agent) {
  AgentStatus st;
  const dtCrowdAgent* ag = impl_->CrowdAgent(agent);
  if (!ag || !ag->active) return st;
  st.onMesh = ag->state != DT_CROWDAGENT_STATE_INVALID;
  // False while a plan is pending, even if the agent is already moving.
  st.hasPath = ag->targetState == DT_CROWDAGENT_TARGET_VALID;
  st.pending = Pending(*ag);
  st.partial = st.hasPath && ag->partial;
  st.failed = ag->targetState == DT_CROWDAGENT_TARGET_FAILED;
  st.position = V(ag->npos);
  st.velocity = V(ag->vel);
  st.desiredVelocity = V(ag->dvel);
  // The next corner of the path, or the agent's own position when there is none.
  st.steeringTarget = ag->ncorners > 0 ? V(ag->cornerVerts) : st.position;
  return st;
}

}  // namespace Holdout
