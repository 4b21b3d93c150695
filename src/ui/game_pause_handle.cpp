/*
 * Writes the world's time scale directly, 0 on enabling and 1 on disabling, and keeps no earlier
 * value.
 */
#include "ui/game_pause_handle.h"

#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(GamePauseHandle, "GamePauseHandle", nullptr)

void GamePauseHandle::OnEnable() {
  if (world().time().timeScale != 0.0f) world().time().timeScale = 0.0f;
}

void GamePauseHandle::OnDisable() { world().time().timeScale = 1.0f; }

}  // namespace Kestrivane
