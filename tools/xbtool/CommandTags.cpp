// xbtool tags T.dbf [I.cdx]: every open tag with its expressions, key type, length and count.
#include "Command.h"
#include "IndexTools.h"

namespace xbtool {

namespace {

int tags(const std::vector<std::string>& args, std::ostream& out) {
  if (args.empty() || args.size() > 2) return 2;
  xbase::Workspace ws;
  xbase::WorkArea* a = openTable(ws, args[0]);
  if (!a) return 1;
  attachGiven(*a, args, 1);
  for (const xbase::TagInfo& t : a->tags()) {
    a->setOrder(t.name);
    out << t.name << '\t' << t.keyExpr << '\t' << t.forExpr << '\t' << t.keyType << '\t'
        << t.keyLength << '\t' << a->keyCount() << '\t' << t.indexPath << '\n';
  }
  return 0;
}

const CommandRegistration kTags({"tags", "T.dbf [I.cdx]", tags});

}  // namespace

}  // namespace xbtool
