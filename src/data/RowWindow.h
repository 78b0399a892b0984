// RowWindow: the grid's page of rows over one work area, without any GUI.
//
// The page is a run of consecutive visible records of the area in its active order, as many as
// rowsPerPage, each remembered with its record number and its cells' texts; one row may be
// selected. Every operation reads the records it needs and puts the table back on the record
// it stood on (goTo, so a relation re-follows it): the grid never moves the table's current
// record. The page is a snapshot: it changes only through the operations below.
//
// Columns are field names of the area, or "alias->field" of another open area (read on the
// record a relation left it on). Cell texts follow the grid's rules: numbers as their number
// text without leading blanks, dates "dd-mm-yyyy", logicals ".T."/".F.", character fields
// without trailing blanks, memo fields "<Memo>".
//
// The RowWindow holds a reference to the workspace, which must outlive it; the area is looked
// up by alias at each operation, so it must be open whenever an operation runs. Engine
// failures propagate as xbase::FailureError after the table's position has been put back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xbase/area/Workspace.h"
#include "xbase/base/Value.h"

namespace data {

struct GridRow {
  std::uint32_t recNo = 0;
  std::vector<std::string> cells;  // the table's texts (RowWindow::codePage()), one per column
};

class RowWindow {
 public:
  // REQUIRES: rowsPerPage >= 1.
  RowWindow(xbase::Workspace& workspace, std::string alias, std::vector<std::string> columns,
            int rowsPerPage);

  // Whether the area is open, so that operations may run.
  bool ready() const { return workspace_.area(alias_) != nullptr; }

  int rowsPerPage() const { return rowsPerPage_; }
  // Re-reads the page for the new height, keeping the selected record (on the same row when it
  // still fits). REQUIRES: rows >= 1.
  void setRowsPerPage(int rows);

  int columnCount() const { return static_cast<int>(columns_.size()); }
  const std::vector<GridRow>& rows() const { return rows_; }
  int selectedRow() const { return selected_; }  // -1 when none

  // The grid's "Value": the selected row's record number, 0 when none is selected.
  std::uint32_t value() const;
  // n = 0 or n > recCount() + 1: ignored. n = recCount() + 1: no rows. Otherwise n's row is
  // selected on row index rowsPerPage / 2, or higher when fewer records precede it.
  void setValue(std::uint32_t n);
  // Re-reads the page. A selected record keeps its row and its selection; with none selected
  // the page starts at the table's current record (at the first of the order when the table
  // stands past its end), selected on the first row. Nothing visible: no rows.
  void refresh();

  // A click on a row. REQUIRES: -1 <= row < rows().size().
  void select(int row);

  // Keyboard and scroll-bar moves. Up/Down shift the page by one record at its edges; PageUp/
  // PageDown move the selection by a page; Home/End go to the first/last record of the order
  // (also from an empty grid). Moves on an empty grid other than Home/End do nothing.
  void up();
  void down();
  void pageUp();
  void pageDown();
  void home();
  void end();

  // The scroll bar: 0..scrollMaximum(), one step per key while the order holds fewer than 100
  // keys, a percentage from then on.
  int scrollMaximum() const;
  int scrollPosition() const;   // of the selected row (the first row when none)
  void scrollTo(int position);  // the thumb's proportional jump

  // The area's field shown in a column; -1 for a column of another area.
  // REQUIRES: 0 <= column < columnCount().
  int fieldIndex(int column) const;
  // The column's field of the row's record as the table holds it now, read without moving the
  // table. REQUIRES: 0 <= row < rows().size(), fieldIndex(column) >= 0.
  xbase::Value fieldValue(int row, int column) const;
  // The column's field. REQUIRES: fieldIndex(column) >= 0.
  const xbase::FieldInfo& fieldInfo(int column) const;
  // The code page of the table a column shows (null for Windows-1252): its cells are that
  // table's texts, whose bytes stand for its characters (xbase::TableCodePage). Null for a
  // column of a table that is not open. REQUIRES: 0 <= column < columnCount().
  const xbase::TableCodePage* codePage(int column) const;
  // Stores value in the column's field of the row's record, keeping the table's position.
  // Raises what WorkArea::writeField raises (nothing stored). The page is not re-read.
  // REQUIRES: 0 <= row < rows().size(), fieldIndex(column) >= 0.
  void store(int row, int column, const xbase::Value& value);
  // Stores value in field `field` of record recNo, keeping the table's position; as store().
  // REQUIRES: 0 <= field < the area's field count.
  void storeAt(std::uint32_t recNo, int field, const xbase::Value& value);

 private:
  struct Column {
    std::string alias;  // empty: the grid's own area
    std::string field;
  };

  xbase::WorkArea& area() const;
  GridRow readRow(xbase::WorkArea& a) const;
  std::uint32_t visibleAt(xbase::WorkArea& a, std::uint32_t n) const;
  void buildPage(xbase::WorkArea& a, std::uint32_t anchor, int row, bool fillToEnd);
  // Re-reads the page with record n (or the visible record visibleAt() finds for it) on row
  // index `row`; no rows when nothing is visible.
  void rebuildAround(std::uint32_t n, int row);
  // Moves the selection a page forward (direction 1) or back (-1).
  void movePage(int direction);
  void clearPage();

  xbase::Workspace& workspace_;
  std::string alias_;
  std::vector<Column> columns_;
  int rowsPerPage_;
  std::vector<GridRow> rows_;
  int selected_ = -1;
};

// The grid's text of a field value; fieldType is the field's dBase letter.
std::string cellText(const xbase::Value& value, char fieldType);

}  // namespace data
