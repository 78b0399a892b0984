// xbtool info T.dbf: the table's header and fields.
#include <iomanip>

#include "Command.h"
#include "xbase/dbf/DbfTable.h"
#include "xbase/text/DateText.h"

namespace xbtool {

namespace {

// Reads the header through DbfTable directly instead of openTable(), so no workspace is involved
// and the output buffer is not told of a code page.
int info(Args& args, std::ostream& out) {
  args.expect(1, 1);
  auto table = xbase::DbfTable::open(args.path(0));
  if (!table) throw CommandFailure(args.path(0) + ": cannot be opened");
  const xbase::Date updated = table->lastUpdate();
  // std::setw holds for one item only, but std::hex stays on the stream, so std::dec has to follow
  // before the counts: version 3 prints as 0x03. The casts make version and flags print as numbers
  // even if their type is a character type.
  out << "file\t" << args.shownPath(table->path()) << '\n'
      << "version\t0x" << std::hex << std::setw(2) << std::setfill('0')
      << static_cast<int>(table->version()) << std::dec << '\n'
      << "updated\t" << (updated.empty() ? "" : xbase::dateText(updated)) << '\n'
      << "records\t" << table->recCount() << '\n'
      << "header length\t" << table->headerLength() << '\n'
      << "record length\t" << table->recordLength() << '\n'
      << "flags\t" << static_cast<int>(table->tableFlags()) << '\n'
      << "fields\t" << table->fields().size() << '\n';
  for (const xbase::DbfField& f : table->fields()) {
    out << f.info.name << '\t' << f.info.type << '\t' << f.info.length << '\t' << f.info.decimals
        << '\n';
  }
  return 0;
}

const CommandRegistration kInfo({"info", "T.dbf", info});

}  // namespace

}  // namespace xbtool
