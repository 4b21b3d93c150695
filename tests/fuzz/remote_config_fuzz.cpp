// Feeds arbitrary bytes to the remote-configuration document parser. Besides
// not crashing, a document it accepts must serialise to text that parses back
// to the same document, and a rejection must say why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/services/remote_config_document.h"

using Holdout::Services::RemoteConfigDocument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RemoteConfigDocument doc;
  std::string error;
  if (!RemoteConfigDocument::Parse(text, "fuzz", doc, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  RemoteConfigDocument again;
  if (!RemoteConfigDocument::Parse(doc.Serialize(), "fuzz", again, error) || !(again == doc)) __builtin_trap();
  for (const std::string& key : doc.GetKeys()) {
    (void)doc.GetBool(key);
    (void)doc.GetInt(key);
    (void)doc.GetLong(key);
    (void)doc.GetFloat(key);
    (void)doc.GetString(key);
  }
  return 0;
}
