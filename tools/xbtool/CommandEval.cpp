// xbtool eval T.dbf EXPR [--all]: the expression's value on the first visible record, or with
// --all on every visible record, each line led by the record number.
#include "Command.h"

namespace xbtool {

namespace {

int eval(Args& args, std::ostream& out) {
  const bool all = args.flag("--all");
  args.expect(2, 2);
  xbase::Workspace ws;
  xbase::WorkArea& t = openTable(ws, args.path(0));
  // The texts in the expression are the table's: the letters of its code page.
  const std::string expr = args.text(1, "EXPR", t.codePage());
  xbase::ExpressionPtr e = t.compile(expr);
  if (!e) throw CommandFailure("EXPR " + args.path(1) + " cannot be compiled");
  t.goTop();
  if (!all) {
    out << shown(e->evaluate()) << '\n';
    return 0;
  }
  for (; !t.eof(); t.skip(1)) out << t.recNo() << '\t' << shown(e->evaluate()) << '\n';
  return 0;
}

const CommandRegistration kEval({"eval", "T.dbf EXPR [--all]", eval});

}  // namespace

}  // namespace xbtool
