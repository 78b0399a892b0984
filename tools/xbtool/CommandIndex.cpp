// xbtool index T.dbf NAME=EXPR ...: builds each tag in the table's own index file.
#include "Command.h"

namespace xbtool {

namespace {

int index(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() < 2) return 2;
  xbase::Workspace ws;
  xbase::WorkArea* a = openTable(ws, args[0]);
  if (!a) return 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const auto eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == args[i].size()) return 2;
    a->createTag("", args[i].substr(0, eq), args[i].substr(eq + 1));
    out << args[i].substr(0, eq) << '\t' << a->keyCount() << '\n';
  }
  return 0;
}

const CommandRegistration kIndex({"index", "T.dbf NAME=EXPR ...", index});

}  // namespace

}  // namespace xbtool
