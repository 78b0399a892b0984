// Edit: one scriptable change of a table (a record's fields set, a record appended with its
// values, a record deleted or recalled), as the edit commands of xbtool read it and make it.
//
// Values are given as the grid shows them: dates dd-mm-yyyy, numbers as text, logicals .T. or
// .F., texts in the terminal's set (converted to the tables' code page). parseEdit() checks
// everything it can before anything is written: an unknown field, a value of the wrong form or
// too wide for its field, a text the code page cannot hold, a record number out of range are
// an EditError and change nothing. applyEdit() makes the edit one change of the table and its
// index and memo files (WorkArea::changeAtomically): whole or not at all.
#pragma once

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Args.h"
#include "app/codepage/TerminalText.h"
#include "xbase/area/Workspace.h"

namespace xbtool {

class EditError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Edit {
  enum class Kind { Set, Append, Delete, Recall };
  struct Assignment {
    int field;
    xbase::Value value;
  };
  Kind kind = Kind::Set;
  std::uint32_t recNo = 0;  // Set, Delete, Recall
  std::vector<Assignment> values;
};

// The edit of that kind; recNo: the record number as given (ignored for Append); assignments:
// "FIELD=VALUE" texts in the terminal's set. Throws EditError.
Edit parseEdit(Edit::Kind kind, const std::string& recNo,
               const std::vector<std::string>& assignments, const xbase::WorkArea& area,
               const app::TerminalText& terminal);

// One line of an apply file: the command word and its arguments separated by tabs
// ("set\tRECNO\tFIELD=VALUE...", "append\tFIELD=VALUE...", "delete\tRECNO", "recall\tRECNO").
// Throws EditError.
Edit parseEditLine(const std::string& line, const xbase::WorkArea& area,
                   const app::TerminalText& terminal);

// Makes the edit; failures are raised (Failure.h) and nothing of the edit is stored then.
// Returns the record edited (the new one for Append).
std::uint32_t applyEdit(xbase::WorkArea& area, const Edit& edit);

// The edit commands: T.dbf, then RECNO unless kind is Append, then FIELD=VALUE texts. A bad
// edit is a CommandFailure. Append prints the new record's number.
int runEditCommand(Edit::Kind kind, Args& args, std::ostream& out);

}  // namespace xbtool
