#include "ads/ad_phone_setup.h"

#include "engine/services/phone_services.h"
#include "engine/services/remote_config_document.h"
#include "engine/storage/read_file.h"

namespace Kestrivane {

namespace {

bool IsUrl(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

// A configuration file named for the run must be usable: a run on a file
// that is missing or broken would silently play with every ad off.
bool CheckConfigFile(const std::string& path, std::string& error) {
  const auto text = Holdout::ReadFileCapped(path, Holdout::Services::RemoteConfigDocument::kMaxBytes, error);
  Holdout::Services::RemoteConfigDocument doc;
  return text && Holdout::Services::RemoteConfigDocument::Parse(*text, path, doc, error);
}

}  // namespace

bool SetUpAdPhone(Holdout::World& world, const AdPhoneSetup& setup, std::string& error) {
  if (!setup.config.empty() && !IsUrl(setup.config) && !CheckConfigFile(setup.config, error)) return false;
  Holdout::Services::PhoneServices& phone = world.System<Holdout::Services::PhoneServices>();
  if (!setup.networks.empty() && !phone.LoadProfiles(setup.networks, error)) return false;
  phone.AttachApplication(&world.application());
  if (setup.seed) phone.Reseed(*setup.seed);
  if (setup.offlineFrom && setup.offlineTo) phone.reachability().AddOfflineWindow(*setup.offlineFrom, *setup.offlineTo);

  Holdout::Services::RemoteConfigSettings rc;
  if (IsUrl(setup.config))
    rc.url = setup.config;
  else
    rc.filePath = setup.config;
  phone.remoteConfig().Configure(rc);
  return true;
}

}  // namespace Kestrivane
