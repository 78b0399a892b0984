// xbtool append T.dbf FIELD=VALUE ...: appends a record with the values and prints its number, as
// one change of the table and its index and memo files (every tag of its own index file kept in
// step): whole or not at all.
#include "Command.h"
#include "Edit.h"

namespace xbtool {

namespace {

int appendCommand(Args& args, std::ostream& out) {
  return runEditCommand(Edit::Kind::Append, args, out);
}

const CommandRegistration kAppend({"append", "T.dbf FIELD=VALUE ...", appendCommand});

}  // namespace

}  // namespace xbtool
