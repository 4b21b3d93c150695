/*
 * Narrows a node's attachment to BaseExtension, for typed access and as its declared attachment
 * family.
 */
#include "ai/model/extension_node.h"

namespace Flintmarch::AI {

BaseExtension* ExtensionNode::Extension() const { return AttachmentAs<BaseExtension>(Attachment()); }

const Holdout::ClassInfo& ExtensionNode::AttachmentFamily() const { return BaseExtension::StaticClass(); }

}  // namespace Flintmarch::AI
