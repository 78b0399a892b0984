// xbtool delete T.dbf RECNO: marks a record as deleted, as one change of the table and its index
// and memo files (every tag of its own index file kept in step): whole or not at all.
#include "Command.h"
#include "Edit.h"

namespace xbtool {

namespace {

int deleteCommand(Args& args, std::ostream& out) {
  return runEditCommand(Edit::Kind::Delete, args, out);
}

const CommandRegistration kDelete({"delete", "T.dbf RECNO", deleteCommand});

}  // namespace

}  // namespace xbtool
