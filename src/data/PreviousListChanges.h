// PreviousListChanges: what changed since the list before the one in force, for the changes page
// of the menu and of "rankdesk compare".
//
// The previous list is another list's tables, opened read-only by the ListHistory; damage found
// in them is a reason to show, not a failure that ends the program or the command. Nothing is
// kept.
#pragma once

#include <cstddef>
#include <vector>

#include "app/core/Outcome.h"
#include "data/AdvancedFilter.h"
#include "data/ListChanges.h"
#include "data/ListHistory.h"
#include "xbase/area/Workspace.h"

namespace data {

// compareLists of list previous of history against the player table of workspace, the filter
// composed for the current year on both. Fails on damage found on the way, with the reason
// "<section of the previous list>: <what failed>: <file>".
// REQUIRES: previous < history.lists().size(); the player table "listaelo" is open in
// workspace with the filter in force.
app::Outcome<std::vector<PlayerChange>> changesSincePrevious(const ListHistory& history,
                                                             std::size_t previous,
                                                             xbase::Workspace& workspace,
                                                             const ListFilter& filter);

}  // namespace data
