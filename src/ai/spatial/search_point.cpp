/*
 * Builds search points, works out from how far each can be seen, and stores them in a list whose
 * indices serve as links. CalcVisibility gathers the zone colliders around a point once, then
 * passes over them for darkness, light and grass in turn. Both points must already be in the list
 * before they are linked.
 */
#include "ai/spatial/search_point.h"

#include <algorithm>
#include <span>

#include "ai/spatial/layers.h"
#include "ai/spatial/util.h"
#include "ai/spatial/zones.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/game_object.h"

namespace Flintmarch::AI {

using Holdout::Vector3;

namespace {

// [m] how far from a point its zones are looked for.
constexpr float kZoneProbeRadius = 1.0f;

template <class Z>
const Z* ActiveZoneOf(const Holdout::Collider* hit) {
  const Z* zone = hit->gameObject().GetComponent<Z>();
  // A zone that is disabled or inactive counts as absent.
  return zone && zone->isActiveAndEnabled() ? zone : nullptr;
}

}  // namespace

SearchPoint::SearchPoint(Vector3 position, Vector3 approachPosition, Vector3 normal, bool requiresReaching)
    : Position(position), Normal(normal), ApproachPosition(approachPosition), HasNormal(true),
      RequiresReaching(requiresReaching) {}

SearchPoint::SearchPoint(Vector3 position, Vector3 normal, bool requiresReaching)
    : SearchPoint(position, position, normal, requiresReaching) {}

SearchPoint::SearchPoint(Vector3 position, bool requiresReaching)
    : Position(position), ApproachPosition(position), RequiresReaching(requiresReaching) {}

// A point has no posture, so grass always hides what lies in it.
void SearchPoint::CalcVisibility(Holdout::World& world, float maxDistance, bool isAlerted) {
  Util& util = Util::Of(world);
  const int count = Holdout::Physics::OverlapSphere(world, Position, kZoneProbeRadius, util.ZoneColliders,
                                                    Layers::Zones, Holdout::QueryTriggerInteraction::Collide);
  // The buffer is shared and may hold older hits past count, so only the first count entries
  // belong to this query.
  const auto hits = std::span(util.ZoneColliders).first(static_cast<std::size_t>(count));
  float result = maxDistance;
  // The order of the passes matters: darkness lowers the distance, light can raise it again, and
  // grass has the last word. From a base of 16, zone distances of 6, 10 and 4 give 6, then 10,
  // then 4.
  for (const Holdout::Collider* hit : hits)
    if (const DarknessZone* zone = ActiveZoneOf<DarknessZone>(hit))
      result = std::min(result, zone->ViewDistance(maxDistance, isAlerted));
  for (const Holdout::Collider* hit : hits)
    if (const LightZone* zone = ActiveZoneOf<LightZone>(hit))
      result = std::max(result, zone->ViewDistance(maxDistance));
  for (const Holdout::Collider* hit : hits)
    if (const GrassZone* zone = ActiveZoneOf<GrassZone>(hit))
      result = std::min(result, zone->ViewDistance(maxDistance, isAlerted));
  Visibility = result;
}

int SearchPointData::Add(const SearchPoint& point) {
  Points.push_back(point);
  return static_cast<int>(Points.size()) - 1;
}

void SearchPointData::WriteTo(SearchPointData& other) const {
  // Left and Right are copied unchanged, so they name the right points only if the target list was
  // empty.
  other.Points.insert(other.Points.end(), Points.begin(), Points.end());
}

void SearchPointData::LinkLeft(int left, int middle) {
  (*this)[middle].Left = left;
  (*this)[left].Right = middle;
}

void SearchPointData::LinkRight(int middle, int right) {
  (*this)[middle].Right = right;
  (*this)[right].Left = middle;
}

}  // namespace Flintmarch::AI
