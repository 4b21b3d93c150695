#pragma once
// The UI manager's panel list, an asset shared by the scenes that place a
// manager (default asset name "UiManagerData", kept in data/ui/). Each entry
// names a panel template; the manager copies the templates under itself when
// it starts, so the copies live as long as it does. In a scene file the
// asset is written inline or as the path of its JSON file, and the templates
// are references to objects (usually inactive prefab instances) of the scene
// that loads it.
#include <vector>

#include "engine/scene/game_object.h"
#include "ui/ui_states.h"

namespace Kestrivane {

struct ScreenSpaceUiStateData {
  AllScreenSpaceUiState state = AllScreenSpaceUiState::Loading;
  Holdout::Ref<Holdout::GameObject> canvas;

  static void DescribeFields(Holdout::RecordBuilder<ScreenSpaceUiStateData>& b) {
    b.Field("state", &ScreenSpaceUiStateData::state).Field("canvas", &ScreenSpaceUiStateData::canvas);
  }
};

struct WorldUiStateData {
  AllWorldSpaceUiState state = AllWorldSpaceUiState::Farm;
  Holdout::Ref<Holdout::GameObject> canvas;

  static void DescribeFields(Holdout::RecordBuilder<WorldUiStateData>& b) {
    b.Field("state", &WorldUiStateData::state).Field("canvas", &WorldUiStateData::canvas);
  }
};

struct UiManagerValues {
  static constexpr const char* kDefaultAssetName = "UiManagerData";

  // Editor tooltip: "Keep the order same as you want in your inspector
  // hierarchy" — the panels are copied in this order.
  std::vector<ScreenSpaceUiStateData> screenUiStateData;
  std::vector<WorldUiStateData> worldUiStateData;

  static void DescribeFields(Holdout::RecordBuilder<UiManagerValues>& b) {
    b.Field("screenUiStateData", &UiManagerValues::screenUiStateData)
        .Field("worldUiStateData", &UiManagerValues::worldUiStateData);
  }
};

}  // namespace Kestrivane
