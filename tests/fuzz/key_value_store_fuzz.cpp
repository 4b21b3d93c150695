// Parses arbitrary bytes as a stored key-value file, once as they are and once
// with a correct checksum line appended, so that the record parser behind the
// checksum is reached too. Whatever is accepted must re-encode to a form that
// reads back to the same entries.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/storage/key_value_store.h"

namespace {

bool SameValue(const Holdout::KeyValueStore::Value& a, const Holdout::KeyValueStore::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
  return a == b;
}

std::string WithChecksum(std::string_view body) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char ch : body) {
    c ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  char line[16];
  std::snprintf(line, sizeof line, "crc32 %08x\n", ~c);
  return std::string(body) + line;
}

void Check(std::string_view bytes) {
  using Holdout::KeyValueStore;
  KeyValueStore::Entries entries;
  std::string error;
  if (!KeyValueStore::Decode(bytes, entries, error)) {
    if (!entries.empty() || error.empty()) std::abort();
    return;
  }
  const std::string again = KeyValueStore::Encode(entries);
  KeyValueStore::Entries reread;
  if (!KeyValueStore::Decode(again, reread, error) || reread.size() != entries.size()) std::abort();
  for (auto a = entries.begin(), b = reread.begin(); a != entries.end(); ++a, ++b)
    if (a->first != b->first || !SameValue(a->second, b->second)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  Check(WithChecksum(bytes));
  return 0;
}
