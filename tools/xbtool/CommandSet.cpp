// xbtool set T.dbf RECNO FIELD=VALUE ...: stores the values in one record, as one change of the
// table and its index and memo files (every tag of its own index file kept in step): whole or not
// at all.
#include "Command.h"
#include "Edit.h"

namespace xbtool {

namespace {

int setCommand(Args& args, std::ostream& out) { return runEditCommand(Edit::Kind::Set, args, out); }

const CommandRegistration kSet({"set", "T.dbf RECNO FIELD=VALUE ...", setCommand});

}  // namespace

}  // namespace xbtool
