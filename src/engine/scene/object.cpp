/*
 * Registers the Object class with the class registry as "Object".
 */
#include "engine/scene/object.h"

namespace Holdout {
HOLDOUT_REGISTER_CLASS(Object, "Object", nullptr)
}  // namespace Holdout
