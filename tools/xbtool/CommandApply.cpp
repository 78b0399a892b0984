// xbtool apply T.dbf FILE: makes the edits of FILE, one a line, each one change of the table
// and its index and memo files: "set<TAB>RECNO<TAB>FIELD=VALUE...", "append<TAB>FIELD=VALUE...",
// "delete<TAB>RECNO", "recall<TAB>RECNO" (texts in the terminal's set; empty lines are
// skipped). Once an edit is on disk it prints "ok<TAB>LINE" and flushes, so a script sees
// exactly the edits that are done. A bad line stops the run, naming the line, and changes
// nothing for it.
#include <fstream>

#include "Command.h"
#include "Edit.h"
#include "FailureText.h"

namespace xbtool {

namespace {

int apply(Args& args, std::ostream& out) {
  args.expect(2, 2);
  std::ifstream in(args.path(1), std::ios::binary);
  if (!in) throw CommandFailure("cannot read " + args.path(1));
  xbase::Workspace ws;
  xbase::WorkArea& area = openTable(ws, args.path(0));
  std::string line;
  for (unsigned long number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    try {
      applyEdit(area, parseEditLine(line, area, args.terminal()));
    } catch (const EditError& e) {
      throw CommandFailure(where + e.what());
    } catch (const xbase::FailureError& e) {
      throw CommandFailure(where + failureText(e.failure(), "", args.terminal()));
    }
    out << "ok\t" << number << '\n' << std::flush;
  }
  ws.closeAll();
  return 0;
}

const CommandRegistration kApply({"apply", "T.dbf FILE", apply});

}  // namespace

}  // namespace xbtool
