/*
 * Runs compareLists on the previous list's player table and the one in workspace, and turns an
 * engine failure into a failed Outcome carrying its reason.
 */
#include "data/PreviousListChanges.h"

#include "data/Tables.h"
#include "xbase/base/Failure.h"

namespace data {

app::Outcome<std::vector<PlayerChange>> changesSincePrevious(const ListHistory& history,
                                                             std::size_t previous,
                                                             xbase::Workspace& workspace,
                                                             const ListFilter& filter) {
  try {
    // A failure throws at once, without the handler's message: it is told as the reason.
    xbase::ThrowingFailures throwing;
    // The arguments are evaluated inside the try as well, so a table that require() cannot find is
    // reported the same way.
    return compareLists(history.players(previous),
                        composeListFilter(workspace, filter, currentYear()),
                        workspace.require(kPlayerTable));
  } catch (const xbase::FailureError& e) {
    return app::failed(history.lists()[previous].section + ": " + e.failure().description + ": " +
                       e.failure().fileName);
  }
}

}  // namespace data
