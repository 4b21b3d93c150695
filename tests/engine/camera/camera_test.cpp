/*
 * Checks which camera Camera::main picks and how points are converted between world, viewport and
 * screen space. The cameras of a test share one World, and main is asked again after each change
 * to a tag, an enabled state or an object. Viewport x and y run from 0 to 1 across the view,
 * screen x and y are in pixels, and z is the depth in front of the camera. Several conversions are
 * run there and back, so the two directions check each other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/math/mathf.h"
#include "engine/scene/world.h"

namespace Holdout {
namespace {

class CameraTest : public testing::Test {
 protected:
  // The order of these calls matters: cameras are enabled as they are made, and main returns the
  // earliest enabled one that has the tag.
  Camera& MakeCamera(const char* name, const char* tag) {
    GameObject& go = world.CreateGameObject(name);
    go.SetTag(tag);
    return go.AddComponent<Camera>();
  }
  World world;
};

TEST_F(CameraTest, DefaultsAreThoseOfAStandardPerspectiveCamera) {
  Camera& c = MakeCamera("cam", "MainCamera");
  EXPECT_FLOAT_EQ(c.fieldOfView, 60.0f);
  EXPECT_FLOAT_EQ(c.nearClipPlane, 0.3f);
  EXPECT_FLOAT_EQ(c.farClipPlane, 1000.0f);
  EXPECT_FLOAT_EQ(c.aspect, 16.0f / 9.0f);
  EXPECT_EQ(c.pixelWidth(), 1920);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraOnAnObjectTaggedMainCamera) {
  EXPECT_EQ(Camera::main(world), nullptr) << "no camera at all";
  MakeCamera("untagged", "Untagged");
  EXPECT_EQ(Camera::main(world), nullptr) << "only tagged cameras count";

  // Made before the others, so it would win if main ignored the enabled state.
  Camera& disabled = MakeCamera("disabled", "MainCamera");
  disabled.SetEnabled(false);
  Camera& first = MakeCamera("first", "MainCamera");
  Camera& second = MakeCamera("second", "MainCamera");
  EXPECT_EQ(Camera::main(world), &first);

  first.gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(world), &second) << "an inactive object's camera does not count";
  first.gameObject().SetActive(true);
  EXPECT_EQ(Camera::main(world), &second) << "re-enabling puts the camera last in order";

  world.Destroy(&second.gameObject());
  world.Step(0.02f);
  EXPECT_EQ(Camera::main(world), &first);

  first.gameObject().SetTag("Untagged");
  EXPECT_EQ(Camera::main(world), nullptr) << "the tag is read when asked";
  disabled.SetEnabled(true);
  EXPECT_EQ(Camera::main(world), &disabled);
}

TEST_F(CameraTest, ViewportPointsMapToTheFrustumAndBack) {
  Camera& c = MakeCamera("cam", "MainCamera");
  c.transform().SetPosition({1, 2, 3});
  c.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x

  // The turn of 90 degrees points the camera along +x, so a depth of 10 adds 10 to x = 1 and
  // leaves y and z alone.
  const Vector3 centre = c.ViewportToWorldPoint({0.5f, 0.5f, 10.0f});
  EXPECT_NEAR(centre.x, 11.0f, 1e-4f);
  EXPECT_NEAR(centre.y, 2.0f, 1e-4f);
  EXPECT_NEAR(centre.z, 3.0f, 1e-4f);

  // The top edge of the view lies tan(fov / 2) × depth above the centre.
  const Vector3 top = c.ViewportToWorldPoint({0.5f, 1.0f, 10.0f});
  // The field of view is vertical: half of 60 degrees gives 10 × tan(30°), about 5.77. The
  // camera's own height of 2 is taken off first.
  EXPECT_NEAR(top.y - 2.0f, 10.0f * std::tan(30.0f * Mathf::Deg2Rad), 1e-4f);

  const Vector3 corner = c.ViewportToWorldPoint({0.0f, 0.0f, c.nearClipPlane});
  const Vector3 back = c.WorldToViewportPoint(corner);
  EXPECT_NEAR(back.x, 0.0f, 1e-4f);
  EXPECT_NEAR(back.y, 0.0f, 1e-4f);
  EXPECT_NEAR(back.z, c.nearClipPlane, 1e-5f);

  const Vector3 screen = c.WorldToScreenPoint(centre);
  // The centre of a 1920 × 1080 view. The screen point's z still holds the depth, which the way
  // back needs.
  EXPECT_NEAR(screen.x, 960.0f, 1e-2f);
  EXPECT_NEAR(screen.y, 540.0f, 1e-2f);
  const Vector3 again = c.ScreenToWorldPoint(screen);
  EXPECT_NEAR(Vector3::Distance(again, centre), 0.0f, 1e-3f);
}

TEST_F(CameraTest, ScreenPointRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
  Camera& c = MakeCamera("cam", "MainCamera");
  c.transform().SetPosition({0, 5, -10});
  const Ray centre = c.ScreenPointToRay({960, 540, 0});
  // The z of 0 in the screen point does not move the origin, which lies on the near plane at -10 +
  // 0.3 = -9.7.
  EXPECT_NEAR(Vector3::Distance(centre.origin, {0, 5, -10 + c.nearClipPlane}), 0.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Distance(centre.direction, Vector3::forward()), 0.0f, 1e-5f);

  const Vector3 target = c.ViewportToWorldPoint({0.9f, 0.2f, 25.0f});
  const Ray r = c.ScreenPointToRay(c.WorldToScreenPoint(target));
  // The dot product with the unit direction gives the distance along the ray to the point nearest
  // the target; that point equals the target only if the ray passes through it.
  const float along = Vector3::Dot(target - r.origin, r.direction);
  EXPECT_NEAR(Vector3::Distance(r.GetPoint(along), target), 0.0f, 1e-3f);
}

TEST_F(CameraTest, PointOnTheCameraPlaneStaysFinite) {
  Camera& c = MakeCamera("cam", "MainCamera");
  // The camera sits at the origin looking along z, so this point has depth 0 and a plain
  // perspective divide would give infinity or NaN. Only finiteness is required, not a certain
  // value.
  const Vector3 v = c.WorldToViewportPoint({1, 0, 0});
  EXPECT_TRUE(std::isfinite(v.x));
  EXPECT_TRUE(std::isfinite(v.y));
}

}  // namespace
}  // namespace Holdout
