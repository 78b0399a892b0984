// xbtool keys T.dbf TAG [I.cdx]: every stored entry of the tag in tag order, deleted records
// included: record number, tab, key. An entry naming a record the table does not have ends the
// listing with a corruption failure.
#include "Command.h"
#include "FailureText.h"
#include "IndexTools.h"
#include "xbase/cdx/CdxCursor.h"

namespace xbtool {

namespace {

int keys(Args& args, std::ostream& out) {
  args.expect(2, 3);
  const std::string tag = args.text(1, "TAG");
  xbase::Workspace ws;
  xbase::WorkArea& a = openTable(ws, args.path(0));
  if (args.size() > 2) a.attachIndex(args.path(2));
  const auto info = findTag(a, tag);
  if (!info) throw CommandFailure("no tag " + args.path(1));
  TagScope scope(info->name);
  StoredTag stored = openStored(*info);
  xbase::CdxCursor c(*stored.tag);
  for (bool ok = c.first(); ok; ok = c.next()) {
    // An entry naming no record of the table is damage, not a key to list.
    if (c.recNo() == 0 || c.recNo() > a.recCount()) {
      stored.file->pages().corrupt(0, 0,
                                   "an entry names record " + std::to_string(c.recNo()) +
                                       " of a table of " + std::to_string(a.recCount()) +
                                       " records");
    }
    out << c.recNo() << '\t' << shownKey(c.key(), info->keyType, info->codePage) << '\n';
  }
  return 0;
}

const CommandRegistration kKeys({"keys", "T.dbf TAG [I.cdx]", keys});

}  // namespace

}  // namespace xbtool
