#pragma once
// The bodies of one world, for keeping them out of one another's way. Once a
// frame (after Update, before the bodies move) it files every enabled body's
// position in a coarse grid; a body then asks for the push that its close
// neighbours give it. Nothing allocates once the lists have grown to the
// number of bodies.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/vector.h"
#include "engine/scene/world.h"

namespace Flintmarch {

class CharacterMotor;

class CharacterMotorSystem final : public Holdout::WorldSystem {
 public:
  explicit CharacterMotorSystem(Holdout::World&) {}
  static CharacterMotorSystem& Of(Holdout::World& world) { return world.System<CharacterMotorSystem>(); }

  void Register(CharacterMotor& motor);
  void Unregister(const CharacterMotor& motor);
  std::size_t Count() const { return motors_.size(); }

  // Files the bodies where they stand now. Runs by itself once a frame.
  void Rebuild();
  // The sum, over the other bodies closer than their two radii, of the unit
  // direction away from each scaled by how deep they overlap [m]; horizontal.
  Holdout::Vector3 Separation(const CharacterMotor& self, Holdout::Vector3 position, float radius) const;

  void OnUpdate(float dt) override;

 private:
  static constexpr float kCell = 2.0f;  // [m] edge of a grid cell
  static constexpr int kBuckets = 4096;
  static int Bucket(int cx, int cz);

  struct Entry {
    const CharacterMotor* motor = nullptr;
    Holdout::Vector3 position;
    float radius = 0.0f;
    int next = -1;  // next entry in the same bucket
  };
  std::vector<CharacterMotor*> motors_;
  std::vector<Entry> entries_;
  std::array<int, kBuckets> heads_{};
  bool built_ = false;
};

}  // namespace Flintmarch
