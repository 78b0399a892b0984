// xbtool keys T.dbf TAG [I.cdx]: every stored entry of the tag in tag order, deleted records
// included: record number, tab, key.
#include <iostream>

#include "Command.h"
#include "IndexTools.h"
#include "xbase/cdx/CdxCursor.h"

namespace xbtool {

namespace {

int keys(const std::vector<std::string>& args, std::ostream& out) {
  if (args.size() < 2 || args.size() > 3) return 2;
  xbase::Workspace ws;
  xbase::WorkArea* a = openTable(ws, args[0]);
  if (!a) return 1;
  attachGiven(*a, args, 2);
  const auto info = findTag(*a, args[1]);
  if (!info) {
    out.flush();
    std::cerr << "xbtool: no tag " << args[1] << '\n';
    return 1;
  }
  StoredTag stored = openStored(*info);
  xbase::CdxCursor c(*stored.tag);
  for (bool ok = c.first(); ok; ok = c.next())
    out << c.recNo() << '\t' << shownKey(c.key(), info->keyType) << '\n';
  return 0;
}

const CommandRegistration kKeys({"keys", "T.dbf TAG [I.cdx]", keys});

}  // namespace

}  // namespace xbtool
