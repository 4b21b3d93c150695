#pragma once
// The stored form of a brain: a JSON document {"format": "holdout.brain/1",
// ...} holding every persisted field in declaration order, each map as its
// parallel "keys" and "values" lists and each node's attachment as its
// attachment record. Saving the same brain always gives the same text, and a
// saved brain loads back to one that saves to that text again.
//
// Loading is safe on untrusted input: the text is size- and depth-capped and
// parsed without exceptions, and every wrong type, inconsistent list,
// clashing or out-of-range identifier and Parent cycle is rejected with the
// source name, the JSON path and what was expected. Nothing is half-loaded.
// After the document has been read each node's attachment is restored by
// name (an unknown type leaves the node without one) and the brain's
// after-load step runs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ai/model/brain.h"
#include "engine/storage/json_document.h"

namespace Flintmarch::AI {

inline constexpr const char* kBrainFormat = "holdout.brain/1";
inline constexpr std::size_t kMaxBrainBytes = std::size_t{64} << 20;
inline constexpr int kMaxBrainDepth = 128;

// indent 0 writes the whole document on one line.
std::string SaveBrain(const Brain& brain, int indent = 2);
// Replaces the file at `path` atomically; false with an error otherwise.
bool SaveBrainFile(const Brain& brain, const std::string& path, std::string& error, int indent = 2);

// `source` names the document in error messages.
std::optional<Brain> LoadBrain(std::string_view text, const std::string& source, std::string& error);
// The second half of LoadBrain: the brain read from an already parsed document.
std::optional<Brain> BuildBrain(Holdout::JsonValue document, const std::string& source, std::string& error);
std::optional<Brain> LoadBrainFile(const std::string& path, std::string& error);

}  // namespace Flintmarch::AI
