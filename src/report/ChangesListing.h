// ChangesListing: "Cambios respecto a la lista anterior...", the page of what changed between
// the list before the one in force and the one in force (writeChangesListing).
//
// It opens the lists of the settings file read-only (data/ListHistory.h), compares the
// previous list with the visible players of the list in force under the filter in force
// (data/ListChanges.h), writes Cambios.htm in the current folder (report/HistoryPages.h) and
// opens it with the shell. A list that could not be opened, or a list in force with none
// before it, is told in a message; a page that could not be written is not opened, the user
// is told which file and why. Nothing is kept between calls.
#pragma once

#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "data/AdvancedFilter.h"
#include "xbase/area/Workspace.h"

namespace report {

// REQUIRES: the tables are open as openTables leaves them; filter is the one in force.
void writeChangesListing(xbase::Workspace& workspace, const app::ModuleState& state,
                         const data::ListFilter& filter, app::Dialogs& dialogs, app::Shell& shell);

}  // namespace report
