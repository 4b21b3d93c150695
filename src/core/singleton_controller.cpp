/*
 * Registers Singleton_Controller under its name, without describing any members.
 */
#include "core/singleton_controller.h"

namespace Kestrivane {

HOLDOUT_REGISTER_CLASS(Singleton_Controller, "Singleton_Controller", nullptr)

}  // namespace Kestrivane
