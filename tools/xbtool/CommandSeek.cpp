// xbtool seek T.dbf TAG VALUE [--soft]: seeks VALUE in the tag; prints "found" or "not found"
// and the record number the table stands on.
#include <iostream>

#include "Command.h"
#include "IndexTools.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"

namespace xbtool {

namespace {

int seek(const std::vector<std::string>& given, std::ostream& out) {
  std::vector<std::string> args = given;
  const bool soft = takeFlag(args, "--soft");
  if (args.size() != 3) return 2;
  xbase::Workspace ws;
  xbase::WorkArea* a = openTable(ws, args[0]);
  if (!a) return 1;
  const auto info = findTag(*a, args[1]);
  if (!info) {
    out.flush();
    std::cerr << "xbtool: no tag " << args[1] << '\n';
    return 1;
  }
  a->setOrder(info->name);
  xbase::Value v = xbase::Value::character(args[2]);
  if (info->keyType == 'N') v = xbase::Value::number(xbase::numberFromText(args[2]));
  if (info->keyType == 'D') v = xbase::Value::date(xbase::dateFromText(args[2]));
  const xbase::SeekResult r = a->seek(v, soft);
  out << (r == xbase::SeekResult::Found ? "found" : "not found") << '\t' << a->recNo() << '\n';
  return 0;
}

const CommandRegistration kSeek({"seek", "T.dbf TAG VALUE [--soft]", seek});

}  // namespace

}  // namespace xbtool
