// Parses arbitrary bytes as an animator controller document. A rejected
// document must say why, naming its source; an accepted one must hold only
// indices that resolve, and must survive an animator driven through every
// state and parameter for a few frames.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"

namespace {

using namespace Holdout;

// Runs before Drive, so a bad index ends the run here with an abort instead of surfacing later as
// a stray read while the animator steps.
void CheckIndices(const AnimatorController& c) {
  const auto params = c.parameters.size();
  auto checkTransition = [&](const AnimatorControllerLayer& layer, const AnimatorTransition& t) {
    // A destination counts within the states of the transition's own layer, so the same number can
    // be valid in one layer and out of range in another.
    if (t.destination < 0 || static_cast<std::size_t>(t.destination) >= layer.states.size()) std::abort();
    // Without a condition or an exit time nothing would hold the transition back, so an accepted
    // document must give each one at least one of the two.
    if (t.conditions.empty() && !t.hasExitTime) std::abort();
    for (const AnimatorCondition& k : t.conditions)
      if (k.parameter < 0 || static_cast<std::size_t>(k.parameter) >= params) std::abort();
  };
  if (c.layers.empty()) std::abort();
  for (const AnimatorControllerLayer& layer : c.layers) {
    if (layer.states.empty() || layer.defaultState < 0 ||
        static_cast<std::size_t>(layer.defaultState) >= layer.states.size())
      std::abort();
    for (const AnimatorTransition& t : layer.anyStateTransitions) checkTransition(layer, t);
    for (const AnimatorState& s : layer.states) {
      // The comparisons are negated so that NaN aborts too: NaN > 0 is false, while a plain length
      // <= 0 test would let it through. Speed may be zero, length may not.
      if (!(s.length > 0.0f) || !(s.speed >= 0.0f)) std::abort();
      for (const AnimationEvent& e : s.events)
        if (e.function < 0 || static_cast<std::size_t>(e.function) >= c.eventNames.size() ||
            e.normalizedTime < 0.0f || e.normalizedTime > 1.0f)
          std::abort();
      for (const AnimatorTransition& t : s.transitions) checkTransition(layer, t);
    }
  }
}

void Drive(const std::shared_ptr<const AnimatorController>& c) {
  World world;
  Animator& a = world.CreateGameObject("fuzz").AddComponent<Animator>();
  a.SetController(c);
  for (const AnimatorParameter& p : c->parameters) {
    switch (p.type) {
      case AnimatorControllerParameterType::Float: a.SetFloat(p.nameHash, 1.0f); break;
      case AnimatorControllerParameterType::Int: a.SetInteger(p.nameHash, 1); break;
      case AnimatorControllerParameterType::Bool: a.SetBool(p.nameHash, true); break;
      case AnimatorControllerParameterType::Trigger: a.SetTrigger(p.nameHash); break;
    }
  }
  for (int layer = 0; layer < a.layerCount(); ++layer)
    for (const AnimatorState& s : c->layers[static_cast<std::size_t>(layer)].states) {
      // One step follows each Play, so a state is entered and evaluated before the next Play
      // replaces it.
      a.Play(s.name, layer);
      world.Step(1.0f / 30.0f);
      (void)a.GetCurrentAnimatorStateInfo(layer);
    }
  // Eight steps of a third of a second, about 2.7 s with no Play between them, give exit times and
  // conditions a chance to act by themselves.
  for (int i = 0; i < 8; ++i) world.Step(1.0f / 3.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A static local is initialised once per process, so the echo is switched off on the first input
  // and not again for later ones.
  static const bool quiet = [] {
    Log::SetEcho(false);
    return true;
  }();
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto controller = ParseAnimatorController(text, "fuzz.anim.json", error);
  if (!controller) {
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test.
    if (error.rfind("fuzz.anim.json: ", 0) != 0) std::abort();
    return 0;
  }
  // Success must leave the error text empty, so that callers never see a message beside a usable
  // controller.
  if (!error.empty()) std::abort();
  CheckIndices(*controller);
  Drive(controller);
  return 0;
}
