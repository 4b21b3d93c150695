/*
 * Registers the `brain` subcommands, which load a brain file and then list its problems, print it
 * as a tree, or strip and save it. Each callback goes through LoadOrReport first and stops there
 * if the load failed, with the message and exit code already set. The class catalogue is the one
 * output that needs no file: it walks the reflected attachment classes and creates an instance of
 * each creatable one to read its defaults. Option values live in shared pointers that the
 * callbacks hold, because parsing happens after registration has returned.
 */
#include "brain_command.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "ai/model/base_action.h"
#include "ai/model/base_expression.h"
#include "ai/model/base_extension.h"
#include "ai/model/brain_check.h"
#include "ai/model/brain_file.h"
#include "options.h"

namespace HoldoutApp {

namespace {

using Flintmarch::AI::Brain;

// Hands back the brain, or nullopt once the message is written and exitCode is set, so a caller
// that gets nullopt only has to return.
std::optional<Brain> LoadOrReport(const std::string& path, std::ostream& err, int& exitCode) {
  std::string error;
  auto brain = Flintmarch::AI::LoadBrainFile(path, error);
  if (!brain) {
    err << error << "\n";
    exitCode = kExitBadInput;
  }
  return brain;
}

// Adds up the seven collections of a brain. `gc` calls it before and after collecting, so a
// collection left out here would be missing from both the removed count and the total.
std::size_t ObjectCount(const Brain& b) {
  return b.Actions.Count() + b.Variables.Count() + b.Expressions.Count() + b.Extensions.Count() + b.Comments.Count() +
         b.Triggers.Count() + b.NodeTriggers.Count();
}

using Flintmarch::AI::AttachmentClass;

const char* ExtensionClassName(Flintmarch::AI::ExtensionClass c) {
  switch (c) {
    case Flintmarch::AI::ExtensionClass::Move: return "Move";
    case Flintmarch::AI::ExtensionClass::Aim: return "Aim";
    case Flintmarch::AI::ExtensionClass::Fire: return "Fire";
    case Flintmarch::AI::ExtensionClass::AimAndFire: return "AimAndFire";
    case Flintmarch::AI::ExtensionClass::Crouch: return "Crouch";
  }
  // Reached only by a value outside the enumerators. The switch has no default, which lets a
  // compiler warn when a new enumerator has no case.
  return "Move";
}

// Prints one result trigger with its typed parameters, such as `success "Done" Target:<type>[]`,
// where "[]" marks an array. A class without that outcome has no name and gets no line at all.
void PrintOutcome(std::ostream& out, const char* label, const std::optional<std::string>& name,
                  const std::vector<Flintmarch::AI::OutcomeParameter>& values) {
  if (!name) return;
  out << "    " << label << " \"" << *name << "\"";
  for (const auto& v : values)
    out << " " << v.Name << ":" << Flintmarch::AI::EnumText(v.Type) << (v.IsArray ? "[]" : "");
  out << "\n";
}

// One class: its header line, its outcomes and allowed extensions, then a
// line per parameter with its kind, accepted types and default.
void PrintClass(std::ostream& out, const AttachmentClass& c, const Brain& empty) {
  // A folder that is absent and one that is present but empty both print as "-".
  out << "  " << c.Name << "  folder: " << (c.Folder && !c.Folder->empty() ? *c.Folder : "-");
  if (c.Immediate.value_or(false)) out << "  immediate";
  if (c.Extension) out << "  class: " << ExtensionClassName(*c.Extension);
  out << "\n";
  PrintOutcome(out, "success", c.Success, c.SuccessParameters);
  PrintOutcome(out, "failure", c.Failure, c.FailureParameters);
  // Collected first, so that a class which allows nothing gets no "allows" line. Each word brings
  // its own leading space.
  std::string allows;
  if (c.AllowMove.value_or(false)) allows += " move";
  if (c.AllowAim.value_or(false)) allows += " aim";
  if (c.AllowFire.value_or(false)) allows += " fire";
  if (c.AllowCrouch.value_or(false)) allows += " crouch";
  if (!allows.empty()) out << "    allows" << allows << "\n";
  // Defaults are read from a freshly created object, since the class description holds only the
  // parameters' names, kinds and types. `made` owns that object and has to outlive `instance`,
  // which merely points into it.
  std::unique_ptr<Holdout::Reflectable> made = c.Info && c.Info->CanCreate() ? c.Info->Create() : nullptr;
  // Stays null when nothing was created or the object is no BaseAttachment; the parameters are
  // then listed without defaults.
  const auto* instance = dynamic_cast<const Flintmarch::AI::BaseAttachment*>(made.get());
  for (const auto& p : c.Parameters) {
    out << "    " << p.Name << ": " << Flintmarch::AI::ParameterKindName(p.Kind);
    if (!p.ValueTypes.empty()) {
      out << " [";
      for (std::size_t i = 0; i < p.ValueTypes.size(); ++i)
        out << (i ? ", " : "") << Flintmarch::AI::EnumText(p.ValueTypes[i].Type)
            << (p.ValueTypes[i].AcceptArrays ? "[]" : "");
      out << "]";
    }
    if (instance) {
      // The parameter is tried as a value, then as an event, then as a value list, and the first
      // type that matches is printed. A parameter of another type gets no default.
      if (const auto* v = p.Get<Flintmarch::AI::Value>(*instance))
        out << " = " << (v->Type == Flintmarch::AI::ValueType::Unknown ? "unset" : v->GetText(empty));
      else if (const auto* e = p.Get<Flintmarch::AI::AIEvent>(*instance))
        out << " = " << Flintmarch::AI::EnumText(*e);
      else if (const auto* list = p.Get<Flintmarch::AI::ValueList>(*instance))
        out << " = " << list->size() << " values";
    }
    out << "\n";
  }
}

void PrintCatalogue(std::ostream& out) {
  // GetText wants a brain to work with, and the defaults belong to none, so one empty brain serves
  // the whole catalogue.
  const Brain empty;
  const std::pair<const char*, const Holdout::ClassInfo*> families[] = {
      {"actions", &Flintmarch::AI::BaseAction::StaticClass()},
      {"extensions", &Flintmarch::AI::BaseExtension::StaticClass()},
      {"expressions", &Flintmarch::AI::BaseExpression::StaticClass()}};
  // Each family is found through its base class, so a newly registered class shows up without a
  // change here.
  for (const auto& [title, base] : families) {
    const auto classes = Flintmarch::AI::AttachmentClassesDerivedFrom(*base);
    out << title << " (" << classes.size() << ")\n";
    for (const AttachmentClass* c : classes) PrintClass(out, *c, empty);
  }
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
    // Problems go to `out` as the command's result, not to `err`; the exit code alone tells a
    // script whether there were any.
    exitCode = problems.empty() ? kExitOk : kExitProblems;
  });

