// xbtool records T.dbf [--deleted]: one tab-separated line per record in record order; with
// --deleted the deleted records too, behind a leading column holding "*" for them.
#include "Command.h"

namespace xbtool {

namespace {

int records(const std::vector<std::string>& rawArgs, std::ostream& out) {
  std::vector<std::string> args = rawArgs;
  const bool withDeleted = takeFlag(args, "--deleted");
  if (args.size() != 1) return 2;
  xbase::Workspace ws;
  ws.settings().deletedHidden = !withDeleted;
  xbase::WorkArea* t = openTable(ws, args[0]);
  if (!t) return 1;
  const int n = static_cast<int>(t->fields().size());
  for (t->goTop(); !t->eof(); t->skip(1)) {
    std::string line;
    if (withDeleted) line = t->deleted() ? "*\t" : "\t";
    for (int i = 0; i < n; ++i) {
      if (i > 0) line += '\t';
      line += shown(t->field(i));
    }
    out << line << '\n';
  }
  return 0;
}

const CommandRegistration kRecords({"records", "T.dbf [--deleted]", records});

}  // namespace

}  // namespace xbtool
