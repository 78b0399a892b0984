// xbtool index T.dbf NAME=EXPR ...: builds each tag in the table's own index file.
#include <utility>

#include "Command.h"
#include "FailureText.h"

namespace xbtool {

namespace {

int index(Args& args, std::ostream& out) {
  args.expect(2, static_cast<std::size_t>(-1));
  std::vector<std::pair<std::string, std::string>> tags;
  for (std::size_t i = 1; i < args.size(); ++i) tags.push_back(args.tagDefinition(i));
  xbase::Workspace ws;
  xbase::WorkArea& a = openTable(ws, args.path(0));
  for (const auto& [name, expr] : tags) {
    TagScope scope(name);
    a.createTag("", name, expr);
    out << name << '\t' << a.keyCount() << '\n';
  }
  return 0;
}

const CommandRegistration kIndex({"index", "T.dbf NAME=EXPR ...", index});

}  // namespace

}  // namespace xbtool
