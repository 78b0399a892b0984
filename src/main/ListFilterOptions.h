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
  // --fed, --cat and --name-contains as typed: texts of the player table, taken in its code
  // page once it is open (listFilterOf()); advanced holds them in Windows-1252 until then.
  struct TableText {
    std::string option;
    std::string typed;  // in the terminal's set
  };
  std::vector<TableText> playerTexts;
  std::optional<app::TerminalText> terminal;  // the set they were typed in
};

// The options' lines for a command's help text, each ending in a line break.
extern const char* const kListFilterUsage;

// Reads argv[i] when it is one of these options, its value from argv[i + 1] (i then moves
// onto the value): whether it is one. Texts compared with the tables' (club key, federation,
// category, name) are converted from the terminal's set to Windows-1252, the player table's
// again to its own code page once it is open. Fails, saying which, on one of these options with
// a missing or wrong value, or a text that no code page a table may be in can hold.
// REQUIRES: 0 <= i < argc; argv holds argc entries.
app::Outcome<bool> takeListFilterOption(int argc, char** argv, int& i,
                                        const app::TerminalText& terminal,
                                        ListFilterOptions& options);

// Reads a headless command's options, argv[2..]: an option given twice is a problem; the filter
// options, --raw and each -C DIR (into folders, in order; main/CommandLine.h) are taken here;
// every other one goes to other(arg, i), which reads its value from argv[i + 1] when it takes one
// (moving i onto it) and fails with its problem when it cannot take the option. Fails with the
// first problem (in the terminal's set).
using OtherOption = std::function<app::Outcome<>(const std::string& arg, int& i)>;
app::Outcome<> parseCommandOptions(int argc, char** argv, const app::TerminalText& terminal,
                                   ListFilterOptions& options, std::vector<std::string>& folders,
                                   const OtherOption& other);

// A whole number or decimal, optionally signed, and nothing else.
std::optional<double> parseNumberOption(const std::string& text);

// Puts the filter the options stand for in force on the player table and goes to its first
// visible player; the active order is kept. Fails with the problem (a club key that no club
// has, a field the table lacks for an option, a text the table's code page cannot hold), the
// filter then left as it was.
// REQUIRES: the tables are open (data::openTables).
app::Outcome<> applyListFilterOptions(xbase::Workspace& workspace, app::ModuleState& state,
                                      const ListFilterOptions& options);

// The whole filter the options stand for; fails with the problem as above.
// REQUIRES: as for applyListFilterOptions.
app::Outcome<data::ListFilter> listFilterOf(const xbase::Workspace& workspace,
                                            const app::ModuleState& state,
                                            const ListFilterOptions& options);

}  // namespace cli
