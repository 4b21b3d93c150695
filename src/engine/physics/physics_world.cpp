#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/log.h"
#include "engine/math/mathf.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace Holdout {

namespace {

// Broadphase filter bits. A proxy's group is the bit of its object's layer; its
// mask says what it is. Queries pass their layer mask as the filter mask and
// what they want to see as the filter group, so Bullet's own filter test does
// the layer and trigger selection without a look at the collider.
constexpr int kSolidBit = 1;
constexpr int kTriggerBit = 2;
constexpr int kMovableBit = 4;

// Smallest half extent or radius a shape gets; a zero-size volume stays a
// tiny solid instead of a degenerate shape.
constexpr float kMinExtent = 1e-4f;
// Surfaces met at a grazing angle (cosine below this) do not stop a mover.
constexpr float kGrazing = 0.01f;
constexpr int kSlideIterations = 4;
constexpr float kClipMargin = 0.05f;
constexpr int kDepenetrationIterations = 4;

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Vector3 Hv(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

float NonNegative(float v) { return std::isfinite(v) ? std::fabs(v) : 0.0f; }
Vector3 Finite(Vector3 v) {
  return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f, std::isfinite(v.z) ? v.z : 0.0f};
}
bool IsFinite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

int LayerOf(const btBroadphaseProxy* proxy) {
  return std::countr_zero(static_cast<std::uint32_t>(proxy->m_collisionFilterGroup));
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
  const Vector3 ab = b - a;
  const float len2 = ab.sqrMagnitude();
  if (len2 <= 0.0f) return a;
  const float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
  return a + ab * t;
}

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
btVector3 ClosestPointOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
  const btVector3 ab = b - a, ac = c - a, ap = p - a;
  const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const btVector3 bp = p - b;
  const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const btScalar vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const btVector3 cp = p - c;
  const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const btScalar vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const btScalar va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const btScalar denom = va + vb + vc;
  if (std::fabs(denom) < 1e-12f) return a;  // degenerate triangle
  const btScalar v = vb / denom, w = vc / denom;
  return a + ab * v + ac * w;
}

struct SphereTriangleTest final : btTriangleCallback {
  btVector3 center;
  btScalar radius2 = 0;
  bool touching = false;
  void processTriangle(btVector3* tri, int, int) override {
    if (touching) return;
    touching = (ClosestPointOnTriangle(center, tri[0], tri[1], tri[2]) - center).length2() <= radius2;
  }
};

// Does the sphere touch the collision object's volume?
bool SphereTouches(const btCollisionObject& object, const btVector3& center, btScalar radius) {
  const btTransform& tr = object.getWorldTransform();
  const btCollisionShape* shape = object.getCollisionShape();
  switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      const btVector3 local = tr.invXform(center);
      const btVector3 closest(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                              btClamped(local.z(), -half.z(), half.z()));
      return (closest - local).length2() <= radius * radius;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = radius + static_cast<const btSphereShape*>(shape)->getRadius();
      return (center - tr.getOrigin()).length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto* capsule = static_cast<const btCapsuleShape*>(shape);
      const btScalar half = capsule->getHalfHeight();
      const btScalar r = radius + capsule->getRadius();
      // Every point of the axis lies within half of the capsule's centre, so
      // a centre nearer than r - half touches and one farther than r + half
      // does not; only the band between needs the closest point. The band is
      // skipped only when it is wide enough that rounding cannot matter.
      if (half > 1e-3f * r) {
        const btScalar d2 = (center - tr.getOrigin()).length2();
        if (r > half && d2 <= (r - half) * (r - half)) return true;
        if (d2 > (r + half) * (r + half)) return false;
      }
      const btVector3 axis = tr.getBasis().getColumn(capsule->getUpAxis()) * half;
      const Vector3 closest =
          ClosestPointOnSegment(Hv(center), Hv(tr.getOrigin() - axis), Hv(tr.getOrigin() + axis));
      return (Bt(closest) - center).length2() <= r * r;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      SphereTriangleTest test;
      test.center = tr.invXform(center);
      test.radius2 = radius * radius;
      const btVector3 r(radius, radius, radius);
      static_cast<const btConcaveShape*>(shape)->processAllTriangles(&test, test.center - r, test.center + r);
      return test.touching;
    }
    default: return false;
  }
}

// The character mover leaves out of its tests the colliders that cannot
// change its move: above all the floor its capsule stands on, which the
// broadphase boxes (grown by the touch reach) always bring in. A collider's
// own bounds are compared, from its shape, not its broadphase box.
void ShapeBounds(const btCollisionObject& object, btVector3& lo, btVector3& hi) {
  object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
}

// The bounds lie wholly outside the box lo..hi: the volumes do not overlap.
bool Apart(const btVector3& olo, const btVector3& ohi, const btVector3& lo, const btVector3& hi) {
  for (int i = 0; i < 3; ++i)
    if (olo[i] > hi[i] || ohi[i] < lo[i]) return true;
  return false;
}

// A convex cast reports what comes within a millimetre of the swept shape as
// hit; a little more covers the rounding of the bounds.
constexpr float kCastTolerance = 0.0015f;

// Can an upright capsule with bounds lo..hi, translated by delta, run into
// something within bounds olo..ohi? Not when the bounds stay farther apart
// than the cast's tolerance all the way, nor when the something lies that far
// beside the start and the move does not close in on it along that axis (the
// capsule slides along it or moves off).
bool OutOfReach(const btVector3& olo, const btVector3& ohi, const btVector3& lo, const btVector3& hi,
                const btVector3& delta) {
  for (int i = 0; i < 3; ++i) {
    const float above = olo[i] - hi[i] - kCastTolerance;  // > 0: clear of the start on this side
    const float below = lo[i] - ohi[i] - kCastTolerance;
    if (above > std::max(0.0f, delta[i]) || below > std::max(0.0f, -delta[i])) return true;
  }
  return false;
}

// Exact ray tests against the primitive shapes, in world units along a unit
// direction. A ray that starts inside the volume does not hit it, as with the
// general convex cast these replace. True with the entry distance and the
// outward normal at the entry point.
bool RaySphere(const btVector3& from, const btVector3& dir, const btVector3& center, btScalar radius,
               btScalar& t, btVector3& normal) {
  const btVector3 m = from - center;
  const btScalar c = m.length2() - radius * radius;
  if (c <= 0) return false;
  const btScalar b = m.dot(dir);
  if (b >= 0) return false;  // outside and pointing away
  // Squared radius less the squared distance of the ray from the centre.
  const btScalar disc = radius * radius - (m - dir * b).length2();
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  normal = (m + dir * t) / radius;
  return true;
}

