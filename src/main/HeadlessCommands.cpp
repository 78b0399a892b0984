/*
 * Turns the command line into a finished run with its exit code, or into the request to start the
 * viewer. runTopLevel gathers the leading -C folders, then answers a built-in option or looks the
 * next word up in the command table, which also feeds the usage text. A named command receives the
 * folders as arguments, while --sample enters them here.
 */
#include "main/HeadlessCommands.h"

#include <ostream>

#include "main/CommandLine.h"
#include "main/HistoryCommand.h"
#include "main/InstalledFiles.h"
#include "main/ListingCommand.h"
#include "main/SampleCopy.h"
#include "main/StatsCommand.h"

namespace cli {

namespace {

constexpr const char* kVersion = RANKDESK_VERSION;

// The pointer stays valid because the table is a static vector; null means an unknown name.
const HeadlessCommand* findCommand(const std::string& name) {
  for (const HeadlessCommand& c : headlessCommands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// Sets the exit code alone; the other members keep their defaults.
TopLevel ended(int exitCode) {
  TopLevel top;
  top.exitCode = exitCode;
  return top;
}

}  // namespace

const std::vector<HeadlessCommand>& headlessCommands() {
  // history and compare share one function, which can tell them apart by the name at argv[1].
  static const std::vector<HeadlessCommand> commands = {
      {"listing", "write the listing of the players, an HTML page or CSV",
       report::runListingCommand},
      {"stats", "write the list's statistics, a page with charts", report::runStatsCommand},
      {"history", "write a player's Elo in every list of the settings file",
       report::runHistoryCommand},
      {"compare", "write what changed since the list before the one in force",
       report::runHistoryCommand},
  };
  return commands;
}

std::string programUsage() {
  std::string text =
      "Usage:\n"
      "  rankdesk [-C DIR]        start the viewer (in DIR)\n";
  for (const HeadlessCommand& c : headlessCommands()) {
    text += "  rankdesk [-C DIR] " + std::string(c.name) + " [options]\n";
    text += "                           " + std::string(c.summary) + "\n";
  }
  text +=
      "  rankdesk --sample DIR    copy the sample list with its rankdesk.ini into DIR\n"
      "  rankdesk --help          show this text (rankdesk COMMAND --help: its options)\n"
      "  rankdesk --version       show the version\n"
      "\n"
      "The commands need no window. The settings come from rankdesk.ini in the current\n"
      "folder, or in DIR with -C DIR.\n"
      "Exit status: 0 done, 1 a failure (its message on stderr), 2 a wrong command line.\n";
  return text;
}

TopLevel runTopLevel(int argc, char** argv, std::ostream& out, std::ostream& err,
                     const app::TerminalText& terminal) {
  std::vector<std::string> folders;
  int i = 1;
  // For `rankdesk -C a -C b stats`, i goes 1, 3, 5: takeFolderOption moves it onto the folder and
  // ++i steps past. The loop stops at stats with folders {a, b}.
  for (; i < argc; ++i) {
    const app::Outcome<bool> folder = takeFolderOption(argc, argv, i, folders);
    if (!folder) return ended(usageProblem(err, folder.reason(), programUsage()));
    if (!*folder) break;
  }
  // The folders are handed back without being entered.
  if (i >= argc) return {true, kExitDone, folders};  // the viewer
  const std::string first = argv[i];
  if (first == "--help" || first == "-h") {
    out << programUsage();
    return ended(kExitDone);
  }
  if (first == "--version") {
    out << kProgramName << ' ' << kVersion << '\n';
    return ended(kExitDone);
  }
  if (first == "--sample") {
    // Exactly one argument may follow: with --sample at index 1, argc must be 3. This test also
    // guards the read of argv[i + 1].
    if (i + 2 != argc || argv[i + 1][0] == '\0') {
      return ended(usageProblem(err, "--sample needs one folder", programUsage()));
    }
    // Entered before the copy, so a relative DIR counts from the last -C folder; the destructor
    // changes back on return.
    WorkingFolder place;
    if (const app::Outcome<> entered = place.enter(folders); !entered) {
      tell(err) << entered.reason() << '\n';
      return ended(kExitFailure);
    }
    const auto from = sampleFolder(app::startup::runningProgram());
    return ended(copySample(from, argv[i + 1], out, err));
  }
  const HeadlessCommand* command = findCommand(first);
  if (!command) {
    // Only the wording depends on this; both cases end as a usage problem.
    const bool option = !first.empty() && first[0] == '-';
    return ended(usageProblem(err, (option ? "unknown option: " : "unknown command: ") + first,
                              programUsage()));
  }
  // The command sees its name at argv[1], then the folders given before it, then its own
  // arguments.
  std::vector<std::string> args = {argv[0], first};
  // Each folder becomes a -C pair again, so `rankdesk -C a stats x` reaches the command as
  // `rankdesk stats -C a x`.
  for (const std::string& folder : folders) {
    args.push_back("-C");
    args.push_back(folder);
  }
  for (int k = i + 1; k < argc; ++k) args.emplace_back(argv[k]);
  std::vector<char*> commandArgv;
  commandArgv.reserve(args.size() + 1);
  // These pointers go into the strings of args, so args must not grow or change after this. The
  // closing null mirrors main's argv and is not counted in the size passed on.
  for (std::string& a : args) commandArgv.push_back(a.data());
  commandArgv.push_back(nullptr);
  return ended(command->run(static_cast<int>(args.size()), commandArgv.data(), out, err, terminal));
}

}  // namespace cli
