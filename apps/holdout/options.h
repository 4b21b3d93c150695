#pragma once
// What every command shares: its exit codes and the checks of option values.
#include <CLI/CLI.hpp>

#include <string>

namespace HoldoutApp {

// The exit codes of every command (the README lists them).
enum ExitCode : int {
  kExitOk = 0,
  kExitProblems = 1,     // the input was read and has problems (brain validate)
  kExitBadInput = 2,     // an input cannot be used: a missing, unreadable or broken file or scene
  kExitWriteFailed = 3,  // an output (--png, --report, -o) could not be written
  kExitUsage = 64,       // the command line is wrong: an unknown option, a value out of range
};

// A number between lo and hi inclusive; "nan" and "inf" are refused.
CLI::Validator FiniteRange(double lo, double hi);
// An unsigned integer written as digits only: "-1" would otherwise wrap to 2^64 - 1.
CLI::Validator UnsignedInteger();

// "A-B": a window of A to B seconds, both finite, 0 <= A < B.
bool ParseWindow(const std::string& text, double& from, double& to);

}  // namespace HoldoutApp