bool RayCapsule(const btVector3& from, const btVector3& dir, const btVector3& a, const btVector3& b,
                btScalar radius, btScalar& t, btVector3& normal) {
  const btVector3 axis = b - a;
  const btScalar len2 = axis.length2();
  if (len2 <= 0) return RaySphere(from, dir, a, radius, t, normal);
  // Inside: closer to the segment than the radius.
  const btScalar s = btClamped((from - a).dot(axis) / len2, btScalar(0), btScalar(1));
  if ((from - (a + axis * s)).length2() <= radius * radius) return false;
  // The side wall: the infinite cylinder, kept where it lies between the caps.
  const btVector3 m = from - a;
  const btScalar md = m.dot(axis), nd = dir.dot(axis);
  const btScalar qa = len2 - nd * nd;
  const btScalar qb = len2 * m.dot(dir) - md * nd;
  const btScalar qc = len2 * (m.length2() - radius * radius) - md * md;
  if (qa > 1e-12f * len2) {
    const btScalar disc = qb * qb - qa * qc;
    if (disc < 0) return false;
    const btScalar tc = (-qb - std::sqrt(disc)) / qa;
    const btScalar along = md + tc * nd;
    if (tc >= 0 && along >= 0 && along <= len2) {
      t = tc;
      const btVector3 p = from + dir * t;
      normal = (p - (a + axis * (along / len2))) / radius;
      return true;
    }
  }
  // Otherwise the nearer of the two end spheres.
  btScalar ta, tb;
  btVector3 na, nb;
  const bool ha = RaySphere(from, dir, a, radius, ta, na);
  const bool hb = RaySphere(from, dir, b, radius, tb, nb);
  if (!ha && !hb) return false;
  if (ha && (!hb || ta <= tb)) {
    t = ta;
    normal = na;
  } else {
    t = tb;
    normal = nb;
  }
  return true;
}

