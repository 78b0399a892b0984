// xbtool seek T.dbf TAG VALUE [--soft]: seeks VALUE in the tag; prints "found" or "not found"
// and the record number the table stands on.
#include "Command.h"
#include "FailureText.h"
#include "IndexTools.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"

namespace xbtool {

namespace {

int seek(Args& args, std::ostream& out) {
  const bool soft = args.flag("--soft");
  args.expect(3, 3);
  const std::string tag = args.text(1, "TAG");
  xbase::Workspace ws;
  xbase::WorkArea& a = openTable(ws, args.path(0));
  // The value is the table's text: the letters of its code page.
  const std::string value = args.text(2, "VALUE", a.codePage());
  const auto info = findTag(a, tag);
  if (!info) throw CommandFailure("no tag " + args.path(1));
  TagScope scope(info->name);
  a.setOrder(info->name);
  xbase::Value v = xbase::Value::character(value);
  if (info->keyType == 'N') v = xbase::Value::number(xbase::numberFromText(value));
  if (info->keyType == 'D') v = xbase::Value::date(xbase::dateFromText(value));
  const xbase::SeekResult r = a.seek(v, soft);
  out << (r == xbase::SeekResult::Found ? "found" : "not found") << '\t' << a.recNo() << '\n';
  return 0;
}

const CommandRegistration kSeek({"seek", "T.dbf TAG VALUE [--soft]", seek});

}  // namespace

}  // namespace xbtool
