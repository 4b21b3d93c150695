#pragma once
// The ears of the scene (one per camera, usually), and the world's global
// audio pause, under which nothing is heard and no clip advances.
#include "engine/scene/component.h"

namespace Holdout {

class World;

class AudioListener : public Behaviour {
  HOLDOUT_CLASS(AudioListener, Behaviour)
 public:
  static bool pause(const World& world);
  static void SetPause(World& world, bool on);
};

}  // namespace Holdout
