#pragma once
// `holdout brain validate|inspect|gc`: checks, shows and tidies brain files.
#include <iosfwd>

#include <CLI/CLI.hpp>

namespace HoldoutApp {

// Adds the `brain` subcommand to `app`. Its callbacks write to `out` and
// `err` and set `exitCode`: 0 when all is well, 1 when `validate` found
// problems, 2 when a file could not be read or written.
void AddBrainCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode);

}  // namespace HoldoutApp
