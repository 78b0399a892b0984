// xbtool tags T.dbf [I.cdx]: every open tag with its expressions, key type, length and count.
#include "Command.h"
#include "FailureText.h"
#include "IndexTools.h"

namespace xbtool {

namespace {

int tags(Args& args, std::ostream& out) {
  args.expect(1, 2);
  xbase::Workspace ws;
  xbase::WorkArea& a = openTable(ws, args.path(0));
  if (args.size() > 1) a.attachIndex(args.path(1));
  for (const xbase::TagInfo& t : a.tags()) {
    TagScope scope(t.name);
    a.setOrder(t.name);
    // Counted first, so that a damaged tag leaves no half line behind.
    const std::uint32_t count = a.keyCount();
    out << t.name << '\t' << t.keyExpr << '\t' << t.forExpr << '\t' << t.keyType << '\t'
        << t.keyLength << '\t' << count << '\t' << args.shownPath(t.indexPath) << '\n';
  }
  return 0;
}

const CommandRegistration kTags({"tags", "T.dbf [I.cdx]", tags});

}  // namespace

}  // namespace xbtool
