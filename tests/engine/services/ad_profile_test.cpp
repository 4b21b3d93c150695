/*
 * Checks the reader that fills AdNetworkProfiles from JSON, either from a file or from text. It
 * covers the shipped settings, the defaults that remain for whatever a document leaves out, and
 * the refusals. A failed read returns false and puts the source name, usually followed by the path
 * of the setting, in the error string. The profiles passed in must then be unchanged, so a caller
 * can keep using them.
 */
#include "engine/services/ad_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/services/ad_errors.h"

namespace Holdout::Services {
namespace {

// Adds a valid header so that a case can fail only in its networks part. The argument is pasted in
// as text and must be a JSON value.
std::string Doc(const std::string& networks) {
  return R"({"format":"holdout.ad_networks/1","networks":)" + networks + "}";
}

TEST(AdProfileTest, ShippedProfilesLoad) {
  AdNetworkProfiles p;
  std::string error;
  ASSERT_TRUE(LoadAdNetworkProfiles(std::string(HOLDOUT_SOURCE_DIR) + "/data/ads/networks.json", p, error)) << error;
  const FormatProfile& rewarded = p.network(AdNetwork::AdMob).format(AdFormat::Rewarded);
  EXPECT_EQ(rewarded.rewardType, "coins");
  EXPECT_GT(rewarded.skipRate, 0.0);
  // at() throws when the list is too short, so a shortened list fails the test instead of being
  // read past its end. The index ties this check to the order of errors in the shipped file.
  EXPECT_EQ(p.network(AdNetwork::AppLovin).format(AdFormat::Interstitial).loadErrors.at(1).code,
            static_cast<int>(MaxErrorCode::NetworkTimeout));
  EXPECT_EQ(p.network(AdNetwork::UnityAds).init.error->code,
            static_cast<int>(UnityAdsInitializationError::INTERNAL_ERROR));
}

TEST(AdProfileTest, OmittedSettingsKeepTheirDefaults) {
  AdNetworkProfiles p;
  std::string error;
  ASSERT_TRUE(ParseAdNetworkProfiles(Doc(R"({"AdMob":{"formats":{"Banner":{"fillRate":0.5}}}})"), "t.json", p, error))
      << error;
  const FormatProfile& banner = p.network(AdNetwork::AdMob).format(AdFormat::Banner);
  EXPECT_EQ(banner.fillRate, 0.5);
  // Defaults survive at two levels: a setting left out of a format that is mentioned, and a whole
  // network that is not mentioned.
  EXPECT_EQ(banner.loadLatency.min, FormatProfile{}.loadLatency.min);
  EXPECT_EQ(p.network(AdNetwork::UnityAds).seed, DefaultAdNetworkProfiles().network(AdNetwork::UnityAds).seed);
}

TEST(AdProfileTest, RejectsBadDocumentsNamingThePath) {
  struct Case {
    std::string text;
    std::string expected;  // part of the error
  };
  // Names are matched by exact case, hence the refusal of \"Admob\", \"fillrate\" and \"Nofill\".
  // A true is not taken as the number 1. The two Unity Ads rates are each within [0, 1], but 0.7 +
  // 0.5 = 1.2 is more than the whole. Error codes are written as names for AppLovin and Unity Ads
  // and as integers for AdMob, so 204 is wrong for the first and \"3\" for the last.
  const Case cases[] = {
      {"not json", "t.json: $: not valid JSON"},
      {R"({"format":"holdout.ad_networks/2"})", "t.json: format: expected \"holdout.ad_networks/1\""},
      {R"({"format":"holdout.ad_networks/1","extra":1})", "t.json: extra: unknown setting"},
      {Doc(R"({"Admob":{}})"), "networks.Admob: unknown network"},
      {Doc(R"({"AdMob":{"formats":{"Video":{}}}})"), "networks.AdMob.formats.Video: unknown ad format"},
      {Doc(R"({"UnityAds":{"formats":{"MRec":{}}}})"), "networks.UnityAds.formats.MRec: not a format UnityAds serves"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"fillRate":1.5}}}})"),
       "networks.AdMob.formats.Banner.fillRate: expected a number in [0, 1]"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"fillRate":true}}}})"), "fillRate: expected a number in [0, 1]"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"fillrate":1}}}})"), "Banner.fillrate: unknown setting"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"showDuration":1}}}})"), "not used by banner formats"},
      {Doc(R"({"AdMob":{"formats":{"Interstitial":{"skipRate":0.1}}}})"),
       "used by rewarded formats and Unity Ads only"},
      {Doc(R"({"AdMob":{"formats":{"Rewarded":{"undeterminedRate":0.1}}}})"), "used by Unity Ads only"},
      {Doc(R"({"UnityAds":{"formats":{"Rewarded":{"skipRate":0.7,"undeterminedRate":0.5}}}})"),
       "must not exceed 1"},
      {Doc(R"({"AdMob":{"formats":{"Interstitial":{"loadLatency":[2,1]}}}})"),
       "loadLatency: expected [min, max] with min <= max"},
      {Doc(R"({"AdMob":{"formats":{"Interstitial":{"loadLatency":[-1,1]}}}})"), "loadLatency[0]: expected a number"},
      {Doc(R"({"AppLovin":{"formats":{"Interstitial":{"loadErrors":[{"code":204,"message":"x"}]}}}})"),
       "loadErrors[0].code: expected an error name"},
      {Doc(R"({"AppLovin":{"formats":{"Interstitial":{"loadErrors":[{"code":"Nofill","message":"x"}]}}}})"),
       "unknown error name \"Nofill\""},
      {Doc(R"({"UnityAds":{"formats":{"Rewarded":{"loadErrors":[{"code":"NOT_READY","message":"x"}]}}}})"),
       "unknown error name \"NOT_READY\" for this network and step"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"loadErrors":[{"code":"3","message":"x"}]}}}})"),
       "expected an integer error code"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"loadErrors":[{"code":3}]}}}})"), "loadErrors[0].message: missing"},
      {Doc(R"({"AdMob":{"formats":{"Banner":{"currency":"usd"}}}})"), "expected a three-letter currency code"},
      {Doc(R"({"AdMob":{"seed":-1}})"), "networks.AdMob.seed: expected a whole number"},
      {std::string(40, '[') + std::string(40, ']'), "nested deeper than 16 levels"},
  };
  for (const Case& c : cases) {
    AdNetworkProfiles p;
    // A marker value: if the reader stored settings or reset to defaults before it met the fault,
    // 77 would be gone.
    p.network(AdNetwork::AdMob).seed = 77;
    std::string error;
    EXPECT_FALSE(ParseAdNetworkProfiles(c.text, "t.json", p, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "error: " << error << "\nexpected: " << c.expected;
    EXPECT_EQ(p.network(AdNetwork::AdMob).seed, 77u) << "a rejected document changes nothing";
  }
}

TEST(AdProfileTest, MissingFileIsAClearError) {
  AdNetworkProfiles p;
  std::string error;
  EXPECT_FALSE(LoadAdNetworkProfiles("/nonexistent/networks.json", p, error));
  EXPECT_EQ(error, "/nonexistent/networks.json: cannot be read");
}

}  // namespace
}  // namespace Holdout::Services
