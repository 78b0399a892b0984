// Command: one xbtool command and the table of all of them.
//
// Each command lives in its own Command<Name>.cpp and adds itself to the table at start-up
// with a static CommandRegistration. The table lives for the whole run. A command reads its
// command line through Args (a wrong one is a UsageError: main() prints the command's usage
// line and exits with 2) and writes its results to `out` as the program's text (Windows-1252, or
// a table's text in its code page after openTable()), which reaches the terminal in its own
// character set (or as the table stores them with --raw). A failure ends the
// command as an exception: xbase::FailureError from the engine (every failure is raised, none
// passes quietly) or CommandFailure; main() prints its message on stderr and exits with 1.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "Args.h"
#include "app/codepage/TerminalStreamBuf.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Value.h"

namespace xbtool {

struct Command {
  std::string name;
  std::string usage;  // arguments after the command name
  // Returns the exit code: 0 done, 1 a fault found (check).
  int (*run)(Args& args, std::ostream& out);
};

const std::vector<Command>& commands();  // in name order

struct CommandRegistration {
  explicit CommandRegistration(Command c);
};

// A value as the listings of the tool show it: character text without trailing blanks, a
// number as its number text without leading blanks, a date as dd-mm-yyyy (the empty date as
// nothing), a logical as T or F. Tabs, line breaks and backslashes in texts are escaped so
// that a record stays on one line.
std::string shown(const xbase::Value& v);

// Opens path in ws under the alias "t". The command's output speaks of that table from then on:
// its texts reach the terminal as the letters of the table's code page.
xbase::WorkArea& openTable(xbase::Workspace& ws, const std::string& path);

// The stream buffer the commands' output goes through (main() sets it), to which openTable()
// names the table's code page; null: none.
void setCommandOutput(app::TerminalStreamBuf* output);

}  // namespace xbtool