// In the box's own frame; the normal comes back in that frame too.
bool RayBox(const btVector3& from, const btVector3& dir, const btVector3& half, btScalar& t, btVector3& normal) {
  btScalar t0 = -std::numeric_limits<btScalar>::infinity(), t1 = std::numeric_limits<btScalar>::infinity();
  int axis = -1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    if (from[i] < -half[i] || from[i] > half[i]) inside = false;
    if (std::fabs(dir[i]) < 1e-12f) {
      if (from[i] < -half[i] || from[i] > half[i]) return false;
      continue;
    }
    btScalar ta = (-half[i] - from[i]) / dir[i], tb = (half[i] - from[i]) / dir[i];
    if (ta > tb) std::swap(ta, tb);
    if (ta > t0) {
      t0 = ta;
      axis = i;
    }
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  if (inside || axis < 0 || t0 < 0) return false;
  t = t0;
  normal.setZero();
  normal[axis] = dir[axis] > 0 ? -1 : 1;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

struct PhysicsWorld::Impl final : btOverlapFilterCallback {
  // One collider in Bullet. Kept at a fixed address: Bullet holds pointers to
  // the collision object.
  struct Proxy {
    Collider* collider = nullptr;
    std::uint64_t serial = 0;  // creation order: identifies pairs, orders events
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArrays;
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    Vector3 offset;  // shape centre in the object's space, scaled
    std::uint32_t moves = 0;  // the transform's move count when the pose was read
    int layer = 0;
    float touchReach = 0.0f;  // extra gap that still counts as touching (controller skin)
    bool upright = false;
    bool movable = false;
    bool trigger = false;
    bool inBullet = false;
    bool buildable = true;  // false: the collider describes no volume until its shape changes
  };

  struct Contact {
    std::uint64_t a = 0, b = 0;  // serials, a < b
    Ref<Collider> ca, cb;
    bool trigger = false;
    bool announced = false;  // its enter event went out
    bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
  };

  enum class EventKind { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
  // One callback round for a pair, to side a, side b or both.
  struct Event {
    EventKind kind;
    std::uint64_t a, b;
    Ref<Collider> ca, cb;
    bool toA = true, toB = true;
  };

  // Manifolds of pairs with a character controller keep points out to its skin.
  class Dispatcher final : public btCollisionDispatcher {
   public:
    Dispatcher(btCollisionConfiguration* config, Impl& impl) : btCollisionDispatcher(config), impl_(impl) {}
    btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override {
      btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
      const float reach = impl_.Reach(*b0) + impl_.Reach(*b1) + impl_.owner.settings_.contactOffset;
      if (reach > m->getContactBreakingThreshold()) m->setContactBreakingThreshold(reach * 1.5f);
      return m;
    }

   private:
    Impl& impl_;
  };

  Impl(PhysicsWorld& o, World& w)
      : owner(o), world(w), dispatcher(&config, *this), collision(&dispatcher, &broadphase, &config) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(this);
    collision.setForceUpdateAllAabbs(false);
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), 0xffffffffu);
  }

  ~Impl() override {
    for (auto& p : proxies)
      if (p && p->inBullet) collision.removeCollisionObject(&p->object);
  }

  PhysicsWorld& owner;
  World& world;
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btCollisionWorld collision;
  std::vector<std::unique_ptr<Proxy>> proxies;
  std::vector<std::int32_t> freeSlots;
  std::size_t live = 0;
  std::vector<const btDbvtNode*> overlapStack;  // reused by every sphere overlap
  std::uint64_t nextSerial = 1;
  std::uint32_t layerMatrix[32];
  std::uint64_t stamp = 1;
  std::uint64_t syncedStamp = 0;
  std::vector<Contact> contacts;  // sorted by (a, b)
  std::vector<Contact> current;
  // Events wait here and go out in order; a callback that ends a pair (by
  // switching a collider off) queues its exit behind the events before it,
  // so no side ever hears an exit before the matching enter.
  std::vector<Event> events;
  bool delivering = false;

  Proxy& ProxyOf(const btCollisionObject& o) const { return *proxies[static_cast<std::size_t>(o.getUserIndex2())]; }
  float Reach(const btCollisionObject& o) const { return ProxyOf(o).touchReach; }

  // --- pair filter --------------------------------------------------------------
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (((p0->m_collisionFilterMask | p1->m_collisionFilterMask) & kMovableBit) == 0) return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if (o0->getUserIndex() == o1->getUserIndex()) return false;  // colliders of one object
    return (layerMatrix[LayerOf(p0)] & static_cast<std::uint32_t>(p1->m_collisionFilterGroup)) != 0;
  }

  // --- placing colliders in Bullet ------------------------------------------------
  static bool ReadPose(const Collider& c, Vector3& pos, Quaternion& rot, Vector3& scale) {
    const Transform& t = c.transform();
    pos = t.position();
    rot = t.rotation();
    scale = t.lossyScale();
    return pos.IsFinite() && IsFinite(rot) && scale.IsFinite();
  }

  static btTransform MakeTransform(const Proxy& p, Vector3 pos, Quaternion rot) {
    btTransform tr;
    if (p.upright) {
      tr.setIdentity();
      tr.setOrigin(Bt(pos + p.offset));
    } else {
      tr.setRotation(Bt(rot));
      tr.setOrigin(Bt(pos + rot * p.offset));
    }
    return tr;
  }

  // Builds the Bullet shape for the collider at this scale; false when the
  // collider describes no volume (a mesh without a valid triangle).
  bool BuildShape(Proxy& p, const ColliderShape& s, Vector3 scale) {
    p.shape.reset();
    p.meshArrays.reset();
    p.meshVertices.clear();
    p.meshIndices.clear();
    const Vector3 sc(NonNegative(scale.x), NonNegative(scale.y), NonNegative(scale.z));
    p.offset = Vector3::Scale(Finite(s.center), scale);
    p.upright = s.upright;
    switch (s.kind) {
      case ColliderShape::Kind::Box: {
        const Vector3 half(std::max(kMinExtent, NonNegative(s.size.x) * sc.x * 0.5f),
                           std::max(kMinExtent, NonNegative(s.size.y) * sc.y * 0.5f),
                           std::max(kMinExtent, NonNegative(s.size.z) * sc.z * 0.5f));
        p.shape = std::make_unique<btBoxShape>(Bt(half));
        return true;
      }
      case ColliderShape::Kind::Sphere: {
        const float r = std::max(kMinExtent, NonNegative(s.radius) * std::max({sc.x, sc.y, sc.z}));
        p.shape = std::make_unique<btSphereShape>(r);
        return true;
      }
      case ColliderShape::Kind::Capsule: {
        const int axis = std::clamp(s.direction, 0, 2);
        const float side = std::max(sc[(axis + 1) % 3], sc[(axis + 2) % 3]);
        const float r = std::max(kMinExtent, NonNegative(s.radius) * side);
        const float cylinder = std::max(0.0f, NonNegative(s.height) * sc[axis] - 2.0f * r);
        if (axis == 0)
          p.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1)
          p.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else
          p.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        return true;
      }
      case ColliderShape::Kind::Mesh: {
        if (!s.vertices || !s.triangles) return false;
        const auto& verts = *s.vertices;
        const auto& tris = *s.triangles;
        for (Vector3 v : verts) {
          const Vector3 w = Vector3::Scale(v, scale);
          p.meshVertices.insert(p.meshVertices.end(), {w.x, w.y, w.z});
        }
        const int n = static_cast<int>(verts.size());
        auto valid = [&](int i) { return i >= 0 && i < n && verts[static_cast<std::size_t>(i)].IsFinite(); };
        for (std::size_t t = 0; t + 2 < tris.size(); t += 3)
          if (valid(tris[t]) && valid(tris[t + 1]) && valid(tris[t + 2]))
            p.meshIndices.insert(p.meshIndices.end(), {tris[t], tris[t + 1], tris[t + 2]});
        if (p.meshIndices.empty()) return false;
        p.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(p.meshIndices.size() / 3), p.meshIndices.data(), static_cast<int>(3 * sizeof(int)), n,
            p.meshVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
        p.shape = std::make_unique<btBvhTriangleMeshShape>(p.meshArrays.get(), true);
        p.offset = Vector3::zero();
        return true;
      }
    }
    return false;
  }

  static bool IsMovable(const Collider& c) {
    if (dynamic_cast<const CharacterController*>(&c)) return true;
    const auto* body = c.GetComponent<Rigidbody>();
    return body && body->isActiveAndEnabled();
  }

  // Puts the collider into Bullet as its fields and transform say now.
  void Place(Proxy& p) {
    Collider& c = *p.collider;
    Vector3 pos, scale;
    Quaternion rot;
    const bool finite = ReadPose(c, pos, rot, scale);
    p.moves = c.transform().moves();
    p.position = pos;
    p.rotation = rot;
    p.scale = scale;
    p.layer = c.gameObject().layer();
    p.trigger = c.isTrigger();
    p.movable = IsMovable(c);
    const auto* controller = dynamic_cast<const CharacterController*>(&c);
    p.touchReach = controller ? NonNegative(controller->skinWidth()) : 0.0f;
    if (!finite) return;
    p.buildable = BuildShape(p, c.shape(), scale);
    if (!p.buildable) return;

    p.object.setCollisionShape(p.shape.get());
    p.object.setWorldTransform(MakeTransform(p, pos, rot));
    p.object.setUserPointer(&c);
    p.object.setUserIndex(static_cast<int>(c.gameObject().slot()));
    int flags = p.movable ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p.object.setCollisionFlags(flags);
    const int group = 1 << p.layer;
    const int mask = (p.trigger ? kTriggerBit : kSolidBit) | (p.movable ? kMovableBit : 0);
    collision.addCollisionObject(&p.object, group, mask);
    p.inBullet = true;
    UpdateAabb(p);
  }

  // The broadphase box reaches as far as a touch counts, so that pairs a
  // controller's skin apart still meet in the broadphase.
  void UpdateAabb(Proxy& p) {
    btVector3 lo, hi;
    p.shape->getAabb(p.object.getWorldTransform(), lo, hi);
    const btScalar g = std::max(gContactBreakingThreshold, owner.settings_.contactOffset + p.touchReach);
    const btVector3 grow(g, g, g);
    broadphase.setAabb(p.object.getBroadphaseHandle(), lo - grow, hi + grow, &dispatcher);
  }

  void Unplace(Proxy& p) {
    if (!p.inBullet) return;
    collision.removeCollisionObject(&p.object);
    p.inBullet = false;
  }

  void Replace(Proxy& p) {
    Unplace(p);
    Place(p);
  }

  void Add(Collider& c) {
    if (c.proxy_ >= 0) return;
    std::int32_t slot;
    if (!freeSlots.empty()) {
      slot = freeSlots.back();
      freeSlots.pop_back();
    } else {
      slot = static_cast<std::int32_t>(proxies.size());
      proxies.emplace_back();
    }
    auto& p = proxies[static_cast<std::size_t>(slot)];
    p = std::make_unique<Proxy>();
    p->collider = &c;
    p->serial = nextSerial++;
    p->object.setUserIndex2(slot);
    c.proxy_ = slot;
    ++live;
    Place(*p);
  }

  void Remove(Collider& c) {
    if (c.proxy_ < 0) return;
    const auto slot = static_cast<std::size_t>(c.proxy_);
    const std::uint64_t serial = proxies[slot]->serial;
    Unplace(*proxies[slot]);
    proxies[slot].reset();
    freeSlots.push_back(c.proxy_);
    c.proxy_ = -1;
    --live;
    EndContacts(serial, c);
  }

  // --- transforms -------------------------------------------------------------------
  void SyncOne(Proxy& p) {
    if (!p.inBullet && !p.buildable) return;
    Collider& c = *p.collider;
    const Transform& t = c.transform();
    if (p.inBullet && t.moves() == p.moves && c.gameObject().layer() == p.layer) return;
    Vector3 pos, scale;
    Quaternion rot;
    const bool finite = ReadPose(c, pos, rot, scale);
    p.moves = t.moves();
    if (!finite) {
      Unplace(p);  // a volume at NaN would poison the broadphase tree
      return;
    }
    if (!p.inBullet || scale != p.scale || c.gameObject().layer() != p.layer) {
      Replace(p);
      return;
    }
    if (pos == p.position && rot == p.rotation) return;
    p.position = pos;
    p.rotation = rot;
    p.object.setWorldTransform(MakeTransform(p, pos, rot));
    UpdateAabb(p);
  }

  void SyncAll() {
    for (std::size_t i = 0; i < proxies.size(); ++i)
      if (proxies[i]) SyncOne(*proxies[i]);
    syncedStamp = stamp;
  }

  void EnsureSynced() {
    if (owner.settings_.autoSyncTransforms || syncedStamp != stamp) SyncAll();
  }

  // --- queries --------------------------------------------------------------------------
  int FilterGroup(QueryTriggerInteraction t) const {
    const bool triggers = t == QueryTriggerInteraction::Collide ||
                          (t == QueryTriggerInteraction::UseGlobal && owner.settings_.queriesHitTriggers);
    return kSolidBit | (triggers ? kTriggerBit : 0);
  }

  // Length of the ray inside the level's bounds (grown by `grow`), capped at
  // maxDistance; false when the ray misses the level altogether.
  bool ClipToLevel(Vector3 origin, Vector3 dir, float maxDistance, float grow, float& reach) const {
    btVector3 lo, hi;
    broadphase.getBroadphaseAabb(lo, hi);
    // A little beyond the bounds, so that a flat floor on the boundary is crossed.
    grow += kClipMargin;
    float t0 = 0.0f, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
      const float a = lo[i] - grow, b = hi[i] + grow;
      if (std::fabs(dir[i]) < 1e-12f) {
        if (origin[i] < a || origin[i] > b) return false;
        continue;
      }
      float ta = (a - origin[i]) / dir[i], tb = (b - origin[i]) / dir[i];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    reach = t1;
    return reach > 0.0f;
  }

  // Validates a query ray; false when it can find nothing.
  bool PrepareRay(Vector3 origin, Vector3 direction, float maxDistance, std::int32_t layerMask, float grow,
                  Vector3& dir, float& reach) {
    if (layerMask == 0 || live == 0) return false;
    if (!origin.IsFinite() || !direction.IsFinite() || std::isnan(maxDistance) || maxDistance <= 0.0f) return false;
    const float len = direction.magnitude();
    if (!(len > 1e-12f)) return false;
    dir = direction / len;
    EnsureSynced();
    return ClipToLevel(origin, dir, maxDistance, grow, reach);
  }

  struct ClosestRay final : btCollisionWorld::RayResultCallback {
    btVector3 normal;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      if (!static_cast<const Collider*>(r.m_collisionObject->getUserPointer())->IsAlive()) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  };

  // One collider against the ray from..from+dir*reach (dir of unit length):
  // primitives exactly, meshes through Bullet's triangle ray test.
  void RayTestObject(const btCollisionObject& object, const btVector3& from, const btVector3& dir, btScalar reach,
                     btCollisionWorld::RayResultCallback& result) const {
    const btTransform& tr = object.getWorldTransform();
    const btCollisionShape* shape = object.getCollisionShape();
    // The tests start a little before the ray comes within the shape's
    // bounding sphere, so that a far origin loses no precision to cancellation.
    auto startNear = [&](btScalar bound) {
      return std::max(btScalar(0), (tr.getOrigin() - from).dot(dir) - 2 * bound - 1);
    };
    btScalar skip = 0, t = 0;
    btVector3 normal;
    bool hit = false;
    switch (shape->getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE: {
        const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
        skip = startNear(r);
        hit = RaySphere(from + dir * skip, dir, tr.getOrigin(), r, t, normal);
        break;
      }
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        const btVector3 axis = tr.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
        skip = startNear(capsule->getRadius() + capsule->getHalfHeight());
        hit = RayCapsule(from + dir * skip, dir, tr.getOrigin() - axis, tr.getOrigin() + axis, capsule->getRadius(),
                         t, normal);
        break;
      }
      case BOX_SHAPE_PROXYTYPE: {
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        skip = startNear(half.length());
        hit = RayBox(tr.invXform(from + dir * skip), tr.getBasis().transpose() * dir, half, t, normal);
        normal = tr.getBasis() * normal;
        break;
      }
      default: {
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(from);
        b.setOrigin(from + dir * reach);
        btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(&object), shape, tr, result);
        return;
      }
    }
    t += skip;
    if (!hit || t > reach) return;
    const btScalar fraction = t / reach;
    if (fraction >= result.m_closestHitFraction) return;
    btCollisionWorld::LocalRayResult local(&object, nullptr, normal, fraction);
    result.addSingleResult(local, true);
  }

  // Walks the broadphase tree along the ray: colliders whose boxes the ray
  // misses cost nothing beyond the tree walk.
  struct RayWalk final : btBroadphaseRayCallback {
    const Impl* impl = nullptr;
    btVector3 from, dir;
    btScalar reach = 0;
    btCollisionWorld::RayResultCallback* result = nullptr;

    RayWalk(const Impl& owner, const btVector3& f, const btVector3& d, btScalar r,
            btCollisionWorld::RayResultCallback& cb)
        : impl(&owner), from(f), dir(d), reach(r), result(&cb) {
      for (int i = 0; i < 3; ++i) {
        m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
      }
      m_lambda_max = reach;
    }
    bool process(const btBroadphaseProxy* proxy) override {
      if (result->m_closestHitFraction <= 0) return false;
      if (!result->needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
      impl->RayTestObject(*static_cast<const btCollisionObject*>(proxy->m_clientObject), from, dir, reach, *result);
      return true;
    }
  };

  void RayTest(Vector3 origin, Vector3 dir, float reach, btCollisionWorld::RayResultCallback& result) {
    RayWalk walk(*this, Bt(origin), Bt(dir), reach, result);
    broadphase.rayTest(Bt(origin), Bt(origin + dir * reach), walk);
  }

  bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, std::int32_t layerMask,
               QueryTriggerInteraction triggers) {
    Vector3 dir;
    float reach;
    if (!PrepareRay(origin, direction, maxDistance, layerMask, 0.0f, dir, reach)) return false;
    ClosestRay cb;
    cb.m_collisionFilterGroup = FilterGroup(triggers);
    cb.m_collisionFilterMask = layerMask;
    RayTest(origin, dir, reach, cb);
    if (!cb.m_collisionObject) return false;
    hit.distance = cb.m_closestHitFraction * reach;
    hit.point = origin + dir * hit.distance;
    hit.normal = Hv(cb.normal).normalized();
    hit.collider = static_cast<Collider*>(cb.m_collisionObject->getUserPointer());
    return true;
  }

  struct AllRays final : btCollisionWorld::RayResultCallback {
    std::span<RaycastHit> out;
    int count = 0;
    Vector3 origin, dir;
    float reach = 0.0f;
    const btCollisionObject* lastObject = nullptr;
    int lastIndex = -1;

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      auto* c = static_cast<Collider*>(r.m_collisionObject->getUserPointer());
      if (!c->IsAlive()) return m_closestHitFraction;
      RaycastHit h;
      h.distance = r.m_hitFraction * reach;
      h.point = origin + dir * h.distance;
      h.normal = Hv(normalInWorldSpace ? r.m_hitNormalLocal
                                       : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal)
                     .normalized();
      h.collider = c;
      // A mesh reports each triangle it crosses, one object after another:
      // keep the nearest hit of each collider.
      if (r.m_collisionObject == lastObject && lastIndex >= 0) {
        if (h.distance < out[static_cast<std::size_t>(lastIndex)].distance) out[static_cast<std::size_t>(lastIndex)] = h;
        return m_closestHitFraction;
      }
      lastObject = r.m_collisionObject;
      lastIndex = -1;
      if (out.empty()) return m_closestHitFraction;
      if (count < static_cast<int>(out.size())) {
        lastIndex = count++;
      } else {
        int farthest = 0;
        for (int i = 1; i < count; ++i)
          if (out[static_cast<std::size_t>(i)].distance > out[static_cast<std::size_t>(farthest)].distance) farthest = i;
        if (h.distance >= out[static_cast<std::size_t>(farthest)].distance) return m_closestHitFraction;
        lastIndex = farthest;
      }
      out[static_cast<std::size_t>(lastIndex)] = h;
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
  };

  int RaycastAll(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits, float maxDistance,
                 std::int32_t layerMask, QueryTriggerInteraction triggers) {
    Vector3 dir;
    float reach;
    if (hits.empty() || !PrepareRay(origin, direction, maxDistance, layerMask, 0.0f, dir, reach)) return 0;
    AllRays cb;
    cb.out = hits;
    cb.origin = origin;
    cb.dir = dir;
    cb.reach = reach;
    cb.m_collisionFilterGroup = FilterGroup(triggers);
    cb.m_collisionFilterMask = layerMask;
    RayTest(origin, dir, reach, cb);
    std::sort(hits.begin(), hits.begin() + cb.count,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return cb.count;
  }

  struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    btVector3 dir;
    const btCollisionObject* self = nullptr;
    bool skipStartOverlaps = true;   // queries: what the shape starts inside is not hit
    bool skipMovingAway = false;     // movers: surfaces left behind or grazed do not stop them
    bool skipOutOfReach = false;     // movers: colliders the move cannot run into are not cast against
    btVector3 startLo{0, 0, 0}, startHi{0, 0, 0}, delta{0, 0, 0};
    const btCollisionObject* object = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};  // Bullet reports sweep hit points in world space

    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ConvexResultCallback::needsCollision(proxy) || proxy->m_clientObject == self) return false;
      if (!skipOutOfReach) return true;
      btVector3 lo, hi;
      ShapeBounds(*static_cast<const btCollisionObject*>(proxy->m_clientObject), lo, hi);
      return !OutOfReach(lo, hi, startLo, startHi, delta);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      if (!static_cast<const Collider*>(r.m_hitCollisionObject->getUserPointer())->IsAlive()) return m_closestHitFraction;
      if (skipStartOverlaps && r.m_hitFraction <= 0.0f) return m_closestHitFraction;
      const btVector3 n = normalInWorldSpace
                              ? r.m_hitNormalLocal
                              : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      if (skipMovingAway && n.dot(dir) > -kGrazing) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      object = r.m_hitCollisionObject;
      normal = n;
      point = r.m_hitPointLocal;
      return r.m_hitFraction;
    }
  };

  bool SweepQuery(const btConvexShape& shape, const btTransform& start, Vector3 origin, Vector3 direction,
                  float grow, RaycastHit& hit, float maxDistance, std::int32_t layerMask,
                  QueryTriggerInteraction triggers) {
    Vector3 dir;
    float reach;
    if (!PrepareRay(origin, direction, maxDistance, layerMask, grow, dir, reach)) return false;
    btTransform end = start;
    end.setOrigin(start.getOrigin() + Bt(dir * reach));
    ClosestSweep cb;
    cb.dir = Bt(dir);
    cb.m_collisionFilterGroup = FilterGroup(triggers);
    cb.m_collisionFilterMask = layerMask;
    collision.convexSweepTest(&shape, start, end, cb);
    if (!cb.object) return false;
    hit.distance = cb.m_closestHitFraction * reach;
    hit.normal = Hv(cb.normal).normalized();
    hit.point = Hv(cb.point);
    hit.collider = static_cast<Collider*>(cb.object->getUserPointer());
    return true;
  }

  // Walks both broadphase trees (moving, then fixed) depth first in the
  // order Bullet's own AABB test walks them, so results come in the same
  // order, but stops as soon as the visitor has had enough.
  int OverlapSphere(Vector3 center, float radius, ColliderVisitor visit, std::int32_t layerMask,
                    QueryTriggerInteraction triggers) {
    if (layerMask == 0 || live == 0) return 0;
    if (!center.IsFinite() || !std::isfinite(radius) || radius < 0.0f) return 0;
    EnsureSynced();
    const btVector3 c = Bt(center);
    const btVector3 r(radius, radius, radius);
    const btDbvtVolume bounds = btDbvtVolume::FromMM(c - r, c + r);
    const int group = FilterGroup(triggers);
    int count = 0;
    for (const btDbvt& tree : broadphase.m_sets) {
      if (!tree.m_root) continue;
      overlapStack.clear();
      overlapStack.push_back(tree.m_root);
      while (!overlapStack.empty()) {
        const btDbvtNode* node = overlapStack.back();
        overlapStack.pop_back();
        if (!Intersect(node->volume, bounds)) continue;
        if (node->isinternal()) {
          overlapStack.push_back(node->childs[0]);
          overlapStack.push_back(node->childs[1]);
          continue;
        }
        const auto* proxy = static_cast<const btBroadphaseProxy*>(node->data);
        if ((proxy->m_collisionFilterGroup & layerMask) == 0 || (group & proxy->m_collisionFilterMask) == 0) continue;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* collider = static_cast<Collider*>(object->getUserPointer());
        if (!collider->IsAlive() || !SphereTouches(*object, c, radius)) continue;
        ++count;
        if (!visit(*collider)) return count;
      }
    }
    return count;
  }

  int OverlapSphere(Vector3 center, float radius, std::span<Collider*> results, std::int32_t layerMask,
                    QueryTriggerInteraction triggers) {
    if (results.empty()) return 0;
    int count = 0;
    auto keep = [&](Collider& collider) {
      results[static_cast<std::size_t>(count++)] = &collider;
      return count < static_cast<int>(results.size());
    };
    return OverlapSphere(center, radius, ColliderVisitor(keep), layerMask, triggers);
  }

  // --- the character mover --------------------------------------------------------------
  struct Penetration final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    btVector3 selfLo{0, 0, 0}, selfHi{0, 0, 0};  // the capsule's own bounds
    btVector3 push{0, 0, 0};
    btScalar deepest = 0;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ContactResultCallback::needsCollision(proxy) || (proxy->m_collisionFilterMask & kMovableBit) != 0)
        return false;
      btVector3 lo, hi;
      ShapeBounds(*static_cast<const btCollisionObject*>(proxy->m_clientObject), lo, hi);
      return !Apart(lo, hi, selfLo, selfHi);  // no overlap, nothing to get out of
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      const btScalar d = cp.getDistance();
      if (d >= -1e-4f || d >= deepest) return 0;
      deepest = d;
      // The normal points from the second object toward the first.
      push = (w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * -d;
      return 0;
    }
  };

  struct SweepHit {
    bool hit = false;
    float travel = 0.0f;  // how far the capsule may go, clearance kept
    btVector3 normal{0, 0, 0};
    const btCollisionObject* object = nullptr;
  };

  SweepHit SweepMover(const btConvexShape& shape, const Proxy& p, const btVector3& from, const btVector3& delta,
                      float skin, int mask) {
    SweepHit out;
    const float len = delta.length();
    if (len <= 1e-7f) return out;
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(from);
    b.setOrigin(from + delta);
    ClosestSweep cb;
    cb.dir = delta / len;
    cb.self = &p.object;
    cb.skipStartOverlaps = false;
    cb.skipMovingAway = true;
    cb.skipOutOfReach = true;
    shape.getAabb(a, cb.startLo, cb.startHi);
    cb.delta = delta;
    cb.m_collisionFilterGroup = kSolidBit;
    cb.m_collisionFilterMask = mask;
    collision.convexSweepTest(&shape, a, b, cb);
    if (!cb.object) {
      out.travel = len;
      return out;
    }
    out.hit = true;
    out.travel = std::max(0.0f, cb.m_closestHitFraction * len - skin);
    out.normal = cb.normal.length2() > 0 ? cb.normal.normalized() : -cb.dir;
    out.object = cb.object;
    return out;
  }

  void PlaceMover(Proxy& p, const btVector3& center) {
    btTransform tr;
    tr.setIdentity();
    tr.setOrigin(center);
    p.object.setWorldTransform(tr);
    UpdateAabb(p);
  }

  CollisionFlags MoveCharacter(CharacterController& cc, Vector3 motion) {
    cc.velocity_ = Vector3::zero();
    if (cc.proxy_ < 0) {
      Log::Warning("CharacterController.Move called on inactive controller");
      return CollisionNone;
    }
    if (!motion.IsFinite() || motion.magnitude() < cc.minMoveDistance_) return cc.collisionFlags_ = CollisionNone;
    EnsureSynced();
    Proxy& p = *proxies[static_cast<std::size_t>(cc.proxy_)];
    if (!p.inBullet) return cc.collisionFlags_ = CollisionNone;
    const auto& shape = *static_cast<const btConvexShape*>(p.shape.get());
    const float skin = NonNegative(cc.skinWidth_);
    const float cosSlope = std::cos(Mathf::Clamp(NonNegative(cc.slopeLimit_), 0.0f, 90.0f) * Mathf::Deg2Rad);
    const int mask = static_cast<int>(layerMatrix[p.layer]);
    const Vector3 startOrigin = p.position;
    const bool wasGrounded = cc.isGrounded();
    std::uint32_t flags = CollisionNone;
    btVector3 pos = p.object.getWorldTransform().getOrigin();

    // 0. Get out of level geometry the capsule was left inside.
    for (int i = 0; i < kDepenetrationIterations; ++i) {
      Penetration pen;
      pen.self = &p.object;
      shape.getAabb(p.object.getWorldTransform(), pen.selfLo, pen.selfHi);
      pen.m_collisionFilterGroup = kSolidBit;
      pen.m_collisionFilterMask = mask;
      collision.contactTest(&p.object, pen);
      if (pen.deepest >= 0) break;
      pos += pen.push;
      PlaceMover(p, pos);
    }

    const btVector3 side(motion.x, 0, motion.z);
    const float up = std::max(motion.y, 0.0f);
    const float down = std::max(-motion.y, 0.0f);
    const float stepOffset = Mathf::Clamp(NonNegative(cc.stepOffset_), 0.0f, NonNegative(cc.height_));
    const float stepUp = side.length2() > 0 && wasGrounded ? stepOffset : 0.0f;

    // 1. Up: the upward part of the motion plus the step height.
    float stepped = 0.0f;
    if (up + stepUp > 0.0f) {
      const SweepHit h = SweepMover(shape, p, pos, btVector3(0, up + stepUp, 0), skin, mask);
      pos.setY(pos.y() + h.travel);
      if (h.hit) flags |= CollisionAbove;
      stepped = std::max(0.0f, h.travel - up);
    }

    // 2. Side: slide along what stops the capsule. Steep surfaces act as
    // walls, so the mover cannot climb them.
    btVector3 rest = side;
    for (int i = 0; i < kSlideIterations && rest.length2() > 1e-12f; ++i) {
      const SweepHit h = SweepMover(shape, p, pos, rest, skin, mask);
      const float len = rest.length();
      const btVector3 dir = rest / len;
      pos += dir * h.travel;
      if (!h.hit) break;
      flags |= CollisionSides;
      btVector3 n = h.normal;
      if (n.y() < cosSlope) {
        n.setY(0);
        if (n.length2() < 1e-8f) break;
        n.normalize();
      }
      btVector3 left = dir * (len - h.travel);
      left -= n * left.dot(n);
      if (left.dot(side) <= 0) break;
      rest = left;
    }

    // 3. Down: the downward part of the motion, and back down the step.
    // Slopes too steep to stand on are slid down.
    btVector3 fall(0, -(down + stepped), 0);
    for (int i = 0; i < kSlideIterations && fall.length2() > 1e-12f; ++i) {
      const SweepHit h = SweepMover(shape, p, pos, fall, skin, mask);
      const float len = fall.length();
      const btVector3 dir = fall / len;
      pos += dir * h.travel;
      if (!h.hit) break;
      if (h.normal.y() >= cosSlope) {
        flags |= CollisionBelow;
        break;
      }
      flags |= CollisionSides;
      if (h.normal.y() <= 0) break;
      btVector3 left = dir * (len - h.travel);
      left -= h.normal * left.dot(h.normal);
      if (left.y() >= 0) break;
      fall = left;
    }

    PlaceMover(p, pos);
    Transform& t = cc.transform();
    t.SetPosition(Hv(pos) - p.offset);
    p.position = t.position();
    p.rotation = t.rotation();
    p.moves = t.moves();
    const float dt = world.time().deltaTime;
    if (dt > 0.0f) cc.velocity_ = (p.position - startOrigin) / dt;
    cc.collisionFlags_ = static_cast<CollisionFlags>(flags);
    return cc.collisionFlags_;
  }

  // --- contacts and triggers -------------------------------------------------------
  static void Send(EventKind kind, const Ref<GameObject>& target, const Ref<Collider>& other) {
    GameObject* go = target.Get();
    if (!go) return;
    for (std::size_t i = 0; i < go->components().size(); ++i) {
      Behaviour* b = go->components()[i]->asBehaviour();
      Collider* o = other.Get();
      if (!o || !target.Get()) return;
      if (!b || !b->IsAlive()) continue;
      switch (kind) {
        case EventKind::TriggerEnter: b->OnTriggerEnter(*o); break;
        case EventKind::TriggerExit: b->OnTriggerExit(*o); break;
        case EventKind::CollisionEnter: b->OnCollisionEnter(*o); break;
        case EventKind::CollisionStay: b->OnCollisionStay(*o); break;
        case EventKind::CollisionExit: b->OnCollisionExit(*o); break;
      }
    }
  }

  // The collider left the collision world: its touching pairs end now.
  void EndContacts(std::uint64_t serial, Collider& gone) {
    // Its own object hears the exit only when it is still active (the
    // collider alone was switched off), not while it is deactivated or dying.
    const bool toSelf = gone.gameObject().IsAlive() && gone.gameObject().activeInHierarchy();
    std::erase_if(contacts, [&](const Contact& c) {
      if (c.a != serial && c.b != serial) return false;
      if (c.announced) {
        Event e{c.trigger ? EventKind::TriggerExit : EventKind::CollisionExit, c.a, c.b, c.ca, c.cb};
        (c.a == serial ? e.toA : e.toB) = toSelf;
        events.push_back(e);
      }
      return true;
    });
    Deliver();
  }

  Contact* FindContact(std::uint64_t a, std::uint64_t b) {
    Contact key;
    key.a = a;
    key.b = b;
    const auto it = std::lower_bound(contacts.begin(), contacts.end(), key);
    return it != contacts.end() && it->a == a && it->b == b ? &*it : nullptr;
  }

  static bool InWorld(const Ref<Collider>& c) {
    const Collider* p = c.Get();
    return p && p->isInWorld() && p->IsAlive();
  }

  // Sends the queued events. Enters and stays of pairs that ended meanwhile
  // are dropped; exits go to the sides still there.
  void Deliver() {
    if (delivering) return;
    delivering = true;
    for (std::size_t k = 0; k < events.size(); ++k) {
      const Event e = events[k];
      switch (e.kind) {
        case EventKind::TriggerEnter:
        case EventKind::CollisionEnter: {
          Contact* c = FindContact(e.a, e.b);
          if (!c || !InWorld(e.ca) || !InWorld(e.cb)) continue;
          c->announced = true;
          break;
        }
        case EventKind::CollisionStay: {
          const Contact* c = FindContact(e.a, e.b);
          if (!c || !c->announced || !InWorld(e.ca) || !InWorld(e.cb)) continue;
          break;
        }
        case EventKind::TriggerExit:
        case EventKind::CollisionExit: break;
      }
      Collider* ca = e.ca.Get();
      Collider* cb = e.cb.Get();
      if (!ca || !cb) continue;
      const Ref<GameObject> ga(&ca->gameObject()), gb(&cb->gameObject());
      if (e.toA) Send(e.kind, ga, e.cb);
      if (e.toB) Send(e.kind, gb, e.ca);
    }
    events.clear();
    delivering = false;
  }

  void FixedStep() {
    SyncAll();
    collision.computeOverlappingPairs();
    dispatcher.dispatchAllCollisionPairs(broadphase.getOverlappingPairCache(), collision.getDispatchInfo(),
                                         &dispatcher);

    // Pairs touching now.
    current.clear();
    const float offset = owner.settings_.contactOffset;
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const Proxy& p0 = ProxyOf(*m->getBody0());
      const Proxy& p1 = ProxyOf(*m->getBody1());
      if (!p0.collider->IsAlive() || !p1.collider->IsAlive()) continue;
      btScalar nearest = std::numeric_limits<btScalar>::max();
      for (int k = 0; k < m->getNumContacts(); ++k) nearest = std::min(nearest, m->getContactPoint(k).getDistance());
      if (nearest > offset + p0.touchReach + p1.touchReach) continue;
      const bool swap = p1.serial < p0.serial;
      const Proxy& a = swap ? p1 : p0;
      const Proxy& b = swap ? p0 : p1;
      Contact c;
      c.a = a.serial;
      c.b = b.serial;
      c.ca = a.collider;
      c.cb = b.collider;
      c.trigger = a.trigger || b.trigger;
      current.push_back(c);
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end(),
                              [](const Contact& x, const Contact& y) { return x.a == y.a && x.b == y.b; }),
                  current.end());

    // What changed since the last step.
    auto exitOf = [](const Contact& c) { return c.trigger ? EventKind::TriggerExit : EventKind::CollisionExit; };
    auto enterOf = [](const Contact& c) { return c.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter; };
    std::size_t i = 0, j = 0;
    while (i < contacts.size() || j < current.size()) {
      if (j == current.size() || (i < contacts.size() && contacts[i] < current[j])) {
        const Contact& old = contacts[i++];
        if (old.announced) events.push_back({exitOf(old), old.a, old.b, old.ca, old.cb});
      } else if (i == contacts.size() || current[j] < contacts[i]) {
        const Contact& now = current[j++];
        events.push_back({enterOf(now), now.a, now.b, now.ca, now.cb});
      } else {
        const Contact& old = contacts[i++];
        Contact& now = current[j++];
        if (old.announced && old.trigger == now.trigger) {
          now.announced = true;
          if (!now.trigger) events.push_back({EventKind::CollisionStay, now.a, now.b, now.ca, now.cb});
          continue;
        }
        if (old.announced) events.push_back({exitOf(old), old.a, old.b, old.ca, old.cb});
        events.push_back({enterOf(now), now.a, now.b, now.ca, now.cb});
      }
    }
    contacts.swap(current);
    Deliver();
    ++stamp;
  }
};

// ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(*this, world)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Log::Error("IgnoreLayerCollision: layer numbers must be between 0 and 31");
    return;
  }
  auto set = [&](int a, int b) {
    if (ignore)
      impl_->layerMatrix[a] &= ~(1u << b);
    else
      impl_->layerMatrix[a] |= 1u << b;
  };
  set(layer1, layer2);
  set(layer2, layer1);
  // Pairs already found between the two layers must be looked at again.
  for (auto& p : impl_->proxies)
    if (p && p->inBullet && (p->layer == layer1 || p->layer == layer2)) impl_->Replace(*p);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return (impl_->layerMatrix[layer1] & (1u << layer2)) == 0;
}

void PhysicsWorld::SyncTransforms() { impl_->SyncAll(); }

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance,
                           std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return impl_->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

int PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, std::span<RaycastHit> hits, float maxDistance,
                             std::int32_t layerMask, QueryTriggerInteraction triggers) {
  return impl_->RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                              std::int32_t layerMask, QueryTriggerInteraction triggers) {
  if (!std::isfinite(radius) || radius < 0.0f) return false;
  const btSphereShape sphere(std::max(radius, kMinExtent));
  btTransform start;
  start.setIdentity();
  start.setOrigin(Bt(Finite(origin)));
  return impl_->SweepQuery(sphere, start, origin, direction, radius, hit, maxDistance, layerMask, triggers);
}

