#pragma once
// A streaming JSON writer for large documents: keys are written in the
// order given, arrays and objects opened "inline" stay on one line (as does
// everything inside them), and floats are written with the shortest digits
// that read back as the same float.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Flintmarch::AI {

class JsonWriter {
 public:
  // indent 0 writes everything on one line.
  explicit JsonWriter(int indent = 2) : indent_(indent) {}

  void BeginObject(bool inlined = false);
  void EndObject();
  void BeginArray(bool inlined = false);
  void EndArray();
  void Key(std::string_view key);

  void Null();
  void Bool(bool b);
  void Int(std::int64_t i);
  // Non-finite floats are written as the strings "NaN", "Infinity", "-Infinity".
  void Float(float f);
  // Invalid UTF-8 is replaced by U+FFFD so the document always parses.
  void String(std::string_view s);

  void Reserve(std::size_t bytes) { out_.reserve(bytes); }
  const std::string& text() const { return out_; }
  std::string Take() { return std::move(out_); }

 private:
  struct Frame {
    bool inlined;
    bool first;
  };
  void BeforeValue();
  void WriteString(std::string_view s);
  void Newline(std::size_t depth);

  int indent_;
  std::string out_;
  std::vector<Frame> stack_;
  bool afterKey_ = false;
};

}  // namespace Flintmarch::AI
