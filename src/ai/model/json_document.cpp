/*
 * Turns JSON text into flat tables and reads values back out of them. Parse feeds the text to
 * JsonBuilder, which appends a node for each value and, as each container closes, writes its
 * children as one run into items_ or members_. JsonValue then needs only a document pointer and a
 * node index, and finds a child by adding its position to the start of the run. Handles and string
 * views point into the document, so it must outlive them and stay in place while they are used.
 */
#include "ai/model/json_document.h"

#include <nlohmann/json.hpp>

namespace Flintmarch::AI {

using nlohmann::json;

// Builds the flat tree from parser events. Children are collected on
// pending stacks while their container is open and moved into place, in
// one contiguous run, when it closes.
class JsonBuilder : public nlohmann::json_sax<json> {
 public:
  JsonBuilder(JsonDocument& doc, int maxDepth) : doc_(doc), maxDepth_(maxDepth) {}

  std::string error;

  bool null() override { return Scalar(JsonDocument::Type::Null); }
  bool boolean(bool v) override {
    const std::uint32_t n = Add(JsonDocument::Type::Bool);
    doc_.nodes_[n].number.b = v;
    return true;
  }
  // The parser sends integers with a minus sign here and the others to number_unsigned, so -5 is
  // stored as Int and 5 as Unsigned.
  bool number_integer(number_integer_t v) override {
    const std::uint32_t n = Add(JsonDocument::Type::Int);
    doc_.nodes_[n].number.i = v;
    return true;
  }
  bool number_unsigned(number_unsigned_t v) override {
    const std::uint32_t n = Add(JsonDocument::Type::Unsigned);
    doc_.nodes_[n].number.u = v;
    return true;
  }
  // Integers too large for 64 bits also arrive here, as the parser falls back to floating point
  // for them.
  bool number_float(number_float_t v, const string_t&) override {
    const std::uint32_t n = Add(JsonDocument::Type::Float);
    doc_.nodes_[n].number.d = v;
    return true;
  }
  bool string(string_t& v) override {
    const std::uint32_t n = Add(JsonDocument::Type::String);
    // The offset must be taken before the text is appended. Offsets are kept rather than pointers
    // because chars_ may move as it grows.
    doc_.nodes_[n].first = static_cast<std::uint32_t>(doc_.chars_.size());
    doc_.nodes_[n].count = static_cast<std::uint32_t>(v.size());
    doc_.chars_ += v;
    return true;
  }
  // JSON text has no binary values; the parser's interface requires the override.
  bool binary(binary_t&) override { return Scalar(JsonDocument::Type::Null); }
  bool start_object(std::size_t) override { return Open(JsonDocument::Type::Object); }
  // The key is held until Add pairs it with the value that follows. A nested object's own keys may
  // then overwrite it, as Open has already called Add.
  bool key(string_t& k) override {
    keyOffset_ = static_cast<std::uint32_t>(doc_.chars_.size());
    keyLength_ = static_cast<std::uint32_t>(k.size());
    doc_.chars_ += k;
    return true;
  }
  // Inner containers close first, so their runs come earlier in members_. For {"a":1,"b":{"c":2}}
  // the inner object starts at pending entry 2 and moves c to members_[0]; the outer one then
  // moves a and b to members_[1] and [2], giving first = 1 and count = 2.
  bool end_object() override {
    const Frame f = stack_.back();
    stack_.pop_back();
    JsonDocument::Node& node = doc_.nodes_[f.node];
    node.first = static_cast<std::uint32_t>(doc_.members_.size());
    node.count = static_cast<std::uint32_t>(pendingMembers_.size() - f.start);
    doc_.members_.insert(doc_.members_.end(), pendingMembers_.begin() + static_cast<std::ptrdiff_t>(f.start),
                         pendingMembers_.end());
    // Drops only this object's entries; those below f.start belong to enclosing objects that are
    // still open.
    pendingMembers_.resize(f.start);
    return true;
  }
  bool start_array(std::size_t) override { return Open(JsonDocument::Type::Array); }
  // Works as end_object does, with node indices in place of key and node records.
  bool end_array() override {
    const Frame f = stack_.back();
    stack_.pop_back();
    JsonDocument::Node& node = doc_.nodes_[f.node];
    node.first = static_cast<std::uint32_t>(doc_.items_.size());
    node.count = static_cast<std::uint32_t>(pendingItems_.size() - f.start);
    doc_.items_.insert(doc_.items_.end(), pendingItems_.begin() + static_cast<std::ptrdiff_t>(f.start),
                       pendingItems_.end());
    pendingItems_.resize(f.start);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    // The first message wins, so a depth error already set is not replaced. Returning false stops
    // the parser.
    if (error.empty()) error = std::string("not valid JSON (") + ex.what() + ")";
    return false;
  }

 private:
  // An open container. `start` is the size its pending stack had when it opened, and isObject
  // tells which of the two stacks that is. The node is held by index because nodes_ may reallocate
  // while children are added.
  struct Frame {
    std::uint32_t node;
    bool isObject;
    std::size_t start;
  };

