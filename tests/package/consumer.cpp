// Loads the installed level and brain the way a studio's own program would,
// and runs the level for a few seconds.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ai/model/brain_file.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/world.h"

int main() {
  const std::string data = HOLDOUT_INSTALLED_DATA;
  Holdout::SetDataRoot(data);
  Holdout::World world;
  world.random().InitState(1);
  std::string error;
  Holdout::RegisterSceneFolder(world, data + "/scenes", error);
  if (!error.empty() || !world.LoadSceneNow("MainMenu", error) || !world.LoadSceneNow("Gameplay", error)) {
    std::cerr << "scene: " << error << "\n";
    return 1;
  }
  for (int i = 0; i < 180; ++i) world.Step(1.0f / 60.0f);
  if (world.activeSceneName() != "Gameplay") {
    std::cerr << "the level did not stay loaded\n";
    return 1;
  }

  const std::string path = data + "/brains/sentry.brain.json";
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const auto brain = Flintmarch::AI::LoadBrain(text.str(), path, error);
  if (!brain) {
    std::cerr << "brain: " << error << "\n";
    return 1;
  }
  // A node whose attachment class is missing would save differently.
  if (Flintmarch::AI::SaveBrain(*brain) != text.str()) {
    std::cerr << "brain: the attachments did not all come back\n";
    return 1;
  }
  std::cout << "level ran " << world.time().frameCount << " frames; brain loaded\n";
  return 0;
}
