// HeadlessCommands: the table of the commands `rankdesk` runs without a window, and the
// program's top-level command line.
//
// A new command is one row of headlessCommands() (HeadlessCommands.cpp): its name, a line for
// the program's usage and its run function, which receives argv with the command's name at
// argv[1] and keeps the manners of main/CommandLine.h. runTopLevel() reads what comes before
// the command: `--help`, `--version`, `--sample DIR`, and `-C DIR` (passed on to the command,
// or entered for the viewer); an unknown option or command is a usage problem (exit 2) and
// never starts the viewer.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/codepage/TerminalText.h"

namespace cli {

using CommandRun = int (*)(int argc, char** argv, std::ostream& out, std::ostream& err,
                           const app::TerminalText& terminal);

struct HeadlessCommand {
  const char* name;
  const char* summary;  // one line of the program's usage: what the command writes
  CommandRun run;
};

// In the order the usage shows them.
const std::vector<HeadlessCommand>& headlessCommands();

// The program's usage: the viewer, each command, --sample, --help, --version, exit codes.
std::string programUsage();

// What runTopLevel() decided.
struct TopLevel {
  bool startViewer = false;          // no command: start the viewer, in folders
  int exitCode = 0;                  // otherwise the process's exit code
  std::vector<std::string> folders;  // the -C folders the viewer runs in, in order
};

// Runs the command line argv asks for, unless it asks for the viewer.
// REQUIRES: argv holds argc entries.
TopLevel runTopLevel(int argc, char** argv, std::ostream& out, std::ostream& err,
                     const app::TerminalText& terminal = app::TerminalText::fromLocale());

}  // namespace cli
