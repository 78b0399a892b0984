// FrmLista: the main list window "frmLista" with its menu, grid, search row, link and status
// bar, and the commands of its own (openTournamentsPage, the About box, Exit).
//
// A modal QDialog: start-up builds it once the tables are open, sets the grid's value, and
// runs it with exec(); its Exit item ends that loop with done(0), the only way it closes (the
// user's close box is refused). It wires the grid's header clicks, the search row and the
// menu to the list handlers, the filter dialogs, the listings and the export, and keeps the
// filter in force (the filter dialog's part and the advanced clauses). It holds references to
// the workspace, the module state, the dialogs and the shell, which must outlive it; it owns
// its widgets and the handlers object.
#pragma once

#include <QDialog>
#include <memory>

#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "data/AdvancedFilter.h"
#include "xbase/area/Workspace.h"

class QLineEdit;

namespace data {
class ListHandlers;
}

namespace ui {

class Browse;

class FrmLista : public QDialog {
 public:
  // Outer size of the window at its opening; it is centred on the screen.
  static constexpr int kWidth = 680;
  static constexpr int kHeight = 310;

  // Captions marked for translation are looked up now, in the catalogue in force.
  // REQUIRES: the player table "listaelo" is open in workspace.
  FrmLista(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
           app::Shell& shell, QWidget* owner);
  ~FrmLista() override;

  Browse* grid() const { return grid_; }

  // The tournaments page of the data folder through the shell, or a message when missing.
  void openTournamentsPage();
  void about();
  // "Exportar la lista visible a CSV...": a save dialog (ListaElo.csv in the current folder),
  // then the visible players in the active order; a failure is told with its reason.
  void exportCsv();

  // The filter in force: the filter dialog's part and the advanced clauses.
  const data::ListFilter& filter() const { return filter_; }

  // Escape must not close the window.
  void reject() override {}

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildMenu();
  void buildSearchRow(QWidget* client);
  // What the search boxes type is the player table's text, in its code page.
  const xbase::TableCodePage* playersCodePage() const;
  void headerClicked(int column);
  // The sort indicator on the header of the active order's column; none when no column's.
  void showOrder();

  xbase::Workspace& workspace_;
  app::ModuleState& state_;
  app::Dialogs& dialogs_;
  app::Shell& shell_;
  Browse* grid_ = nullptr;
  QLineEdit* nameSearchBox_ = nullptr;
  QLineEdit* textSearchBox_ = nullptr;
  std::unique_ptr<data::ListHandlers> handlers_;
  data::ListFilter filter_;
};

}  // namespace ui
