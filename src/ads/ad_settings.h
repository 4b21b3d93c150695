#pragma once
// The game's ad-network settings that are not unit identifiers: the AppLovin
// SDK key, the AdMob application identifier, the AdMob test-device hash and
// the Unity Ads game identifiers. They live in a data file
// (data/ads/settings.json), are referenced by the facade and the AppLovin
// adapter as an asset field, and are never logged.
//
//   {"format": "holdout.ad_settings/1",
//    "appLovinSdkKey": "<86 letters and digits>",
//    "admobAppId": "ca-app-pub-<16 digits>~<10 digits>",
//    "admobTestDeviceHash": "<32 hexadecimal digits>",
//    "unityGameId": "<digits>", "unityTestGameId": "<digits>"}
#include <string>

#include "engine/scene/class_registry.h"

namespace Kestrivane {

struct AdSettings {
  static constexpr const char* kFormat = "holdout.ad_settings/1";

  std::string appLovinSdkKey;
  std::string admobAppId;
  std::string admobTestDeviceHash;
  std::string unityGameId;      // the store build's game
  std::string unityTestGameId;  // used while test ads are on

  static void DescribeFields(Holdout::RecordBuilder<AdSettings>& b) {
    b.Field("appLovinSdkKey", &AdSettings::appLovinSdkKey);
    b.Field("admobAppId", &AdSettings::admobAppId);
    b.Field("admobTestDeviceHash", &AdSettings::admobTestDeviceHash);
    b.Field("unityGameId", &AdSettings::unityGameId);
    b.Field("unityTestGameId", &AdSettings::unityTestGameId);
  }
};

// Checks the shape of every setting; on failure returns false and says which
// one and what was expected ("<source>: <field>: expected ...").
bool ValidateAdSettings(const AdSettings& settings, const std::string& sourceName, std::string& error);

// Reads, parses and validates a settings file; on failure `out` is unchanged
// and `error` names the file, the JSON path and what was expected.
bool LoadAdSettings(const std::string& path, AdSettings& out, std::string& error);

}  // namespace Kestrivane
