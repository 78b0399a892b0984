// AdvancedFilterDialog: the advanced filter ("Filtro avanzado"), and runAdvancedFilterDialog that
// runs it.
//
// A modal dialog laid out by its layouts: Elo from and to, an age category with its reference
// year, a federation and a value of the category field (each offered from the values present
// in the table), and a text the name contains. While the user changes them it shows how many
// players the whole filter (the filter dialog's part in force and these clauses) would leave
// visible. "Aceptar" puts that filter in force (data/AdvancedFilter.h); "Cancelar" or Escape
// leaves everything as it was. A clause the table cannot test (a missing field, a birth date
// that is not a date field) is offered disabled. The dialog lives inside runAdvancedFilterDialog;
// the workspace, the module state, the filter in force and the grid belong to the caller.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/core/ModuleState.h"
#include "data/AdvancedFilter.h"
#include "data/GridPort.h"
#include "xbase/area/Workspace.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace ui {

class AdvancedFilterDialog : public QDialog {
 public:
  // Starts from the advanced choices of the filter in force.
  // REQUIRES: the player table "listaelo" is open in workspace; workspace and filter outlive
  // the dialog.
  AdvancedFilterDialog(xbase::Workspace& workspace, const data::ListFilter& inForce,
                       QWidget* parent);

  // What the controls hold now.
  data::AdvancedChoices choices() const;

 private:
  void updateCount();

  xbase::Workspace& workspace_;
  const data::ListFilter& inForce_;
  QLineEdit* eloMin_;
  QLineEdit* eloMax_;
  QComboBox* category_;
  QSpinBox* year_;
  QComboBox* federation_;
  QComboBox* cat_;
  QLineEdit* name_;
  QLabel* countLabel_;
  std::vector<std::string> federations_;  // as stored, after the "all" item
  std::vector<std::string> cats_;
  std::uint32_t count_ = 0;
};

// Runs the dialog over parent; on "Aceptar" stores its choices in filter.advanced, puts the
// whole filter in force, goes to the first visible player and hands it to the grid.
// REQUIRES: the player table is open.
void runAdvancedFilterDialog(QWidget* parent, xbase::Workspace& workspace, app::ModuleState& state,
                             data::ListFilter& filter, data::GridPort& grid);

}  // namespace ui
