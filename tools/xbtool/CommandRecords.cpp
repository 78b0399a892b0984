// xbtool records T.dbf [--deleted]: one tab-separated line per record in record order; with
// --deleted the deleted records too, behind a leading column holding "*" for them.
#include "Command.h"

namespace xbtool {

namespace {

int records(Args& args, std::ostream& out) {
  const bool withDeleted = args.flag("--deleted");
  args.expect(1, 1);
  xbase::Workspace ws;
  ws.settings().deletedHidden = !withDeleted;
  xbase::WorkArea& t = openTable(ws, args.path(0));
  const int n = static_cast<int>(t.fields().size());
  for (t.goTop(); !t.eof(); t.skip(1)) {
    std::string line;
    if (withDeleted) line = t.deleted() ? "*\t" : "\t";
    for (int i = 0; i < n; ++i) {
      if (i > 0) line += '\t';
      line += shown(t.field(i));
    }
    out << line << '\n';
  }
  return 0;
}

const CommandRegistration kRecords({"records", "T.dbf [--deleted]", records});

}  // namespace

}  // namespace xbtool
