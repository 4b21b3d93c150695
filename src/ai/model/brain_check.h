#pragma once
// Tools over a whole brain: a checker that lists what is wrong with it (the
// brain still loads and runs; these are the things an author wants to fix)
// and a printer that shows its layers, nodes and triggers as a tree.
#include <iosfwd>
#include <string>
#include <vector>

#include "ai/model/brain.h"

namespace Flintmarch::AI {

struct BrainProblem {
  enum class Kind {
    StaleIdentifier,    // an identifier that names nothing (or the wrong kind of object)
    LeadsNowhere,       // a placed node trigger whose target is no node
    Unplaced,           // an action or expression placed in no layer
    ExpressionCycle,    // expressions that refer to one another in a ring
    ParameterMismatch,  // a parameter whose value its descriptors do not accept
    UnknownAttachment,  // a node whose stored class this program does not have
    UnknownEnumValue,   // an enumeration value (a type, class, event, team…) that names no member
  };
  Kind kind;
  std::string text;
};

const char* BrainProblemKindName(BrainProblem::Kind kind);

// Every problem, in a stable order (by kind of check, then by identifier).
std::vector<BrainProblem> Validate(const Brain& brain);

// The layers, their nodes (nested super actions indented under their
// container) and their triggers, captioned with the nodes' and values' texts.
void PrintBrainTree(const Brain& brain, std::ostream& out);

}  // namespace Flintmarch::AI
