#pragma once
// `holdout ads simulate`: runs the ad start-up and a scripted session of
// placements headless and prints what each network and format did.
#include <iosfwd>

#include <CLI/CLI.hpp>

namespace HoldoutApp {

// Adds the `ads` subcommand to `app`. Its callbacks write to `out` and `err`
// and set `exitCode`: 0 after a session, 2 when an input could not be used.
void AddAdsCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);

}  // namespace HoldoutApp
