// FilterDialog: the dialog "rd_elejugs" that narrows the player list, and runFilterDialog.
//
// runFilterDialog builds the dialog anew with nothing chosen, runs it modally over the main window
// until its Ok button (the only way out) releases it, keeps the choices in the module state
// and then puts the filter they stand for in force (data/FilterCondition.h). The dialog lives
// only inside that call; the workspace, module state and grid belong to the caller.
#pragma once

#include <QDialog>

#include "app/core/ModuleState.h"
#include "data/GridPort.h"
#include "xbase/area/Workspace.h"

class QComboBox;
class QCheckBox;

namespace ui {

// The dialog itself: lists of provinces, clubs and years, two check boxes and Ok. Ok copies
// the controls' values into the state and releases the dialog; nothing else closes it.
class FilterDialog : public QDialog {
 public:
  // REQUIRES: state outlives the dialog.
  FilterDialog(app::ModuleState& state, QWidget* parent);

  // Escape would cancel a QDialog; this one cannot be cancelled.
  void reject() override {}

 private:
  void confirm();

  app::ModuleState& state_;
  QComboBox* provinceBox_;
  QComboBox* clubBox_;
  QComboBox* yearBox_;
  QCheckBox* withGamesBox_;
  QCheckBox* womenBox_;
};

// REQUIRES: the player table "listaelo" is open in workspace.
void runFilterDialog(QWidget* parent, xbase::Workspace& workspace, app::ModuleState& state,
                     data::GridPort& grid);

}  // namespace ui
