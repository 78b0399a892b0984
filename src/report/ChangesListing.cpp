/*
 * Compares the list in force with the one before it and shows the result as a page. The history
 * read from the settings supplies both the lists and the notes on those that failed to open. Each
 * failure ends the run with its own message, so the shell opens only a page written by this call.
 */
#include "report/ChangesListing.h"

#include <filesystem>

#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "data/ListHistory.h"
#include "data/PreviousListChanges.h"
#include "report/HistoryPages.h"

namespace report {

namespace {

// Each note starts on a new line, so the result can follow a heading directly; no notes give an
// empty text.
std::string notesText(const data::ListHistory& history) {
  std::string text;
  for (const std::string& note : history.notes()) text += "\r\n" + note;
  return text;
}

}  // namespace

void writeChangesListing(xbase::Workspace& workspace, const app::ModuleState& state,
                         const data::ListFilter& filter, app::Dialogs& dialogs, app::Shell& shell) {
  app::Routine guard("RD_CAMBIOS", __LINE__);
  const data::ListHistory history = data::ListHistory::openFromSettings();
  const std::optional<std::size_t> previous = history.previous();
  if (!previous) {
    // The notes go into this message because the return skips the later one that tells them.
    dialogs.information(
        app::translate("No hay una lista anterior a la lista en vigor") + notesText(history), "");
    return;
  }
  // Damage found in the previous list is told, and ends nothing.
  const app::Outcome<std::vector<data::PlayerChange>> changes =
      data::changesSincePrevious(history, *previous, workspace, filter);
  if (!changes) {
    dialogs.stop(changes.reason(), "");
    return;
  }
  const std::string lists =
      listLabel(history, *previous) + " -> " + listLabel(history, *history.inForce());
  // The page is written under its bare name, so this full path names the same file only while the
  // current folder stays unchanged.
  const std::string path = (std::filesystem::current_path() / kChangesPageFile).string();
  if (const app::Outcome<> written =
          writeChangesPage(*changes, state.listTitle, lists, kChangesPageFile);
      !written) {
    // Opening the page now would show what an earlier one left there.
    dialogs.stop("No se pudo escribir el fichero " + path + ": " + written.reason(), "");
    return;
  }
  if (!history.notes().empty()) {
    dialogs.information(app::translate("Listas que no se pudieron abrir:") + notesText(history),
                        "");
  }
  shell.openDocument(path);
}

}  // namespace report
