#pragma once
#include <iosfwd>

namespace CLI {
class App;
}

namespace HoldoutApp {
// `holdout run SCENE`: runs a scene headless and reports what happened.
void AddRunCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);
}  // namespace HoldoutApp
