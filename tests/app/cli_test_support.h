#pragma once
// The holdout program run in-process on a command line, with what it printed.
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace HoldoutAppTest {

struct CliResult {
  int code;
  std::string out, err;
};

inline CliResult Cli(std::vector<std::string> args) {
  args.insert(args.begin(), "holdout");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = HoldoutApp::RunCli(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

}  // namespace HoldoutAppTest
