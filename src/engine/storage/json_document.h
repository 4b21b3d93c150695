#pragma once
// The one reader of JSON documents from outside (scenes, prefabs, animator
// controllers, settings, brains). The text is parsed by simdjson into its
// compact tape; values are read straight from the tape through JsonValue
// handles, with no tree of their own. A document nested deeper than its cap,
// a syntax error or a number beyond the range of a 64-bit integer or a double
// is refused; a syntax error names its line and column.
#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Holdout {

class JsonElements;
class JsonMembers;

// A handle to one value of a parsed document; a default handle is "absent".
// It stays valid while its JsonDocument lives.
class JsonValue {
 public:
  JsonValue() = default;
  explicit JsonValue(simdjson::dom::element e) : e_(e), present_(true) {}
  explicit operator bool() const { return present_; }

  bool is_null() const { return Is(simdjson::dom::element_type::NULL_VALUE); }
  bool is_boolean() const { return Is(simdjson::dom::element_type::BOOL); }
  bool is_number() const;
  bool is_number_integer() const;  // signed or unsigned integer
  bool is_number_unsigned() const;  // a non-negative integer
  bool is_string() const { return Is(simdjson::dom::element_type::STRING); }
  bool is_array() const { return Is(simdjson::dom::element_type::ARRAY); }
  bool is_object() const { return Is(simdjson::dom::element_type::OBJECT); }

  // Each reads its own kind; another kind reads as false, zero or empty.
  bool get_bool() const;
  double get_double() const;
  std::int64_t get_int64() const;
  std::uint64_t get_uint64() const;
  std::string_view string() const;

  // Elements of an array, or members of an object.
  std::size_t size() const;

  // The elements of an array in order, the members of an object in document
  // order; none for any other value.
  JsonElements elements() const;
  JsonMembers members() const;

 private:
  bool Is(simdjson::dom::element_type t) const { return present_ && e_.type() == t; }
  simdjson::dom::element e_;
  bool present_ = false;
};

struct JsonMember {
  std::string_view key;
  JsonValue value;
};

class JsonElements {
 public:
  class iterator {
   public:
    JsonValue operator*() const { return JsonValue(*it_); }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return it_ != o.it_; }

   private:
    friend class JsonElements;
    iterator() = default;
    explicit iterator(simdjson::dom::array::iterator it) : it_(it) {}
    simdjson::dom::array::iterator it_;
  };
  iterator begin() const { return present_ ? iterator(array_.begin()) : iterator(); }
  iterator end() const { return present_ ? iterator(array_.end()) : iterator(); }

 private:
  friend class JsonValue;
  JsonElements() = default;
  explicit JsonElements(simdjson::dom::array v) : array_(v), present_(true) {}
  simdjson::dom::array array_;
  bool present_ = false;
};

class JsonMembers {
 public:
  class iterator {
   public:
    JsonMember operator*() const { return {it_.key(), JsonValue(it_.value())}; }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return it_ != o.it_; }

   private:
    friend class JsonMembers;
    iterator() = default;
    explicit iterator(simdjson::dom::object::iterator it) : it_(it) {}
    simdjson::dom::object::iterator it_;
  };
  iterator begin() const { return present_ ? iterator(object_.begin()) : iterator(); }
  iterator end() const { return present_ ? iterator(object_.end()) : iterator(); }

 private:
  friend class JsonValue;
  JsonMembers() = default;
  explicit JsonMembers(simdjson::dom::object v) : object_(v), present_(true) {}
  simdjson::dom::object object_;
  bool present_ = false;
};


inline JsonElements JsonValue::elements() const {
  return is_array() ? JsonElements(e_.get_array().value_unsafe()) : JsonElements();
}

inline JsonMembers JsonValue::members() const {
  return is_object() ? JsonMembers(e_.get_object().value_unsafe()) : JsonMembers();
}

class JsonDocument {
 public:
  // Parses `text`; on failure returns nothing and sets `error` to what was
  // wrong: "not valid JSON at line L, column C (...)", or "nested deeper
  // than N levels".
  static std::optional<JsonDocument> Parse(std::string_view text, int maxDepth, std::string& error);

  JsonValue root() const { return JsonValue(root_); }

 private:
  // The tape lives in the parser, which stays at one address.
  std::unique_ptr<simdjson::dom::parser> parser_;
  simdjson::dom::element root_;
};

// Line and column (both from 1) of a byte offset into `text`.
struct TextPosition {
  std::size_t line = 1, column = 1;
};
TextPosition PositionOf(std::string_view text, std::size_t offset);

}  // namespace Holdout
