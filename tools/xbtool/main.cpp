// xbtool: command-line inspector of dBase tables and their index files.
//
//   xbtool <command> <arguments>     see "xbtool help" for the command table
#include <iostream>

#include "Command.h"
#include "xbase/base/Failure.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: xbtool <command> <arguments>\n";
  for (const xbtool::Command& c : xbtool::commands()) {
    out << "  xbtool " << c.name << ' ' << c.usage << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(std::cerr);
    return 2;
  }
  const std::string name = argv[1];
  if (name == "help" || name == "--help") {
    usage(std::cout);
    return 0;
  }
  for (const xbtool::Command& c : xbtool::commands()) {
    if (c.name != name) continue;
    try {
      return c.run(std::vector<std::string>(argv + 2, argv + argc), std::cout);
    } catch (const xbase::FailureError& e) {
      std::cout.flush();
      std::cerr << "xbtool: " << e.what() << '\n';
      return 1;
    }
  }
  std::cerr << "xbtool: unknown command " << name << '\n';
  usage(std::cerr);
  return 2;
}
