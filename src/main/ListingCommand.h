// ListingCommand: "rankdesk listing ...", the player listing without any window.
//
// Reads rankdesk.ini of the current folder (or of -C DIR) as the viewer does, opens the tables of
// its data folder (building missing indexes), applies the order and filter given as options and
// writes the same bytes the menu listings write, to EloZKF.htm in the current folder or to
// --output. Opens no window and no browser. Runs to completion inside the call; the tables are
// closed before it returns. Texts typed on the command line (a club key) and the messages printed
// are in the terminal's character set; --raw takes and prints the tables' bytes unchanged.
#pragma once

#include <iosfwd>

#include "app/codepage/TerminalText.h"

namespace report {

// Runs "listing" (argv[1]); returns the process's exit code: 0 done, 1 a failure, 2 bad
// arguments (the reason and the usage on err), as main/CommandLine.h has it. The written file's
// path goes to out. terminal: the character set of out and err and of the arguments.
// REQUIRES: argv holds argc entries.
int runListingCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                      const app::TerminalText& terminal = app::TerminalText::fromLocale());

}  // namespace report
