#pragma once
#include <iosfwd>

namespace CLI {
class App;
}

namespace HoldoutApp {
// `holdout navmesh SCENE [--png FILE]`: loads a scene file, builds its
// navigation mesh and reports its size; --png draws the level and the mesh.
void AddNavmeshCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);
}  // namespace HoldoutApp
