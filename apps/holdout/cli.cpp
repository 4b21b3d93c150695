/*
 * Builds the command tree, parses the arguments and turns the outcome into the process exit code.
 * Each Add function registers a subcommand whose callback runs inside parse and reports through
 * the shared exitCode, while help, version and parse errors arrive as exceptions.
 */
#include "cli.h"

#include <CLI/CLI.hpp>

#include <ostream>

#include "ads_command.h"
#include "brain_command.h"
#include "navmesh_command.h"
#include "options.h"
#include "play_command.h"
#include "run_command.h"
#include "skirmish_command.h"
#include "sweep_command.h"

namespace HoldoutApp {

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Holdout: a survival shooter's game logic and cover-shooter AI, run headless"};
  app.set_version_flag("--version", std::string("holdout ") + HOLDOUT_VERSION);
  app.require_subcommand(1);
  // Captured by reference in every callback, so it has to outlive the parse call.
  int exitCode = 0;
  AddPlayCommand(app, out, err, exitCode);
  AddRunCommand(app, out, err, exitCode);
  AddNavmeshCommand(app, out, err, exitCode);
  AddBrainCommand(app, out, err, exitCode);
  AddAdsCommand(app, out, err, exitCode);
  AddSkirmishCommand(app, out, err, exitCode);
  AddSweepCommand(app, out, err, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion& e) {
    out << e.what() << "\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    // Called for the message it prints; its own return value is dropped so that all parse errors
    // share one code.
    app.exit(e, out, err);
    return kExitUsage;
  }
  return exitCode;
}

}  // namespace HoldoutApp
