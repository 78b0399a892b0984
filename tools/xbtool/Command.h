// Command: one xbtool command and the table of all of them.
//
// Each command lives in its own Command<Name>.cpp and adds itself to the table at start-up
// with a static CommandRegistration. The table lives for the whole run. A command writes its
// results on stdout; failures it does not handle are raised as xbase::FailureError and end in
// main(), which prints the failure on stderr and exits with 1.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "xbase/area/Workspace.h"
#include "xbase/base/Value.h"

namespace xbtool {

struct Command {
  std::string name;
  std::string usage;  // arguments after the command name
  // args: the arguments after the command name. Returns the exit code (2: wrong usage).
  int (*run)(const std::vector<std::string>& args, std::ostream& out);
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

// Whether flag is among args; removes it.
bool takeFlag(std::vector<std::string>& args, const std::string& flag);

// Opens path in ws under the alias "t"; null when the failure passed quietly (the table is
// held by another program), after saying so on stderr.
xbase::WorkArea* openTable(xbase::Workspace& ws, const std::string& path);

}  // namespace xbtool
