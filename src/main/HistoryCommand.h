// HistoryCommand: "rankdesk history" and "rankdesk compare", a player's Elo across the rating
// lists and the changes since the previous list, without any window.
//
// Both read rankdesk.ini of the current folder for the lists it names (data/ListHistory.h),
// opening every list for reading only; "compare" opens the list in force as the listing
// does, puts the listing's filter options in force on it and compares it with the list
// before it. Lists that cannot be opened are told on err as notes and left out. The file goes
// to Historial.csv / Cambios.csv (Historial.htm / Cambios.htm for --format html) in the
// current folder (or the -C folder) or to --output, and its absolute path is printed on out.
// Exit codes and messages keep the manners of main/CommandLine.h. Texts given (the licence, a club
// key) and messages are in the terminal's character set; --raw takes and prints the tables' bytes.
#pragma once

#include <iosfwd>

#include "app/codepage/TerminalText.h"

namespace report {

// Runs "history" or "compare" (argv[1]); returns the process's exit code (main/CommandLine.h).
// REQUIRES: argv holds argc entries; argv[1] is "history" or "compare".
int runHistoryCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                      const app::TerminalText& terminal = app::TerminalText::fromLocale());

}  // namespace report
