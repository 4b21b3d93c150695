#pragma once
// Records a skirmish for the replay viewer: the level with its covers,
// zones and spawn areas; each soldier's position, facing and health; shots,
// grenades, blasts and deaths; and per soldier a panel with its current node
// in every layer of its brain, its target and whether it sees it, and the
// last events it consumed.
#include <string>
#include <vector>

#include "replay_recorder.h"
#include "skirmish_match.h"

namespace HoldoutApp {

class SkirmishObserver;
struct SkirmishReport;

class SkirmishReplay {
 public:
  SkirmishReplay(SkirmishMatch& match, const SkirmishObserver& observer, double samplesPerSecond = 10.0);

  // After every frame, with the frame's events.
  void AfterFrame(const std::vector<SkirmishEvent>& events);
  // The viewer page, whole or not at all.
  bool Write(const std::string& path, const SkirmishReport& report, std::string& error);
  ReplayRecorder& recorder() { return recorder_; }

 private:
  void AddLevel();
  void SampleAgents();

  SkirmishMatch& match_;
  const SkirmishObserver& observer_;
  ReplayRecorder recorder_;
};

}  // namespace HoldoutApp
