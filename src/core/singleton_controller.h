#pragma once
// The game's service locator: the components it names register themselves
// into it and everything else reads them from here.
#include "core/singleton.h"

namespace Kestrivane {

class GenericUiManager;
class ProgressBar;

class Singleton_Controller : public Singleton<Singleton_Controller> {
  HOLDOUT_CLASS(Singleton_Controller, Singleton<Singleton_Controller>)
 public:
  // Set at run time by the managers themselves, never from a scene file.
  Holdout::Ref<::Kestrivane::GenericUiManager> GenericUiManager;
  Holdout::Ref<::Kestrivane::ProgressBar> ProgressBar;
};

}  // namespace Kestrivane