  // A new value, attached to the open container (or the document root).
  std::uint32_t Add(JsonDocument::Type type) {
    // The root is the first value added and so gets index 0, which root() relies on.
    const auto n = static_cast<std::uint32_t>(doc_.nodes_.size());
    doc_.nodes_.push_back({});
    doc_.nodes_.back().type = type;
    if (!stack_.empty()) {
      if (stack_.back().isObject) pendingMembers_.push_back({keyOffset_, keyLength_, n});
      else pendingItems_.push_back(n);
    }
    return n;
  }
  bool Scalar(JsonDocument::Type type) {
    Add(type);
    return true;
  }
  bool Open(JsonDocument::Type type) {
    // Only containers count as levels: with a limit of 2, [[1]] is accepted and [[[1]]] is refused
    // at its third bracket.
    if (static_cast<int>(stack_.size()) >= maxDepth_) {
      error = "nested deeper than " + std::to_string(maxDepth_) + " levels";
      return false;
    }
    // Add must run before the start is measured. It puts this container on its parent's pending
    // stack, and that entry has to lie below the start, or an array inside an array would list
    // itself as its own child.
    const std::uint32_t n = Add(type);
    stack_.push_back({n, type == JsonDocument::Type::Object,
                      type == JsonDocument::Type::Object ? pendingMembers_.size() : pendingItems_.size()});
    return true;
  }

  JsonDocument& doc_;
  int maxDepth_;
  std::vector<Frame> stack_;
  std::vector<JsonDocument::Member> pendingMembers_;
  std::vector<std::uint32_t> pendingItems_;
  std::uint32_t keyOffset_ = 0;
  std::uint32_t keyLength_ = 0;
};

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text, int maxDepth, std::string& error) {
  // Indices are 32-bit; a larger text is far beyond any cap its callers set.
  if (text.size() >= (std::size_t{1} << 31)) {
    error = "larger than 2 GiB";
    return std::nullopt;
  }
  JsonDocument doc;
  // Starting sizes only, which the tables may outgrow: a text of 1600 bytes reserves room for 116
  // nodes and 816 characters.
  doc.nodes_.reserve(text.size() / 16 + 16);
  doc.chars_.reserve(text.size() / 2 + 16);
  JsonBuilder builder(doc, maxDepth);
  // The last argument makes the parse strict, so anything but whitespace after the first value is
  // an error.
  const bool ok = json::sax_parse(text, &builder, json::input_format_t::json, true);
  if (!ok || doc.nodes_.empty()) {
    error = builder.error.empty() ? "not valid JSON" : builder.error;
    return std::nullopt;
  }
  return doc;
}

// The type tests and getters below read through doc_ unchecked, so a handle that may be absent
// must first be tested with its bool conversion.
bool JsonValue::is_null() const { return doc_->nodes_[index_].type == JsonDocument::Type::Null; }
bool JsonValue::is_boolean() const { return doc_->nodes_[index_].type == JsonDocument::Type::Bool; }
bool JsonValue::is_number() const {
  const auto t = doc_->nodes_[index_].type;
  return t == JsonDocument::Type::Int || t == JsonDocument::Type::Unsigned || t == JsonDocument::Type::Float;
}
bool JsonValue::is_number_integer() const {
  const auto t = doc_->nodes_[index_].type;
  return t == JsonDocument::Type::Int || t == JsonDocument::Type::Unsigned;
}
bool JsonValue::is_number_unsigned() const { return doc_->nodes_[index_].type == JsonDocument::Type::Unsigned; }
bool JsonValue::is_string() const { return doc_->nodes_[index_].type == JsonDocument::Type::String; }
bool JsonValue::is_array() const { return doc_->nodes_[index_].type == JsonDocument::Type::Array; }
bool JsonValue::is_object() const { return doc_->nodes_[index_].type == JsonDocument::Type::Object; }

bool JsonValue::get_bool() const { return is_boolean() && doc_->nodes_[index_].number.b; }

// Integers beyond 2^53 in size may be rounded here; a value that is not a number gives 0.
double JsonValue::get_double() const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  switch (n.type) {
    case JsonDocument::Type::Int:
      return static_cast<double>(n.number.i);
    case JsonDocument::Type::Unsigned:
      return static_cast<double>(n.number.u);
    case JsonDocument::Type::Float:
      return n.number.d;
    default:
      return 0.0;
  }
}

// For integer values only, so test is_number_integer() first. An Unsigned above the signed maximum
// wraps: 2^64 - 1 comes back as -1.
std::int64_t JsonValue::get_int64() const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  return n.type == JsonDocument::Type::Int ? n.number.i : static_cast<std::int64_t>(n.number.u);
}

// The same precondition holds; here a negative Int wraps, so test is_number_unsigned() when the
// sign matters.
std::uint64_t JsonValue::get_uint64() const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  return n.type == JsonDocument::Type::Unsigned ? n.number.u : static_cast<std::uint64_t>(n.number.i);
}

// The view has escapes already resolved and is not null-terminated, as the next string follows
// directly in chars_.
std::string_view JsonValue::string() const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  if (n.type != JsonDocument::Type::String) return {};
  return std::string_view(doc_->chars_).substr(n.first, n.count);
}

std::size_t JsonValue::size() const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  return n.type == JsonDocument::Type::Array || n.type == JsonDocument::Type::Object ? n.count : 0;
}

// A wrong type or an index past the end gives an absent handle, which must be tested before it is
// read.
JsonValue JsonValue::operator[](std::size_t index) const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  if (n.type != JsonDocument::Type::Array || index >= n.count) return {};
  return JsonValue(doc_, doc_->items_[n.first + index]);
}

std::string_view JsonValue::key(std::size_t index) const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  if (n.type != JsonDocument::Type::Object || index >= n.count) return {};
  const JsonDocument::Member& m = doc_->members_[n.first + index];
  return std::string_view(doc_->chars_).substr(m.keyOffset, m.keyLength);
}

// Uses the same index as key(), so the two pair up. Members keep the order of the text, and a
// repeated key stays as separate entries.
JsonValue JsonValue::value(std::size_t index) const {
  const JsonDocument::Node& n = doc_->nodes_[index_];
  if (n.type != JsonDocument::Type::Object || index >= n.count) return {};
  return JsonValue(doc_, doc_->members_[n.first + index].node);
}

}  // namespace Flintmarch::AI