bool PhysicsWorld::CapsuleCast(Vector3 point1, Vector3 point2, float radius, Vector3 direction, RaycastHit& hit,
                               float maxDistance, std::int32_t layerMask, QueryTriggerInteraction triggers) {
  if (!std::isfinite(radius) || radius < 0.0f || !point1.IsFinite() || !point2.IsFinite()) return false;
  const Vector3 axis = point2 - point1;
  const float length = axis.magnitude();
  const btCapsuleShape capsule(std::max(radius, kMinExtent), length);
  btTransform start;
  start.setIdentity();
  if (length > 1e-6f) start.setRotation(Bt(Quaternion::FromToRotation(Vector3::up(), axis / length)));
  const Vector3 middle = (point1 + point2) * 0.5f;
  start.setOrigin(Bt(middle));
  return impl_->SweepQuery(capsule, start, middle, direction, radius + length * 0.5f, hit, maxDistance, layerMask,
                           triggers);
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, std::span<Collider*> results, std::int32_t layerMask,
                                QueryTriggerInteraction triggers) {
  return impl_->OverlapSphere(center, radius, results, layerMask, triggers);
}

int PhysicsWorld::OverlapSphere(Vector3 center, float radius, ColliderVisitor visit, std::int32_t layerMask,
                                QueryTriggerInteraction triggers) {
  return impl_->OverlapSphere(center, radius, visit, layerMask, triggers);
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->live; }

