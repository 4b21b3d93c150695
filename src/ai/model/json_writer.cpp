/*
 * Builds JSON text by appending to one string, while a stack of open containers decides the
 * separators. Each value method has BeforeValue add the comma and line break its position calls
 * for, then appends its own text. Key does the same and then sets a flag, so that the value after
 * it lands directly behind the colon. Callers keep the nesting right: every Begin needs its
 * matching End, and inside an object each value needs a Key first.
 */
#include "ai/model/json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Flintmarch::AI {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t n;
  std::uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07;
  else return 0;
  // Tested before the loop, so a sequence cut short by the end of s is never read past it.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const auto d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (d & 0x3F);
  }
  // A code point must use its shortest form: C0 80 decodes to 0, which fits in one byte, so it is
  // refused.
  const bool overlong = (n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

void JsonWriter::Newline(std::size_t depth) {
  if (indent_ <= 0) return;
  out_ += '\n';
  out_.append(depth * static_cast<std::size_t>(indent_), ' ');
}

void JsonWriter::BeforeValue() {
  // Key already wrote the separator for this member, so its value adds none.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (stack_.empty()) return;
  Frame& f = stack_.back();
  if (!f.first) out_ += ',';
  if (f.inlined) {
    if (!f.first) out_ += ' ';
  } else {
    Newline(stack_.size());
  }
  f.first = false;
}

void JsonWriter::BeginObject(bool inlined) {
  BeforeValue();
  out_ += '{';
  // Pushed after BeforeValue, so the comma is settled in the parent's frame; an inlined parent
  // makes this frame inlined too.
  stack_.push_back({inlined || (!stack_.empty() && stack_.back().inlined), true});
}

void JsonWriter::EndObject() {
  const Frame f = stack_.back();
  stack_.pop_back();
  // The depth is taken after the pop, which aligns the brace with the line that opened the object;
  // an empty object stays "{}".
  if (!f.inlined && !f.first) Newline(stack_.size());
  out_ += '}';
}

void JsonWriter::BeginArray(bool inlined) {
  BeforeValue();
  out_ += '[';
  stack_.push_back({inlined || (!stack_.empty() && stack_.back().inlined), true});
}

void JsonWriter::EndArray() {
  const Frame f = stack_.back();
  stack_.pop_back();
  if (!f.inlined && !f.first) Newline(stack_.size());
  out_ += ']';
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  WriteString(key);
  out_ += indent_ > 0 || (!stack_.empty() && stack_.back().inlined) ? ": " : ":";
  afterKey_ = true;
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

void JsonWriter::Bool(bool b) {
  BeforeValue();
  out_ += b ? "true" : "false";
}

void JsonWriter::Int(std::int64_t i) {
  BeforeValue();
  // The longest value, the 64-bit minimum, takes 20 characters.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, r.ptr);
}

void JsonWriter::Float(float f) {
  // String calls BeforeValue itself; calling it here as well would use up the key flag and add a
  // stray separator.
  if (std::isnan(f)) return String("NaN");
  if (std::isinf(f)) return String(f > 0 ? "Infinity" : "-Infinity");
  BeforeValue();
  char buf[48];
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  // The reader parses numbers as doubles; keep the short form only when that
  // double rounds back to this very float. Whole numbers of up to 24 bits
  // (most editor sizes, counts and zeros) are exact either way.
  const bool exact = std::fabs(f) <= 16777216.0f && f == std::trunc(f);
  if (!exact) {
    double back = 0;
    std::from_chars(buf, r.ptr, back);
    // Widening a float to double is exact, so these longer digits read back as a double equal to
    // f.
    if (static_cast<float>(back) != f) r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f));
  }
  out_.append(buf, r.ptr);
}

void JsonWriter::String(std::string_view s) {
  BeforeValue();
  WriteString(s);
}

void JsonWriter::WriteString(std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out_ += '"';
  // Most strings (every key, most names) need no escaping at all.
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
  });
  if (plain) {
    out_.append(s);
    out_ += '"';
    return;
  }
  for (std::size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += c;
      ++i;
    } else if (u < 0x20) {
      switch (c) {
        case '\n': out_ += "\\n"; break;
        case '\t': out_ += "\\t"; break;
        case '\r': out_ += "\\r"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        default:
          out_ += "\\u00";
          out_ += hex[u >> 4];
          out_ += hex[u & 15];
      }
      ++i;
    } else if (u < 0x80) {
      out_ += c;
      ++i;
    } else if (const std::size_t n = Utf8Length(s, i)) {
      out_.append(s.substr(i, n));
      i += n;
    } else {
      // One byte is replaced at a time and scanning resumes at the next, so the encoded surrogate
      // ED A0 80 gives three replacement characters.
      out_ += "\xEF\xBF\xBD";
      ++i;
    }
  }
  out_ += '"';
}

}  // namespace Flintmarch::AI