  auto inspectFile = std::make_shared<std::string>();
  auto catalogue = std::make_shared<bool>(false);
  CLI::App* inspect = brain->add_subcommand("inspect", "Print a brain's layers, nodes and triggers as a tree");
  // Not marked required, because --catalogue works without a file. The callback checks the
  // combination itself.
  inspect->add_option("FILE", *inspectFile, "Brain file (may be left out with --catalogue)");
  inspect->add_flag("--catalogue", *catalogue,
                    "Also list every registered action, extension and expression class with its folder, "
                    "result triggers, parameters and defaults");
  inspect->callback([inspectFile, catalogue, &out, &err, &exitCode] {
    if (inspectFile->empty() && !*catalogue) {
      err << "holdout brain inspect: FILE is required without --catalogue\n";
      exitCode = kExitUsage;
      return;
    }
    // With both a file and --catalogue the tree comes first, and a file that does not load ends
    // the command before the catalogue is printed.
    if (!inspectFile->empty()) {
      const auto b = LoadOrReport(*inspectFile, err, exitCode);
      if (!b) return;
      Flintmarch::AI::PrintBrainTree(*b, out);
    }
    if (*catalogue) PrintCatalogue(out);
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
    // Counted before collecting, as the brain is changed in place and the old total cannot be
    // recovered afterwards.
    const std::size_t before = ObjectCount(*b);
    b->CollectGarbage();
    // Runs after the collection, so that the database is rebuilt from the objects that remain.
    b->RebuildSaveDatabase();
    std::string error;
    // The input was read completely before this point, which is why the output path may name the
    // same file.
    if (!Flintmarch::AI::SaveBrainFile(*b, *gcOut, error)) {
      err << error << "\n";
      exitCode = kExitWriteFailed;
      return;
    }
    // With 40 objects before and 33 after, this prints "removed 7 of 40 objects".
    out << *gcOut << ": removed " << (before - ObjectCount(*b)) << " of " << before << " objects\n";
    exitCode = kExitOk;
  });
}

}  // namespace HoldoutApp
