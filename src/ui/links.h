#pragma once
// Outbound links of the menus (store pages, privacy policy), quitting, and
// the privacy dialogue shown the first time the menu is ever enabled. The
// link targets are settings of the scene, not of the code.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace Kestrivane {

class Links : public Holdout::Behaviour {
  HOLDOUT_CLASS(Links, Holdout::Behaviour)
 public:
  static constexpr const char* kFirstTimeKey = "FirstTime";

  // Shown on the first enabling ever; screens without one skip that step.
  Holdout::Ref<Holdout::GameObject> privacyPolicyDialogue;
  // Kept for scene files that set it; no operation plays it.
  Holdout::Ref<Holdout::AudioSource> buttonClick;
  std::string privacyPolicyURL;  // the privacy-policy web page
  std::string rateUsURL;         // this game's store page
  std::string moreGamesURL;      // the store page listing the maker's games

  void OnEnable() override;

  void PrivacyPolicyLink();
  void RateUS();
  void MoreGames();
  void QuitGame();

 private:
  void Open(const std::string& url, const char* what);
};

}  // namespace Kestrivane
