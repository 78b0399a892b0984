// xbtool recall T.dbf RECNO: takes a record's deletion mark away, as one change of the table and
// its index and memo files (every tag of its own index file kept in step): whole or not at all.
#include "Command.h"
#include "Edit.h"

namespace xbtool {

namespace {

int recallCommand(Args& args, std::ostream& out) {
  return runEditCommand(Edit::Kind::Recall, args, out);
}

const CommandRegistration kRecall({"recall", "T.dbf RECNO", recallCommand});

}  // namespace

}  // namespace xbtool