std::size_t PhysicsWorld::contactCount() const { return impl_->contacts.size(); }

void PhysicsWorld::Add(Collider& collider) { impl_->Add(collider); }
void PhysicsWorld::Remove(Collider& collider) { impl_->Remove(collider); }

void PhysicsWorld::ShapeChanged(Collider& collider) {
  if (collider.proxy_ >= 0) impl_->Replace(*impl_->proxies[static_cast<std::size_t>(collider.proxy_)]);
}

void PhysicsWorld::BodyChanged(GameObject& object) {
  for (const auto& c : object.components())
    if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->proxy_ >= 0)
      impl_->Replace(*impl_->proxies[static_cast<std::size_t>(collider->proxy_)]);
}

Bounds PhysicsWorld::BoundsOf(const Collider& collider) const {
  const Vector3 at = collider.transform().position();
  if (collider.proxy_ < 0) return Bounds(at, Vector3::zero());
  const Impl::Proxy& p = *impl_->proxies[static_cast<std::size_t>(collider.proxy_)];
  Vector3 pos, scale;
  Quaternion rot;
  if (!p.shape || !Impl::ReadPose(collider, pos, rot, scale)) return Bounds(at, Vector3::zero());
  btVector3 lo, hi;
  p.shape->getAabb(Impl::MakeTransform(p, pos, rot), lo, hi);
  Bounds b;
  b.SetMinMax(Hv(lo), Hv(hi));
  return b;
}

CollisionFlags PhysicsWorld::MoveCharacter(CharacterController& controller, Vector3 motion) {
  return impl_->MoveCharacter(controller, motion);
}

void PhysicsWorld::OnFixedStep(float) { impl_->FixedStep(); }
void PhysicsWorld::OnUpdate(float) { ++impl_->stamp; }
void PhysicsWorld::OnAnimate(float) { ++impl_->stamp; }
void PhysicsWorld::OnLateUpdate(float) { ++impl_->stamp; }
void PhysicsWorld::OnEndOfFrame() { ++impl_->stamp; }

}  // namespace Holdout
