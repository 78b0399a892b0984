// ListFilterOptions: the command-line options that narrow the player list, shared by the
// headless commands ("rankdesk listing", and any other command that works on the filtered
// list).
//
// The filter dialog's choices (--province, --club, --since, --with-games, --women) and the
// advanced filter's (--elo-min, --elo-max, --category, --year, --fed, --cat, --name-contains)
// are read one argument at a time by takeListFilterOption(), then put in force on the open
// player table by applyListFilterOptions(), exactly as the viewer's dialogs would. Plain values
// and free functions; nothing is kept.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/codepage/TerminalText.h"
#include "app/core/ModuleState.h"
#include "data/AdvancedFilter.h"
#include "xbase/area/Workspace.h"

namespace cli {

struct ListFilterOptions {
  char province = 0;
  std::optional<std::string> club;  // Windows-1252; trailing blanks do not count
  std::string since;                // four digits; empty: any
  bool withGames = false;
  bool women = false;
  data::AdvancedChoices advanced;
};

// The options' lines for a command's help text, each ending in a line break.
extern const char* const kListFilterUsage;

enum class OptionTaken {
  No,   // not one of these options
  Yes,  // read, with its value when it takes one
  Bad,  // one of these options with a missing or wrong value: the problem says which
};

// Reads argv[i] when it is one of these options, its value from argv[i + 1] (i then moves
// onto the value). Texts compared with the tables' (club key, federation, category, name)
// are converted from the terminal's set to Windows-1252; one it cannot hold is a problem.
// REQUIRES: 0 <= i < argc; argv holds argc entries.
OptionTaken takeListFilterOption(int argc, char** argv, int& i, const app::TerminalText& terminal,
                                 ListFilterOptions& options, std::string& problem);

// Reads a headless command's options, argv[2..]: an option given twice is a problem; the filter
// options, --raw and each -C DIR (into folders, in order; main/CommandLine.h) are taken here;
// every other one goes to other(arg, i), which reads its value from argv[i + 1] when it takes one
// (moving i onto it) and returns its problem, empty when it took the option. Returns the first
// problem (in the terminal's set), empty when there is none.
using OtherOption = std::function<std::string(const std::string& arg, int& i)>;
std::string parseCommandOptions(int argc, char** argv, const app::TerminalText& terminal,
                                ListFilterOptions& options, std::vector<std::string>& folders,
                                const OtherOption& other);

// A whole number or decimal, optionally signed, and nothing else.
std::optional<double> parseNumberOption(const std::string& text);

// Puts the filter the options stand for in force on the player table and goes to its first
// visible player; the active order is kept. Returns the problem (a club key that no club
// has, a field the table lacks for an option), empty when the filter is in force; on a
// problem the filter is left as it was.
// REQUIRES: the tables are open (data::openTables).
std::string applyListFilterOptions(xbase::Workspace& workspace, app::ModuleState& state,
                                   const ListFilterOptions& options);

// The whole filter the options stand for, into filter; the problem as above, empty when there
// is none. REQUIRES: as for applyListFilterOptions.
std::string listFilterOf(const xbase::Workspace& workspace, const app::ModuleState& state,
                         const ListFilterOptions& options, data::ListFilter& filter);

}  // namespace cli
