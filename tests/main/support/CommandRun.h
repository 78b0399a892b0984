// Runs one of the program's command routines as the shell would: the program's name before the
// arguments, standard output and error caught as text.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/codepage/TerminalText.h"

namespace rankdesk::testing {

struct Printed {
  std::string out, err;
};

// command(argc, argv, out, err, terminal) as the command routines of src/main take them; what it
// returns comes back, what it printed goes to printed.
template <class Command>
auto runCommand(Command command, std::vector<std::string> args, Printed& printed,
                const app::TerminalText& terminal = app::TerminalText::bytes()) {
  args.insert(args.begin(), "rankdesk");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  auto result = command(static_cast<int>(argv.size()), argv.data(), out, err, terminal);
  printed.out = out.str();
  printed.err = err.str();
  return result;
}

}  // namespace rankdesk::testing
