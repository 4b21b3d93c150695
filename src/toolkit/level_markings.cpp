/*
 * Adds the AI's view of a level to a top-down picture as polygons, paths, points and labels.
 * DrawCoversAndZones goes through the world by type: the four kinds of zone, then the spawn areas,
 * then the covers. Zones and covers take their outline from the box collider on the same object
 * and are left out when it has none; a spawn area uses its own Size instead.
 */
#include "toolkit/level_markings.h"

#include <array>
#include <string>

#include "ai/spatial/cover.h"
#include "ai/spatial/zones.h"
#include "engine/physics/box_collider.h"
#include "engine/render/top_down_picture.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "toolkit/spawn_area.h"

namespace Flintmarch {

using Holdout::Rgba;
using Holdout::Vector3;

namespace {

// The footprint of a box collider, in world space.
std::array<Vector3, 4> Footprint(const Holdout::BoxCollider& box) {
  // The four bottom corners in order around the box, so they form a closed outline and corners 0
  // and 2 lie on a diagonal. Going through the transform keeps the object's rotation and scale.
  const Vector3 c = box.center(), h = box.size() * 0.5f;
  const Holdout::Transform& t = box.transform();
  return {t.TransformPoint(c + Vector3(-h.x, -h.y, -h.z)), t.TransformPoint(c + Vector3(h.x, -h.y, -h.z)),
          t.TransformPoint(c + Vector3(h.x, -h.y, h.z)), t.TransformPoint(c + Vector3(-h.x, -h.y, h.z))};
}

template <class Zone>
void DrawZones(Holdout::TopDownPicture& picture, const Holdout::World& world, Rgba fill, Rgba stroke) {
  for (const Zone* zone : world.FindObjectsOfType<Zone>())
    if (const auto* box = zone->template GetComponent<Holdout::BoxCollider>()) {
      const auto outline = Footprint(*box);
      picture.AddPolygon(outline, fill, stroke, 2.0f);
    }
}

void DrawCover(Holdout::TopDownPicture& picture, const AI::Cover& cover) {
  const auto* box = cover.GetComponent<Holdout::BoxCollider>();
  if (!box) return;
  const auto outline = Footprint(*box);
  picture.AddPolygon(outline, cover.IsTall() ? Rgba{0.85f, 0.2f, 0.15f, 0.55f} : Rgba{0.95f, 0.6f, 0.1f, 0.55f},
                     {0.3f, 0.1f, 0.0f, 1.0f});
  // The midpoint of a diagonal is the centre of the footprint; the tick runs 0.8 from it along the
  // cover's forward direction.
  const Vector3 middle = (outline[0] + outline[2]) * 0.5f;
  const std::array<Vector3, 2> tick = {middle, middle + cover.Forward() * 0.8f};
  picture.AddPath(tick, {0.3f, 0.1f, 0.0f, 1.0f}, 1.5f);
  const float y = cover.Bottom();
  if (cover.OpenLeft) picture.AddPoint(cover.LeftCorner(y), {0.1f, 0.7f, 0.2f, 1.0f}, 4.0f);
  if (cover.OpenRight) picture.AddPoint(cover.RightCorner(y), {0.1f, 0.7f, 0.2f, 1.0f}, 4.0f);
  // Only the right-hand neighbour is followed, so two covers that name each other as neighbours
  // get one link, not two.
  if (const AI::Cover* right = cover.RightAdjacent.Get()) {
    const std::array<Vector3, 2> link = {cover.RightCorner(y), right->LeftCorner(y)};
    picture.AddPath(link, {0.4f, 0.4f, 0.4f, 1.0f}, 3.0f);
  }
}

}  // namespace

void DrawCoversAndZones(Holdout::TopDownPicture& picture, const Holdout::World& world) {
  DrawZones<AI::DarknessZone>(picture, world, {0.2f, 0.1f, 0.35f, 0.35f}, {0.2f, 0.1f, 0.35f, 1.0f});
  DrawZones<AI::LightZone>(picture, world, {1.0f, 0.95f, 0.4f, 0.6f}, {0.8f, 0.7f, 0.1f, 1.0f});
  DrawZones<AI::GrassZone>(picture, world, {0.3f, 0.75f, 0.25f, 0.45f}, {0.2f, 0.5f, 0.15f, 1.0f});
  // The fill has zero alpha, which leaves the outline alone to mark a search zone.
  DrawZones<AI::SearchZone>(picture, world, {0, 0, 0, 0}, {0.1f, 0.3f, 0.9f, 1.0f});
  for (const SpawnArea* area : world.FindObjectsOfType<SpawnArea>()) {
    // Half extents around the object: the default Size of 6 by 20 gives corners at x of -3 and 3
    // and z of -10 and 10 in local axes. Size.y is not used.
    const Vector3 h = area->Size * 0.5f;
    const Holdout::Transform& t = area->transform();
    const std::array<Vector3, 4> outline = {t.TransformPoint({-h.x, 0, -h.z}), t.TransformPoint({h.x, 0, -h.z}),
                                            t.TransformPoint({h.x, 0, h.z}), t.TransformPoint({-h.x, 0, h.z})};
    // Side 0 is blue and every other side is red, so the label is what tells further sides apart.
    const Rgba team = area->Side == 0 ? Rgba{0.1f, 0.4f, 1.0f, 0.25f} : Rgba{1.0f, 0.2f, 0.2f, 0.25f};
    picture.AddPolygon(outline, team, {team.r, team.g, team.b, 1.0f}, 2.0f);
    picture.AddLabel(t.position(), "side " + std::to_string(area->Side));
  }
  for (const AI::Cover* cover : world.FindObjectsOfType<AI::Cover>()) DrawCover(picture, *cover);
}

}  // namespace Flintmarch
