/*
 * Feeds JSON text to RemoteConfigDocument::Parse and checks what the typed getters, Serialize,
 * GetKeys and equality make of the result. Accepted text goes through Doc and ParseOk, which wrap
 * a keys object in the format envelope and parse it. Rejected text goes to Parse directly, so that
 * a test can look at the error message and at the output document, which must keep its earlier
 * content. The tests share no state and can run in any order.
 */
#include "engine/services/remote_config_document.h"

#include <gtest/gtest.h>

#include <string>

namespace Holdout::Services {
namespace {

// The argument is pasted in as raw JSON, so a test can hand over malformed or wrongly typed
// members; Doc("{}") gives a valid document with no keys.
std::string Doc(const std::string& keys) { return R"({"format":"holdout.remote_config/1","keys":)" + keys + "}"; }

// EXPECT_TRUE records a failure without leaving the function, so the caller still gets a document
// and its own checks run as well.
RemoteConfigDocument ParseOk(const std::string& text) {
  RemoteConfigDocument doc;
  std::string error;
  EXPECT_TRUE(RemoteConfigDocument::Parse(text, "config", doc, error)) << error;
  return doc;
}

TEST(RemoteConfigDocumentTest, TypedGettersReadOnlyTheirOwnType) {
  const RemoteConfigDocument doc = ParseOk(Doc(R"({
      "EnableAds": true, "Text": "yes", "BannerPositions": 3, "Whole": 2.0, "Half": 2.5,
      "Big": 4294967296, "Huge": 1e300, "Neg": -7})"));
  EXPECT_TRUE(doc.GetBool("EnableAds"));
  EXPECT_FALSE(doc.GetBool("Text")) << "a string is not a boolean";
  EXPECT_FALSE(doc.GetBool("BannerPositions"));
  EXPECT_FALSE(doc.GetBool("Missing"));

  EXPECT_EQ(doc.GetInt("BannerPositions"), 3);
  EXPECT_EQ(doc.GetInt("Neg"), -7);
  EXPECT_EQ(doc.GetInt("Whole"), 2) << "a number with no fraction reads as an integer";
  EXPECT_EQ(doc.GetInt("Half"), 0);
  EXPECT_EQ(doc.GetInt("Big"), 0) << "outside the int range";
  // 4294967296 is 2^32, too wide for a 32-bit int but not for a 64-bit integer: the document holds
  // the full number and the range check belongs to the getter.
  EXPECT_EQ(doc.GetLong("Big"), 4294967296LL);
  EXPECT_EQ(doc.GetInt("EnableAds"), 0);
  EXPECT_EQ(doc.GetInt("Text"), 0);

  EXPECT_FLOAT_EQ(doc.GetFloat("Half"), 2.5f);
  EXPECT_FLOAT_EQ(doc.GetFloat("BannerPositions"), 3.0f);
  // 1e300 is a finite double but far above the largest float, about 3.4e38; the getter gives its
  // default rather than infinity.
  EXPECT_EQ(doc.GetFloat("Huge"), 0.0f) << "outside the float range";
  EXPECT_EQ(doc.GetFloat("Text"), 0.0f);

  EXPECT_EQ(doc.GetString("Text"), "yes");
  EXPECT_EQ(doc.GetString("EnableAds"), "");
  EXPECT_EQ(doc.GetString("Missing", "fallback"), "fallback");
}

TEST(RemoteConfigDocumentTest, SerializedFormParsesBackToTheSameDocument) {
  const RemoteConfigDocument doc =
      ParseOk(Doc(R"({"a": true, "b": 1, "c": 1.5, "d": "ca-app-pub-3940256099942544/6300978111", "e": "\u00e9"})"));
  EXPECT_EQ(ParseOk(doc.Serialize()), doc);
  EXPECT_EQ(doc.GetKeys(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_TRUE(ParseOk(Doc("{}")).empty());
}

TEST(RemoteConfigDocumentTest, RejectsAnythingButAnObjectOfScalarKeys) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The expected text is only searched for within the error, so some rows leave out the leading
  // source name. Twenty open braces are also incomplete JSON, but the depth limit must be what is
  // reported.
  const Case cases[] = {
      {"", "config: $: not valid JSON"},
      {"{\"format\":", "not valid JSON"},
      {"[]", "config: $: expected an object"},
      {R"({"keys":{}})", "config: format: expected \"holdout.remote_config/1\""},
      {R"({"format":"holdout.remote_config/2","keys":{}})", "format: expected"},
      {R"({"format":"holdout.remote_config/1"})", "config: keys: expected an object of keys"},
      {R"({"format":"holdout.remote_config/1","keys":[]})", "keys: expected an object of keys"},
      {R"({"format":"holdout.remote_config/1","keys":{},"extra":1})", "config: extra: unknown member"},
      {Doc(R"({"EnableAds":null})"), "config: keys.EnableAds: expected a boolean, number or string"},
      {Doc(R"({"EnableAds":[true]})"), "keys.EnableAds: expected a boolean, number or string"},
      {Doc(R"({"EnableAds":{"v":true}})"), "keys.EnableAds: expected a boolean, number or string"},
      {Doc(R"({"":1})"), "key names must have 1 to 256 bytes"},
      {Doc("{\"" + std::string(257, 'k') + "\":1}"), "key names must have 1 to 256 bytes"},
      {Doc("{\"bad\":\"\xff\"}"), "not valid JSON"},
      {std::string(20, '{'), "nested deeper than 8 levels"},
  };
  for (const Case& c : cases) {
    RemoteConfigDocument doc;
    // A key set beforehand shows whether Parse touches its output when it refuses the text.
    doc.Set("kept", true);
    std::string error;
    EXPECT_FALSE(RemoteConfigDocument::Parse(c.text, "config", doc, error)) << c.text;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "error: " << error << "\nexpected: " << c.expected;
    EXPECT_TRUE(doc.GetBool("kept")) << "a rejected document changes nothing";
  }
}

TEST(RemoteConfigDocumentTest, RejectsTooManyKeysAndOversizedText) {
  std::string keys = "{";
  // The <= makes 4097 keys, k0 to k4096, one over the limit; i == 0 is the one without a leading
  // comma.
  for (std::size_t i = 0; i <= RemoteConfigDocument::kMaxKeys; ++i)
    keys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  keys += "}";
  RemoteConfigDocument doc;
  std::string error;
  EXPECT_FALSE(RemoteConfigDocument::Parse(Doc(keys), "config", doc, error));
  EXPECT_NE(error.find("more than 4096 keys"), std::string::npos) << error;

  // The value alone fills kMaxBytes, so the envelope around it takes the text over the limit.
  const std::string big = Doc("{\"s\":\"" + std::string(RemoteConfigDocument::kMaxBytes, 'x') + "\"}");
  EXPECT_FALSE(RemoteConfigDocument::Parse(big, "config", doc, error));
  EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;
}

}  // namespace
}  // namespace Holdout::Services
