#pragma once
// A compact, read-only JSON tree for large documents: every value is one
// small record in a flat table and every string one slice of a single
// buffer, so reading a document costs a handful of allocations rather than
// several per value. It is built by nlohmann's event parser with
// exceptions off, and refuses documents nested deeper than a limit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Flintmarch::AI {

class JsonDocument;

// A handle to one value of a document; a default handle is "absent".
class JsonValue {
 public:
  JsonValue() = default;
  explicit operator bool() const { return doc_ != nullptr; }

  bool is_null() const;
  bool is_boolean() const;
  bool is_number() const;
  bool is_number_integer() const;  // signed or unsigned integer
  bool is_number_unsigned() const;
  bool is_string() const;
  bool is_array() const;
  bool is_object() const;

  bool get_bool() const;
  double get_double() const;
  std::int64_t get_int64() const;
  std::uint64_t get_uint64() const;
  std::string_view string() const;

  // Elements of an array, or members of an object.
  std::size_t size() const;
  JsonValue operator[](std::size_t index) const;
  std::string_view key(std::size_t index) const;
  JsonValue value(std::size_t index) const;

 private:
  friend class JsonDocument;
  JsonValue(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
  const JsonDocument* doc_ = nullptr;
  std::uint32_t index_ = 0;
};

class JsonDocument {
 public:
  // Parses `text`; on failure returns nothing and sets `error` to what was
  // wrong ("not valid JSON (...)" or "nested deeper than N levels").
  static std::optional<JsonDocument> Parse(std::string_view text, int maxDepth, std::string& error);

  JsonValue root() const { return JsonValue(this, 0); }

 private:
  friend class JsonValue;
  friend class JsonBuilder;
  enum class Type : std::uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };
  struct Node {
    Type type = Type::Null;
    // String: offset into chars_; array: first entry of items_; object:
    // first entry of members_.
    std::uint32_t first = 0;
    // String length, or the number of elements or members.
    std::uint32_t count = 0;
    union {
      bool b;
      std::int64_t i;
      std::uint64_t u;
      double d;
    } number{};
  };
  struct Member {
    std::uint32_t keyOffset;
    std::uint32_t keyLength;
    std::uint32_t node;
  };

  std::vector<Node> nodes_;
  std::vector<std::uint32_t> items_;
  std::vector<Member> members_;
  std::string chars_;
};

}  // namespace Flintmarch::AI
