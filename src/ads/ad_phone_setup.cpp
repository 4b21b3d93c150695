#include "ads/ad_phone_setup.h"

#include "engine/services/phone_services.h"

namespace Kestrivane {

namespace {

bool IsUrl(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

}  // namespace

bool SetUpAdPhone(Holdout::World& world, const AdPhoneSetup& setup, std::string& error) {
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
