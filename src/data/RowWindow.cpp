/*
 * Holds one page of a table's visible rows as text copied with their record numbers, and moves
 * that page and its selected row through the active order. Moves find an anchor record, and
 * buildPage() reads the rows around it and selects it; single steps inside the page change only
 * the index. The helpers visibleAt() and buildPage() leave the work area elsewhere, so callers run
 * them inside keepingPosition().
 */
#include "data/RowWindow.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/KeepingPosition.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"
#include "xbase/text/Text.h"

namespace data {
// The memo test comes first, so a null memo shows "<Memo>" too; any other null gives an empty
// cell.
std::string cellText(const xbase::Value& value, char fieldType) {
  if (fieldType == 'M') return "<Memo>";
  if (value.isNull()) return {};
  switch (value.type()) {
    case xbase::ValueType::Number:
      return xbase::lTrim(xbase::numberText(value));
    case xbase::ValueType::Date:
      return xbase::dateText(value.date());
    case xbase::ValueType::Logical:
      return value.logical() ? ".T." : ".F.";
    case xbase::ValueType::Character:
      break;
  }
  return xbase::rTrim(value.text());
}

RowWindow::RowWindow(xbase::Workspace& workspace, std::string alias,
                     std::vector<std::string> columns, int rowsPerPage)
    : workspace_(workspace), alias_(std::move(alias)), rowsPerPage_(std::max(1, rowsPerPage)) {
  // "clubs->club" becomes alias "clubs" and field "club"; a name without an arrow gets an empty
  // alias, which stands for the window's own table.
  for (std::string& c : columns) {
    const auto arrow = c.find("->");
    if (arrow == std::string::npos) {
      columns_.push_back({{}, std::move(c)});
    } else {
      columns_.push_back({c.substr(0, arrow), c.substr(arrow + 2)});
    }
  }
}

xbase::WorkArea& RowWindow::area() const { return workspace_.require(alias_); }

void RowWindow::clearPage() {
  rows_.clear();
  selected_ = -1;
}

// 0 means no selection, which is free for that because record numbers start at 1.
std::uint32_t RowWindow::value() const {
  return selected_ >= 0 ? rows_[static_cast<std::size_t>(selected_)].recNo : 0;
}

GridRow RowWindow::readRow(xbase::WorkArea& a) const {
  GridRow row;
  row.recNo = a.recNo();
  row.cells.reserve(columns_.size());
  for (const Column& c : columns_) {
    // Another table's column is read from the record that table stands on now, so the main area
    // must be positioned before the call.
    xbase::WorkArea& source = c.alias.empty() ? a : workspace_.require(c.alias);
    const int index = source.fieldIndex(c.field);
    if (index < 0) {
      row.cells.push_back(cellText(source.field(std::string_view(c.field)), 'C'));  // raises
      continue;
    }
    row.cells.push_back(
        cellText(source.field(index), source.fields()[static_cast<std::size_t>(index)].type));
  }
  return row;
}

// The visible record n itself, or, when n is not visible, the next visible record after n's
// place in the order (the last visible one when none follows); 0 when nothing is visible.
std::uint32_t RowWindow::visibleAt(xbase::WorkArea& a, std::uint32_t n) const {
  // goTo() reaches even a hidden record while skip() stops only at visible ones, so a step forward
  // and back returns to n only when n is visible. With 3, 7 and 9 visible, n = 5 steps to 7 and
  // back to 3, giving 7; n = 10 runs off the end and steps back to 9.
  a.goTo(n);
  if (a.eof()) return 0;
  a.skip(1);
  const bool atEnd = a.eof();
  const std::uint32_t next = a.recNo();
  a.skip(-1);
  const std::uint32_t back = a.eof() ? 0 : a.recNo();
  if (back == n) return n;
  return atEnd ? back : next;
}

// Fills the page with anchor on row index `row` (higher when fewer records precede it). With
// fillToEnd a page that runs out of records at the bottom takes earlier records instead, so
// a page at the end of the order is full.
void RowWindow::buildPage(xbase::WorkArea& a, std::uint32_t anchor, int row, bool fillToEnd) {
  const auto want = static_cast<std::size_t>(rowsPerPage_);
  row = std::clamp(row, 0, rowsPerPage_ - 1);
  std::vector<GridRow> before;
  a.goTo(anchor);
  for (int i = 0; i < row; ++i) {
    a.skip(-1);
    // At the first visible record skip(-1) sets bof() without reaching another record; going on
    // would enter that row twice.
    if (a.bof() || a.eof()) break;
    before.push_back(readRow(a));
  }
  std::vector<GridRow> after;
  a.goTo(anchor);
  // The anchor is read without an end test, so callers must pass an existing visible record.
  after.push_back(readRow(a));
  while (after.size() + before.size() < want) {
    a.skip(1);
    if (a.eof()) break;
    after.push_back(readRow(a));
  }
  if (fillToEnd && before.size() + after.size() < want) {
    // Continues upwards from the topmost row already read; before runs from the nearest row to the
    // farthest, hence the reverse iterators below.
    a.goTo(before.empty() ? anchor : before.back().recNo);
    while (before.size() + after.size() < want) {
      a.skip(-1);
      if (a.bof() || a.eof()) break;
      before.push_back(readRow(a));
    }
  }
  rows_.clear();
  rows_.insert(rows_.end(), std::make_move_iterator(before.rbegin()),
               std::make_move_iterator(before.rend()));
  // Taken between the two insertions, the size is the anchor's index. With 10 rows per page, row 2
  // and the last record as anchor, 2 rows precede it, the fill adds 7, and the selection is 9.
  selected_ = static_cast<int>(rows_.size());
  rows_.insert(rows_.end(), std::make_move_iterator(after.begin()),
               std::make_move_iterator(after.end()));
}

void RowWindow::setValue(std::uint32_t n) {
  xbase::WorkArea& a = area();
  // 0 and numbers past the end position leave the page as it is; recCount() + 1, the end position
  // itself, empties it.
  if (n == 0 || n > a.recCount() + 1) return;
  if (n == a.recCount() + 1) {
    clearPage();
    return;
  }
  rebuildAround(n, rowsPerPage_ / 2);
}

// If n is no longer visible, its neighbour from visibleAt() takes over the selection.
void RowWindow::rebuildAround(std::uint32_t n, int row) {
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    const std::uint32_t anchor = visibleAt(a, n);
    if (anchor == 0) {
      clearPage();
      return;
    }
    buildPage(a, anchor, row, false);
  });
}

