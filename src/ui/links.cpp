#include "ui/links.h"

#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(Links, "Links", [](auto& c) {
  c.Field("privacyPolicyDialogue", &Links::privacyPolicyDialogue);
  c.Field("buttonClick", &Links::buttonClick);
  c.Field("privacyPolicyURL", &Links::privacyPolicyURL);
  c.Field("rateUsURL", &Links::rateUsURL);
  c.Field("moreGamesURL", &Links::moreGamesURL);
  c.Method("PrivacyPolicyLink", &Links::PrivacyPolicyLink);
  c.Method("RateUS", &Links::RateUS);
  c.Method("MoreGames", &Links::MoreGames);
  c.Method("QuitGame", &Links::QuitGame);
})

void Links::OnEnable() {
  // Only a screen that carries the dialogue shows it (an exit screen may use
  // Links just for its buttons); the first such enabling marks it shown.
  Holdout::GameObject* dialogue = privacyPolicyDialogue.Get();
  Holdout::KeyValueStore& prefs = world().prefs();
  if (!dialogue || prefs.HasKey(kFirstTimeKey)) return;
  dialogue->SetActive(true);
  prefs.SetInt(kFirstTimeKey, 1);
  prefs.Save();
}

void Links::PrivacyPolicyLink() { Open(privacyPolicyURL, "privacy policy"); }
void Links::RateUS() { Open(rateUsURL, "store page"); }
void Links::MoreGames() { Open(moreGamesURL, "more games page"); }
void Links::QuitGame() { world().application().Quit(); }

void Links::Open(const std::string& url, const char* what) {
  if (url.empty()) {
    Holdout::Log::Error("Links on '" + GetName() + "' has no " + what + " link set");
    return;
  }
  world().application().OpenURL(url);
}

}  // namespace Kestrivane
