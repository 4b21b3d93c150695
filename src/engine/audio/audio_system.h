#pragma once
// The audio of one world: the global pause, the playback clock of playing
// sources and a record of the one-shot sounds asked for, which tests and run
// reports read. Playback runs on unscaled time, as sound keeps playing while
// the game is frozen by a time scale of 0; only the global pause stops it.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace Holdout {

class AudioSource;

struct OneShotRecord {
  ObjectRef source;     // the AudioSource asked
  std::string clip;
  float volume = 1.0f;  // the source's volume times the call's scale
  // Heard: the source was enabled and not muted, and audio was not paused.
  bool audible = true;
  double time = 0.0;    // unscaled seconds of the world
};

class AudioSystem final : public WorldSystem {
 public:
  // The record keeps this many most recent one-shots; older ones are dropped
  // so a long run does not grow without bound.
  static constexpr std::size_t kMaxRecorded = 256;

  explicit AudioSystem(World& world) : world_(world) {}

  bool paused() const { return paused_; }
  void SetPaused(bool on) { paused_ = on; }

  const std::deque<OneShotRecord>& oneShots() const { return oneShots_; }
  // Every one-shot since the world started, dropped records included.
  std::size_t oneShotCount() const { return oneShotCount_; }
  void ClearOneShots() { oneShots_.clear(); }

  void OnUpdate(float dt) override;

  // Used by AudioSource.
  void RecordOneShot(OneShotRecord record);
  void AddPlaying(AudioSource& source);

 private:
  World& world_;
  bool paused_ = false;
  std::deque<OneShotRecord> oneShots_;
  std::size_t oneShotCount_ = 0;
  std::vector<Ref<AudioSource>> playing_;
};

}  // namespace Holdout
