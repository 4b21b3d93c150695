/*
 * Runs the command line on the standard streams and returns its code.
 */
#include <iostream>

#include "cli.h"

int main(int argc, char** argv) { return HoldoutApp::RunCli(argc, argv, std::cout, std::cerr); }
