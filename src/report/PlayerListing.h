// PlayerListing: the HTML listings of the visible players ("EloZKF.htm").
//
// writeFullListing writes every visible player of the player table "listaelo" in its active order
// and filter; writeFirstNListing asks for n and writes the first n, numbering the rows. Both leave
// the grid alone and the table where the walk stopped, then open the page with the shell. A page
// that could not be created or written completely is not opened; the user is told which file
// and why instead. Texts from the tables are HTML-escaped; the list title is written as it
// stands. Nothing is kept between calls; the document lives inside one call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/core/ModuleState.h"
#include "app/core/Outcome.h"
#include "app/core/Ports.h"
#include "xbase/area/Workspace.h"

namespace report {

// The listing's file, in the current folder.
inline constexpr const char* kListingFile = "EloZKF.htm";

// Writes the listing of the visible players into path: with no limit every player (the full
// listing), with a limit the first players while the row counter is below it, each row
// numbered. Ranked, a first column "Pos." holds each row's place (1, 2, 3, ...). The page is
// written beside path and renamed onto it when complete (FileReplacement): on failure the
// reason has its system code, and a file already at path is left as it was.
// REQUIRES: the tables "listaelo" and "clubs" are open with the relation in force.
app::Outcome<> writePlayerListing(xbase::Workspace& workspace, app::ModuleState& state,
                                  const std::string& path, std::optional<double> limit,
                                  bool ranked = false);

// The menu commands: write the listing (every visible player; or, after asking for n, the
// first n numbered) into kListingFile and open it with the shell.
// REQUIRES: as for writePlayerListing.
void writeFullListing(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                      app::Shell& shell);
void writeFirstNListing(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                        app::Shell& shell);

// One row for the player table's current record into the document state.htmlDocument: as in
// the full listing, or numbered as in the first-n listing.
// REQUIRES: a document is open in state.htmlDocument; the player table is open.
void writeFullListingRow(xbase::Workspace& workspace, app::ModuleState& state);
void writeNumberedListingRow(xbase::Workspace& workspace, app::ModuleState& state, int row);

}  // namespace report
