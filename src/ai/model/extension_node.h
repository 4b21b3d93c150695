#pragma once
// A node carrying an action extension; its Parent is the action it belongs to.
#include <memory>

#include "ai/model/base_extension.h"
#include "ai/model/layer_node.h"

namespace Flintmarch::AI {

class ExtensionNode : public LayerNode {
 public:
  ExtensionNode() = default;
  explicit ExtensionNode(std::unique_ptr<BaseExtension> extension) : LayerNode(std::move(extension)) {}
  ExtensionNode(ExtensionNode&&) = default;
  ExtensionNode& operator=(ExtensionNode&&) = default;

  // Persisted; the brain operations neither set nor read it.
  int Owner = 0;

  BaseExtension* Extension() const;

  // Running the extension for one agent (defined with the runtime).
  void Begin(State& state, int layer, int id) const;
  void Update(State& state, int layer, int id) const;
  void End(State& state, int layer, int id) const;

 protected:
  const Holdout::ClassInfo& AttachmentFamily() const override;
};

}  // namespace Flintmarch::AI
