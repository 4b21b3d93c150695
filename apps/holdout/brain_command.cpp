#include "brain_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "options.h"

namespace HoldoutApp {

namespace {

using Flintmarch::AI::Brain;

std::optional<Brain> LoadOrReport(const std::string& path, std::ostream& err, int& exitCode) {
  std::string error;
  auto brain = Flintmarch::AI::LoadBrainFile(path, error);
  if (!brain) {
    err << error << "\n";
    exitCode = kExitBadInput;
  }
  return brain;
}

std::size_t ObjectCount(const Brain& b) {
  return b.Actions.Count() + b.Variables.Count() + b.Expressions.Count() + b.Extensions.Count() + b.Comments.Count() +
         b.Triggers.Count() + b.NodeTriggers.Count();
}

}  // namespace

void AddBrainCommand(CLI::App& app, std::ostream& out, std::ostream& err, int& exitCode) {
  CLI::App* brain = app.add_subcommand("brain", "Check, show and tidy brain files (*.brain.json)");
  brain->require_subcommand(1);

  auto validateFile = std::make_shared<std::string>();
  CLI::App* validate = brain->add_subcommand(
      "validate", "List a brain's problems, one per line (exit 1 when there are any, 2 when it does not load)");
  validate->add_option("FILE", *validateFile, "Brain file")->required();
  validate->callback([validateFile, &out, &err, &exitCode] {
    const auto b = LoadOrReport(*validateFile, err, exitCode);
    if (!b) return;
    const auto problems = Flintmarch::AI::Validate(*b);
    for (const auto& p : problems)
      out << *validateFile << ": " << Flintmarch::AI::BrainProblemKindName(p.kind) << ": " << p.text << "\n";
    exitCode = problems.empty() ? kExitOk : kExitProblems;
  });

  auto inspectFile = std::make_shared<std::string>();
  CLI::App* inspect = brain->add_subcommand("inspect", "Print a brain's layers, nodes and triggers as a tree");
  inspect->add_option("FILE", *inspectFile, "Brain file")->required();
  inspect->callback([inspectFile, &out, &err, &exitCode] {
    const auto b = LoadOrReport(*inspectFile, err, exitCode);
    if (!b) return;
    Flintmarch::AI::PrintBrainTree(*b, out);
    exitCode = kExitOk;
  });

  auto gcFile = std::make_shared<std::string>();
  auto gcOut = std::make_shared<std::string>();
  CLI::App* gc = brain->add_subcommand(
      "gc", "Remove what no layer reaches, rebuild the save database and write the result");
  gc->add_option("FILE", *gcFile, "Brain file")->required();
  gc->add_option("-o,--output", *gcOut, "Where to write the tidied brain (may be FILE itself)")->required();
  gc->callback([gcFile, gcOut, &out, &err, &exitCode] {
    auto b = LoadOrReport(*gcFile, err, exitCode);
    if (!b) return;
    const std::size_t before = ObjectCount(*b);
    b->CollectGarbage();
    b->RebuildSaveDatabase();
    std::string error;
    if (!Flintmarch::AI::SaveBrainFile(*b, *gcOut, error)) {
      err << error << "\n";
      exitCode = kExitWriteFailed;
      return;
    }
    out << *gcOut << ": removed " << (before - ObjectCount(*b)) << " of " << before << " objects\n";
    exitCode = kExitOk;
  });
}

}  // namespace HoldoutApp