void RowWindow::refresh() {
  if (selected_ >= 0) {
    rebuildAround(value(), selected_);
    return;
  }
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    // Without a selection the page starts at the area's own record, or at the top of the order
    // when that gives none, and its first row becomes selected.
    std::uint32_t start = a.eof() ? 0 : visibleAt(a, a.recNo());
    if (start == 0) {
      a.goTop();
      start = a.eof() ? 0 : a.recNo();
    }
    clearPage();
    if (start != 0) buildPage(a, start, 0, false);
  });
}

void RowWindow::setRowsPerPage(int rows) {
  rowsPerPage_ = std::max(1, rows);
  if (selected_ >= 0) {
    // A selection below the new page's end moves to its last row: row 9 with 5 rows per page
    // becomes row 4, on the same record.
    rebuildAround(value(), std::min(selected_, rowsPerPage_ - 1));
  } else if (!rows_.empty()) {
    // Only cuts the page; a larger page size reads no further rows here.
    rows_.resize(std::min(rows_.size(), static_cast<std::size_t>(rowsPerPage_)));
  }
}

// Stored unchecked: the caller passes -1 or an index below the number of rows, since value()
// indexes rows_ with it.
void RowWindow::select(int row) { selected_ = row; }

void RowWindow::down() {
  if (rows_.empty()) return;
  if (selected_ < 0) {
    selected_ = 0;
    return;
  }
  if (selected_ + 1 < static_cast<int>(rows_.size())) {
    ++selected_;
    return;
  }
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    a.goTo(rows_.back().recNo);
    a.skip(1);
    if (a.eof()) return;
    rows_.push_back(readRow(a));
    // A page that was not yet full grows by the new row instead of losing its top one.
    if (rows_.size() > static_cast<std::size_t>(rowsPerPage_)) rows_.erase(rows_.begin());
    selected_ = static_cast<int>(rows_.size()) - 1;
  });
}

void RowWindow::up() {
  if (rows_.empty()) return;
  if (selected_ < 0) {
    selected_ = 0;
    return;
  }
  if (selected_ > 0) {
    --selected_;
    return;
  }
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    a.goTo(rows_.front().recNo);
    a.skip(-1);
    if (a.bof() || a.eof()) return;
    rows_.insert(rows_.begin(), readRow(a));
    if (rows_.size() > static_cast<std::size_t>(rowsPerPage_)) rows_.pop_back();
    selected_ = 0;
  });
}

void RowWindow::pageDown() { movePage(1); }

void RowWindow::pageUp() { movePage(-1); }

