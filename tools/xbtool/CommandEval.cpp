// xbtool eval T.dbf EXPR [--all]: the expression's value on the first visible record, or with
// --all on every visible record, each line led by the record number.
#include "Command.h"

namespace xbtool {

namespace {

int eval(const std::vector<std::string>& rawArgs, std::ostream& out) {
  std::vector<std::string> args = rawArgs;
  const bool all = takeFlag(args, "--all");
  if (args.size() != 2) return 2;
  xbase::Workspace ws;
  xbase::WorkArea* t = openTable(ws, args[0]);
  if (!t) return 1;
  xbase::ExpressionPtr e = t->compile(args[1]);
  if (!e) return 1;
  t->goTop();
  if (!all) {
    out << shown(e->evaluate()) << '\n';
    return 0;
  }
  for (; !t->eof(); t->skip(1)) out << t->recNo() << '\t' << shown(e->evaluate()) << '\n';
  return 0;
}

const CommandRegistration kEval({"eval", "T.dbf EXPR [--all]", eval});

}  // namespace

}  // namespace xbtool
