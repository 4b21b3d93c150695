/*
 * Parses JSON text with simdjson and turns its refusals into messages a person can act on.
 * JsonDocument::Parse does the work in one pass when the text is good, and JsonValue then reads
 * the tape that the document's parser owns. Only when simdjson refuses the text is it read again,
 * first by nlohmann's parser and then, if that finds no syntax error, by a scan for numbers out of
 * range. PositionOf turns the byte offset either of them found into a line and column.
 */
#include "engine/storage/json_document.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

namespace Holdout {

namespace {

using simdjson::dom::element_type;

// Finds where a syntax error is, on the slow path after simdjson refused the
// text: nlohmann's parser reports the byte it stopped at and why. Numbers it
// takes but simdjson refuses (out of range) are stopped here too.
class ErrorFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::size_t offset = 0;
  std::string what;
  bool found = false;

  // The value callbacks accept everything, since returning false would end the parse before it
  // reached the error.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    // A number too large for a double is found by the range scan, which
    // points at the start of the number.
    if (ex.id == kNumberOverflow) return false;
    // Left false when a number overflowed, which sends SyntaxError on to the range scan.
    found = true;
    // The reported position counts the bytes read, so the fifth byte is position 5 and offset 4.
    offset = position > 0 ? position - 1 : 0;
    // "[json.exception.parse_error.101] parse error at line 1, column 5: what"
    what = ex.what();
    // Cuts at the first ": ", which drops the exception id and nlohmann's own line and column;
    // SyntaxError adds its own.
    if (const auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
    return false;
  }

 private:
  static constexpr int kNumberOverflow = 406;
};

// The first number token that does not fit a 64-bit integer or a finite
// double, or npos.
std::size_t FirstNumberOutOfRange(std::string_view text) {
  // Digits inside strings are not numbers, so the scan must know when it is in one.
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Steps over the escaped character too, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) continue;
    std::size_t end = i;
    bool isFloat = false;
    while (end < text.size() && std::string_view("+-0123456789.eE").find(text[end]) != std::string_view::npos) {
      // A point or an exponent makes the token a double; otherwise it must fit an integer type.
      isFloat = isFloat || text[end] == '.' || text[end] == 'e' || text[end] == 'E';
      ++end;
    }
    const std::string token(text.substr(i, end - i));
    bool fits;
    if (isFloat) {
      // strtod returns infinity on overflow, so 1e400 does not fit.
      fits = std::isfinite(std::strtod(token.c_str(), nullptr));
    } else if (token[0] == '-') {
      std::int64_t v;
      // from_chars reports overflow in ec: -9223372036854775808 fits, and one lower does not.
      fits = std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc();
    } else {
      std::uint64_t v;
      // Without a sign the unsigned range applies, up to 18446744073709551615.
      fits = std::from_chars(token.data(), token.data() + token.size(), v).ec == std::errc();
    }
    if (!fits) return i;
    // The loop's own ++i then lands on the first character after the token.
    i = end - 1;
  }
  return std::string_view::npos;
}

// Relies on simdjson having refused `text` already. When neither search finds a place, the message
// falls back on simdjson's own wording for `code`.
std::string SyntaxError(std::string_view text, simdjson::error_code code) {
  ErrorFinder finder;
  // The last argument makes the parse strict, so anything after the first complete value counts as
  // an error.
  nlohmann::json::sax_parse(text, &finder, nlohmann::json::input_format_t::json, true);
  std::size_t offset = finder.offset;
  std::string what = finder.what;
  if (!finder.found) {
    offset = FirstNumberOutOfRange(text);
    what = "number out of range";
  }
  if (offset == std::string_view::npos) return std::string("not valid JSON (") + simdjson::error_message(code) + ")";
  const TextPosition at = PositionOf(text, offset);
  return "not valid JSON at line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + " (" +
         what + ")";
}

}  // namespace

TextPosition PositionOf(std::string_view text, std::size_t offset) {
  TextPosition p;
  const std::size_t end = std::min(offset, text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text, int maxDepth, std::string& error) {
  JsonDocument doc;
  doc.parser_ = std::make_unique<simdjson::dom::parser>();
  // The depth cap is fixed here, before parsing. A capacity of at least 64 and a depth of at least
  // 1 keep empty text or a zero cap from asking for a parser with no room.
  if (doc.parser_->allocate(std::max<std::size_t>(text.size(), 64), static_cast<std::size_t>(std::max(maxDepth, 1))) !=
      simdjson::SUCCESS) {
    error = "too large to read";
    return std::nullopt;
  }
  // `true` lets simdjson copy the text into a padded buffer of its own, so the caller's view needs
  // no spare bytes after it and may go away after the call.
  const simdjson::error_code code = doc.parser_->parse(text.data(), text.size(), true).get(doc.root_);
  if (code == simdjson::SUCCESS) return doc;
  if (code == simdjson::DEPTH_ERROR)
    error = "nested deeper than " + std::to_string(maxDepth) + " levels";
  else if (code == simdjson::CAPACITY || code == simdjson::MEMALLOC)
    error = "too large to read";
  else
    error = SyntaxError(text, code);
  return std::nullopt;
}

bool JsonValue::is_number() const {
  if (!present_) return false;
  const element_type t = e_.type();
  return t == element_type::INT64 || t == element_type::UINT64 || t == element_type::DOUBLE;
}

bool JsonValue::is_number_integer() const {
  if (!present_) return false;
  const element_type t = e_.type();
  return t == element_type::INT64 || t == element_type::UINT64;
}

// simdjson gives UINT64 only to integers above the signed maximum, so 5 arrives as INT64 and needs
// the sign test.
bool JsonValue::is_number_unsigned() const {
  if (!present_) return false;
  const element_type t = e_.type();
  if (t == element_type::UINT64) return true;
  return t == element_type::INT64 && e_.get_int64().value_unsafe() >= 0;
}

// value_unsafe skips the error check, so the type must be tested first; the getters below do the
// same through their switch.
bool JsonValue::get_bool() const { return is_boolean() && e_.get_bool().value_unsafe(); }

double JsonValue::get_double() const {
  if (!present_) return 0.0;
  switch (e_.type()) {
    case element_type::INT64: return static_cast<double>(e_.get_int64().value_unsafe());
    case element_type::UINT64: return static_cast<double>(e_.get_uint64().value_unsafe());
    case element_type::DOUBLE: return e_.get_double().value_unsafe();
    default: return 0.0;
  }
}

// A double is not converted: 2.0 reads as 0 here, and callers that accept both kinds use
// get_double.
std::int64_t JsonValue::get_int64() const {
  if (!present_) return 0;
  switch (e_.type()) {
    case element_type::INT64: return e_.get_int64().value_unsafe();
    case element_type::UINT64: return static_cast<std::int64_t>(e_.get_uint64().value_unsafe());
    default: return 0;
  }
}

std::uint64_t JsonValue::get_uint64() const {
  if (!present_) return 0;
  switch (e_.type()) {
    case element_type::INT64: return static_cast<std::uint64_t>(e_.get_int64().value_unsafe());
    case element_type::UINT64: return e_.get_uint64().value_unsafe();
    default: return 0;
  }
}

// The view points into the parser's string buffer, so it must not outlive the document.
std::string_view JsonValue::string() const { return is_string() ? e_.get_string().value_unsafe() : std::string_view(); }

// simdjson stores this count in 24 bits, so it stops at 16777215 for larger containers.
std::size_t JsonValue::size() const {
  if (is_array()) return e_.get_array().value_unsafe().size();
  if (is_object()) return e_.get_object().value_unsafe().size();
  return 0;
}

}  // namespace Holdout
