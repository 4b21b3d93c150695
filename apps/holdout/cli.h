#pragma once
// Entry point of the holdout program, callable in-process by the app tests.
#include <iosfwd>

namespace HoldoutApp {
int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
}