// Moves the selected record by a page of records and keeps its row where possible. With 10 rows
// per page and row 3 on the 95th of 100 records, pageDown() stops at the 100th and shows 91 to
// 100, the last row selected.
void RowWindow::movePage(int direction) {
  if (rows_.empty()) return;
  const int row = std::max(selected_, 0);
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    std::uint32_t target = visibleAt(a, rows_[static_cast<std::size_t>(row)].recNo);
    if (target == 0) {
      clearPage();
      return;
    }
    a.goTo(target);
    for (int i = 0; i < rowsPerPage_; ++i) {
      a.skip(direction);
      if (a.eof() || (direction < 0 && a.bof())) break;
      // Updated only after a successful step, so a run cut short keeps the last record reached.
      target = a.recNo();
    }
    buildPage(a, target, row, true);
  });
}

void RowWindow::home() {
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    a.goTop();
    clearPage();
    if (!a.eof()) buildPage(a, a.recNo(), 0, true);
  });
}

void RowWindow::end() {
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    a.goBottom();
    clearPage();
    if (!a.eof()) buildPage(a, a.recNo(), rowsPerPage_ - 1, true);
  });
}

int RowWindow::scrollMaximum() const {
  // Up to 100 records each scroll step is one record (40 give 0 to 39); beyond that the range
  // stays 0 to 100.
  const std::uint32_t keys = area().keyCount();
  if (keys >= 100) return 100;
  return keys == 0 ? 0 : static_cast<int>(keys) - 1;
}

int RowWindow::scrollPosition() const {
  if (rows_.empty()) return 0;
  const int maximum = scrollMaximum();
  xbase::WorkArea& a = area();
  double f = 0;
  keepingPosition(a, [&] {
    const std::uint32_t n = rows_[static_cast<std::size_t>(std::max(selected_, 0))].recNo;
    // The fraction is approximate; the first and last visible records sit at the ends.
    a.goTo(n);
    a.skip(1);
    if (a.eof()) {
      f = 1;
      return;
    }
    a.goTo(n);
    a.skip(-1);
    if (a.bof()) {
      f = 0;
      return;
    }
    // The probes above moved the area, so it returns to n before the fraction is taken.
    a.goTo(n);
    f = a.fraction();
  });
  return std::clamp(static_cast<int>(std::lround(f * maximum)), 0, maximum);
}

void RowWindow::scrollTo(int position) {
  const int maximum = scrollMaximum();
  // Both ends bypass goFraction(), whose place is approximate, and a zero maximum never reaches
  // the division below.
  if (maximum <= 0 || position <= 0) {
    home();
    return;
  }
  if (position >= maximum) {
    end();
    return;
  }
  // Read before clearPage() resets the selection.
  const int row = std::max(selected_, 0);
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    a.goFraction(static_cast<double>(position) / maximum);
    if (a.eof()) a.goBottom();
    clearPage();
    if (!a.eof()) buildPage(a, a.recNo(), row, true);
  });
}

// Gives -1 for another table's column, so fieldValue(), fieldInfo() and store() are for the
// window's own columns only.
int RowWindow::fieldIndex(int column) const {
  const Column& c = columns_[static_cast<std::size_t>(column)];
  return c.alias.empty() ? area().fieldIndex(c.field) : -1;
}

xbase::Value RowWindow::fieldValue(int row, int column) const {
  xbase::WorkArea& a = area();
  xbase::Value v;
  keepingPosition(a, [&] {
    // Reads the table again rather than the cell, which holds only formatted text.
    a.goTo(rows_[static_cast<std::size_t>(row)].recNo);
    v = a.field(fieldIndex(column));
  });
  return v;
}

const xbase::FieldInfo& RowWindow::fieldInfo(int column) const {
  return area().fields()[static_cast<std::size_t>(fieldIndex(column))];
}

const xbase::TableCodePage* RowWindow::codePage(int column) const {
  const Column& c = columns_[static_cast<std::size_t>(column)];
  // area() is tested for null here, so a table that is not open yields a null code page.
  const xbase::WorkArea* a = workspace_.area(c.alias.empty() ? alias_ : c.alias);
  return a != nullptr ? a->codePage() : nullptr;
}

void RowWindow::store(int row, int column, const xbase::Value& value) {
  storeAt(rows_[static_cast<std::size_t>(row)].recNo, fieldIndex(column), value);
}

// Writes to the table only; the page keeps its old cell text until it is read again, as by
// refresh().
void RowWindow::storeAt(std::uint32_t recNo, int field, const xbase::Value& value) {
  xbase::WorkArea& a = area();
  keepingPosition(a, [&] {
    a.goTo(recNo);
    a.writeField(field, value);
  });
}

}  // namespace data
