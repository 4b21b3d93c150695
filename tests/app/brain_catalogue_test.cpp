/*
 * Runs the brain inspect command in-process and looks for exact pieces of its text output, so
 * spacing, line breaks and defaults in the catalogue are part of what is tested. It also covers
 * the command with neither a file nor the catalogue flag, and with both at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli_test_support.h"
#include "options.h"

namespace {

using HoldoutAppTest::Cli;

TEST(BrainCatalogue, ListsEveryFamilyWithFoldersOutcomesParametersAndDefaults) {
  const auto r = Cli({"brain", "inspect", "--catalogue"});
  ASSERT_EQ(r.code, 0) << r.err;
  // Pieces with several lines tie outcomes and parameters to their entry: they match only if those
  // lines follow the name directly and in this order.
  for (const char* expected :
       {"actions (", "extensions (", "expressions (", "  Wait  folder: -\n    success \"Done\"\n    allows move aim fire crouch\n    Duration: Value [Float] = 1\n",
        "  ChanceIf  folder: -\n    success \"Yes\"\n    failure \"No\"\n",
        "  RestartLayer  folder: Layer\n", "  SetTarget  folder: Target  immediate\n",
        "  Instantiate  folder: Object\n    success \"Done\" Object:SceneObject\n    failure \"Null\"\n",
        "  Hold  folder: -\n    allows move aim fire crouch\n",
        "  MaintainDistanceExtension  folder: -  class: Move\n", "    ChargeSpeed: Value [Speed] = Sprint\n",
        "  BurstFireExtension  folder: -  class: AimAndFire\n", "    Event: AIEvent = Investigate\n"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out.substr(0, 4000);
}

TEST(BrainCatalogue, InspectWantsAFileOrTheCatalogue) {
  const auto r = Cli({"brain", "inspect"});
  EXPECT_EQ(r.code, HoldoutApp::kExitUsage);
  EXPECT_NE(r.err.find("FILE is required without --catalogue"), std::string::npos) << r.err;
  const std::string sentry = std::string(HOLDOUT_SOURCE_DIR) + "/data/brains/sentry.brain.json";
  const auto both = Cli({"brain", "inspect", sentry, "--catalogue"});
  ASSERT_EQ(both.code, 0) << both.err;
  // The file's own listing comes before the catalogue. If the layer line is absent, find gives
  // npos, the largest value, and the comparison fails as well.
  EXPECT_LT(both.out.find("layer 0 \"Sentry\""), both.out.find("actions ("));
}

}  // namespace
