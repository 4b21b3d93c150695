#pragma once
// Small worlds for the interface-flow tests: panel templates, a manager made
// with its fields set before it wakes, and a frame stepper.
#include <memory>
#include <string>
#include <vector>

#include "core/singleton_controller.h"
#include "engine/app/log.h"
#include "engine/scene/world.h"
#include "engine/ui/slider.h"
#include "ui/generic_ui_manager.h"

namespace Kestrivane::testing_support {

inline constexpr float kFrame = 1.0f / 60.0f;

struct UiWorld {
  Holdout::World world;
  Holdout::LogCapture log;

  // An inactive panel template, optionally carrying a loading slider child.
  Holdout::GameObject& Panel(const std::string& name, bool withSlider = false) {
    Holdout::GameObject& panel = world.CreateGameObject(name);
    panel.SetActive(false);
    if (withSlider) {
      Holdout::GameObject& bar = world.CreateGameObject(name + "Bar");
      bar.transform().SetParent(&panel.transform());
      bar.AddComponent<Holdout::Slider>();
    }
    return panel;
  }

  // A manager whose asset lists a template per state; configure() runs on it
  // before it wakes.
  template <class F>
  GenericUiManager& Manager(const std::vector<AllScreenSpaceUiState>& states, F configure,
                            const std::string& name = "UiManager") {
    auto values = std::make_shared<UiManagerValues>();
    for (AllScreenSpaceUiState s : states)
      values->screenUiStateData.push_back({s, &Panel(ToString(s), s == AllScreenSpaceUiState::Loading)});
    Holdout::GameObject& go = world.CreateGameObject(name);
    go.SetActive(false);
    GenericUiManager& m = go.AddComponent<GenericUiManager>();
    m.allCanvasValues = values;
    configure(m);
    go.SetActive(true);
    return m;
  }
  GenericUiManager& Manager(const std::vector<AllScreenSpaceUiState>& states) {
    return Manager(states, [](GenericUiManager&) {});
  }

  GenericUiManager* Registered() {
    Singleton_Controller* c = Singleton_Controller::Instance();
    return c ? c->GenericUiManager.Get() : nullptr;
  }

  // The manager's copy of a state's panel (null when it has none).
  static Holdout::GameObject* PanelOf(const GenericUiManager& m, AllScreenSpaceUiState s) {
    const auto it = m.screenStateCanvas.find(s);
    return it == m.screenStateCanvas.end() ? nullptr : it->second.Get();
  }
  static bool Shown(const GenericUiManager& m, AllScreenSpaceUiState s) {
    const Holdout::GameObject* p = PanelOf(m, s);
    return p && p->activeSelf();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }

  // Registers a scene that builds one marker object.
  void AddScene(const std::string& name) {
    world.RegisterScene(name, [name](Holdout::World& w, std::string&) {
      w.CreateGameObject(name + "Marker");
      return true;
    });
  }
};

}  // namespace Kestrivane::testing_support
