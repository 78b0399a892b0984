// Browse: the main window's grid Browse_1, browsing the player table live.
//
// A QTableView over one page of rows (data::RowWindow through PlayerGridModel) with its own
// meaning for the vertical scroll bar: one step per record, a page per page, a proportional
// jump for the thumb, over the whole active order rather than the page. Keys Up/Down/PgUp/
// PgDn/Home/End move through the order; a double click or Enter edits cells in place (the
// grid's record is written at once, the table's current record never moves); Ctrl+C copies the
// selected row for a spreadsheet. Implements the grid operations the list handlers use
// (data::GridPort).
//
// Owned by its parent widget. Holds references to the workspace and the dialogs, which must
// outlive it; the player table "listaelo" must be open whenever it reads.
#pragma once

#include <QTableView>
#include <memory>

#include "app/core/Ports.h"
#include "data/EditHistory.h"
#include "data/GridPort.h"
#include "data/RowWindow.h"
#include "ui/GridColumns.h"
#include "xbase/area/Workspace.h"

namespace ui {

class PlayerGridModel;

class Browse : public QTableView, public data::GridPort {
 public:
  static constexpr int kColumns = static_cast<int>(kGridColumns.size());
  // Whether a column (model index, its place in kGridColumns) can be edited.
  static bool editable(int column);

  Browse(xbase::Workspace& workspace, app::Dialogs& dialogs, QWidget* parent);
  ~Browse() override;

  std::uint32_t value() const override;
  void setValue(std::uint32_t recNo) override;
  void refresh() override;

  const data::RowWindow& rowWindow() const { return *rows_; }

  enum class EditOutcome { NotEditable, Cancelled, Stored };
  // Edits one cell of a page row: opens its editor, stores an accepted value, refreshes.
  // REQUIRES: 0 <= column < kColumns.
  EditOutcome editCell(int row, int column);
  // Edits the selected row's editable cells from the left until one is cancelled.
  void editRow();
  // Ctrl+C: the column titles and the selected player's row, tab-separated, to the
  // clipboard (report/CsvListing.h); nothing without a selected row. The table's current
  // record does not move.
  void copySelectedRow();

  // Whether an edit of this run can be taken back.
  bool canUndo() const { return !history_.empty(); }
  // Takes back the most recent edit not yet taken back: writes the field's previous value to
  // its record (the table and its index files as one change) and selects that player again.
  // Does nothing when there is none.
  void undoLastEdit();
  // Told after every change of what can be taken back.
  void setHistoryListener(std::function<void()> listener) {
    historyListener_ = std::move(listener);
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void updateGeometries() override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void verticalScrollbarAction(int action) override;

 private:
  int pageRows() const;
  // Runs a change of the page and shows its outcome.
  void change(const std::function<void()>& f);
  void showSelection();
  void showScrollBar();
  bool storeValue(int row, int column, const xbase::Value& value);

  xbase::Workspace& workspace_;
  app::Dialogs& dialogs_;
  std::unique_ptr<data::RowWindow> rows_;
  PlayerGridModel* model_;
  int rowHeight_;
  data::EditHistory history_;
  std::function<void()> historyListener_;
  bool showing_ = false;
};

}  // namespace ui
