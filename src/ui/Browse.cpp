/*
 * Shows one page of the player table at a time: rows_ holds the page and the selected record,
 * model_ presents them to Qt. Keys, wheel, scroll bar and resizing become calls on rows_ that run
 * inside change, which updates the model and then sets selection and scroll bar to match. While
 * that happens showing_ is set, so the view's own selection signals are not taken for the user's.
 * Edits go from editRow or a double click through editCell to storeValue, which also records them
 * for undoLastEdit.
 */
#include "ui/Browse.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "app/core/TableAliases.h"
#include "app/i18n/Catalogue.h"
#include "data/KeepingPosition.h"
#include "report/CsvListing.h"
#include "ui/CellEditor.h"
#include "ui/GridColumns.h"
#include "ui/PlayerGridModel.h"
#include "ui/WindowRules.h"
#include "xbase/base/Failure.h"

namespace ui {
namespace {

constexpr const char kTooltip[] =
    "Pincha en la cabecera de una columna para ordenar por ella; un segundo clic invierte "
    "el orden salvo en Jugador, C\xF3"
    "d.ZKF, ELO y Partidas";
constexpr int kWheelRows = 3;

QStringList headers() {
  QStringList out;
  for (const GridColumn& c : kGridColumns) out << qs(app::translate(c.header));
  return out;
}

}  // namespace

// The bounds are tested first, so a column of -1 is simply not editable.
bool Browse::editable(int column) {
  return column >= 0 && column < kColumns &&
         kGridColumns[static_cast<std::size_t>(column)].editable;
}

Browse::Browse(xbase::Workspace& workspace, app::Dialogs& dialogs, QWidget* parent)
    : QTableView(parent), workspace_(workspace), dialogs_(dialogs) {
  setObjectName(QStringLiteral("Browse_1"));
  applyControlFont(this);
  // pageRows divides by this height, so it must match the height the rows really get.
  rowHeight_ = fontMetrics().height() + 4;
  verticalHeader()->setVisible(false);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Lowered so that a style's larger minimum cannot make the rows taller than rowHeight_.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(rowHeight_);
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Qt's own cell editing is off; editors are opened by editCell alone.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setTabKeyNavigation(false);
  setWordWrap(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setToolTip(qs(app::translate(kTooltip)));
  // The selected row stays marked when the grid loses the focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight,
             p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText,
             p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);

  rows_ = std::make_unique<data::RowWindow>(workspace, app::kPlayerAlias, gridColumnSources(), 1);
  model_ = new PlayerGridModel(*rows_, headers(), this);
  setModel(model_);
  for (int c = 0; c < kColumns; ++c) {
    setColumnWidth(c, kGridColumns[static_cast<std::size_t>(c)].width);
  }
  // Must follow setModel, which is what creates the selection model for this model. A row chosen
  // by the user is passed on to rows_; changes made while showing_ is set came from rows_ and are
  // ignored.
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (showing_ || !current.isValid()) return;
            rows_->select(current.row());
            showScrollBar();
          });
  // The page size is set before the record, so that the page is positioned with its real number of
  // rows.
  change([this] {
    rows_->setRowsPerPage(pageRows());
    rows_->setValue(1);
  });
}

Browse::~Browse() = default;

std::uint32_t Browse::value() const { return rows_->value(); }

void Browse::setValue(std::uint32_t recNo) {
  change([&] { rows_->setValue(recNo); });
}

void Browse::refresh() {
  change([&] { rows_->refresh(); });
}

// Counts whole rows, at least one: 205 pixels left under the header with rows of 20 give 10. The
// header's size hint is used because the header may not be laid out yet.
int Browse::pageRows() const {
  const int available = height() - 2 * frameWidth() - horizontalHeader()->sizeHint().height();
  return std::max(1, available / rowHeight_);
}

// Changes to what rows_ shows go through here, so that model, selection and scroll bar stay in
// step. If f throws, the flag is reset and the selection shown again before the exception goes on;
// otherwise the grid would ignore the user's clicks from then on.
void Browse::change(const std::function<void()>& f) {
  showing_ = true;
  try {
    model_->update(f);
  } catch (...) {
    showing_ = false;
    showSelection();
    throw;
  }
  showing_ = false;
  showSelection();
}

// Marks the selected row of rows_, keeping the current column, or clears the selection when there
// is none. showing_ is set again here because change has already reset it, and without it
// setCurrentIndex would call back into rows_->select.
void Browse::showSelection() {
  showing_ = true;
  const int row = rows_->selectedRow();
  // The column is -1 while nothing is current; the first column is used then.
  const int column = std::max(currentIndex().column(), 0);
  if (row >= 0) {
    selectionModel()->setCurrentIndex(
        model_->index(row, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selectionModel()->clear();
  }
  showing_ = false;
  showScrollBar();
}

void Browse::showScrollBar() {
  // Layout changes may come after the tables have been closed at the end of the run.
  if (!rows_->ready()) return;
  QScrollBar* bar = verticalScrollBar();
  // Range and value are set with signals blocked, so that they do not start a scroll of the view.
  const QSignalBlocker block(bar);
  const int maximum = rows_->scrollMaximum();
  bar->setRange(0, maximum);
  // A maximum of 250 gives a page step of 10, one of 40 the rows per page. How far a page click
  // really moves is decided in verticalScrollbarAction.
  bar->setPageStep(maximum >= 100 ? 10 : std::max(1, rows_->rowsPerPage()));
  bar->setSingleStep(1);
  bar->setValue(rows_->scrollPosition());
}

void Browse::copySelectedRow() {
  const std::uint32_t selected = value();
  if (selected == 0) return;
  xbase::WorkArea& players = workspace_.require(app::kPlayerAlias);
  std::string rows;
  // Producing the row needs the table on the selected record, so the move is wrapped to put the
  // table back where it stood.
  data::keepingPosition(players, [&] {
    players.goTo(selected);
    rows = report::clipboardRows(workspace_, gridExportColumns());
  });
  QApplication::clipboard()->setText(QString::fromUtf8(rows.data(), static_cast<int>(rows.size())));
}

void Browse::keyPressEvent(QKeyEvent* event) {
  // Tested before the base class sees the key, so the whole player row is copied.
  if (event->matches(QKeySequence::Copy)) {
    copySelectedRow();
    return;
  }
  // These keys move through the table by way of rows_; the base class knows just the rows of the
  // current page and would stop at its edges.
  switch (event->key()) {
    case Qt::Key_Up:
      change([this] { rows_->up(); });
      return;
    case Qt::Key_Down:
      change([this] { rows_->down(); });
      return;
    case Qt::Key_PageUp:
      change([this] { rows_->pageUp(); });
      return;
    case Qt::Key_PageDown:
      change([this] { rows_->pageDown(); });
      return;
    case Qt::Key_Home:
      change([this] { rows_->home(); });
      return;
    case Qt::Key_End:
      change([this] { rows_->end(); });
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      editRow();
      return;
    default:
      QTableView::keyPressEvent(event);
  }
}

void Browse::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // Read-only columns need no test here, since editCell turns them down itself.
  if (event->button() != Qt::LeftButton || !index.isValid()) return;
  editCell(index.row(), index.column());
}

void Browse::wheelEvent(QWheelEvent* event) {
  const int dy = event->angleDelta().y();
  if (dy == 0) return;
  // Only the direction of the turn counts: an event moves three rows whatever its delta. The steps
  // share one change, so the view is brought up to date once.
  change([this, dy] {
    for (int i = 0; i < kWheelRows; ++i) dy > 0 ? rows_->up() : rows_->down();
  });
  event->accept();
}

void Browse::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  const int n = pageRows();
  // A new page is read only if the number of whole rows differs, and not after the tables have
  // been closed.
  if (rows_->ready() && n != rows_->rowsPerPage()) change([this, n] { rows_->setRowsPerPage(n); });
}

// The rows on show are the whole page: vertical scrolling is done by re-reading the page, never
// by moving the viewport.
void Browse::scrollContentsBy(int dx, int /*dy*/) { QTableView::scrollContentsBy(dx, 0); }

void Browse::updateGeometries() {
  QTableView::updateGeometries();
  // The base class sets the scroll bar for the rows of the model, so the table-wide range is put
  // back. It can call this during construction, before rows_ exists.
  if (rows_ != nullptr) showScrollBar();
}

void Browse::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  if (rows_ != nullptr) showScrollBar();
}

void Browse::verticalScrollbarAction(int action) {
  QScrollBar* bar = verticalScrollBar();
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      change([this] { rows_->down(); });
      break;
    case QAbstractSlider::SliderSingleStepSub:
      change([this] { rows_->up(); });
      break;
    case QAbstractSlider::SliderPageStepAdd:
      change([this] { rows_->pageDown(); });
      break;
    case QAbstractSlider::SliderPageStepSub:
      change([this] { rows_->pageUp(); });
      break;
    case QAbstractSlider::SliderToMinimum:
      change([this] { rows_->home(); });
      break;
    case QAbstractSlider::SliderToMaximum:
      change([this] { rows_->end(); });
      break;
    case QAbstractSlider::SliderMove: {
      // Read before the change, which sets the bar to the position rows_ reports.
      const int position = bar->sliderPosition();
      change([this, position] { rows_->scrollTo(position); });
      // The thumb stays where the user holds it.
      bar->setSliderPosition(position);
      return;
    }
    default:
      return;
  }
  // Qt has already moved the slider by its own step and will adopt that position after this
  // returns, so the position actually reached replaces it.
  bar->setSliderPosition(rows_->scrollPosition());
}

bool Browse::storeValue(int row, int column, const xbase::Value& value) {
  try {
    // The old value is taken before the write, as undo needs it. A store that throws skips the
    // recording, so refused edits leave no trace in the history.
    data::Edit edit{rows_->rows()[static_cast<std::size_t>(row)].recNo, rows_->fieldIndex(column),
                    rows_->fieldValue(row, column)};
    rows_->store(row, column, value);
    // The new value is read back from the field, so the history holds what was stored and not what
    // was typed.
    history_.record(std::move(edit), rows_->fieldValue(row, column));
    if (historyListener_) historyListener_();
    return true;
  } catch (const xbase::FailureError& e) {
    // A letter the table's code page lacks, or a field of a type that is only read: the edit
    // is refused with the engine's reason, and the table is as before.
    const int subcode = e.failure().subcode;
    if (subcode == xbase::code(xbase::Subcode::NotInCodePage) ||
        subcode == xbase::code(xbase::Subcode::ReadOnlyField)) {
      dialogs_.information(e.failure().description, "");
      return false;
    }
    // A value too wide for its field goes on to the message below; other failures are passed to
    // the caller.
    if (e.failure().kind != xbase::FailureKind::DataWidth) throw;
  }
  dialogs_.information("El valor no cabe en el campo " + rows_->fieldInfo(column).name, "");
  return false;
}

Browse::EditOutcome Browse::editCell(int row, int column) {
  // The row is an index into the current page, not a record number. NotEditable is kept apart from
  // Cancelled because editRow stops at the latter.
  if (!editable(column) || row < 0 || row >= static_cast<int>(rows_->rows().size()) ||
      rows_->fieldIndex(column) < 0) {
    return EditOutcome::NotEditable;
  }
  const xbase::FieldInfo field = rows_->fieldInfo(column);
  const xbase::Value current = rows_->fieldValue(row, column);
  bool stored = false;
  if (field.type == 'M') {
    // The input box answers a cancel with the empty text, which must not wipe the memo.
    const std::string text = dialogs_.input("", "Edit Memo", current.text());
    // Unchanged text writes nothing and enters no history; it counts as cancelled.
    if (!text.empty() && text != current.text()) {
      stored = storeValue(row, column, xbase::Value::character(text));
    }
  } else {
    // storeValue is called from within the editor, and its result tells the editor whether the
    // value went in.
    CellEditor editor(
        field, current, [&](const xbase::Value& v) { return storeValue(row, column, v); }, this,
        rows_->codePage(column),
        [&](const xbase::Failure& refusal) { dialogs_.information(refusal.description, ""); });
    // Over its cell and no further: not over the next row, nor the scroll bar.
    const QRect cell = visualRect(model_->index(row, column)).intersected(viewport()->rect());
    editor.move(viewport()->mapToGlobal(cell.topLeft()));
    editor.setFixedSize(cell.size());
    stored = editor.exec() == QDialog::Accepted;
  }
  if (stored) refresh();
  setFocus();
  return stored ? EditOutcome::Stored : EditOutcome::Cancelled;
}

void Browse::undoLastEdit() {
  if (history_.empty()) return;
  const data::Edit& edit = history_.last();
  // Copied because edit refers into history_ and is gone after dropLast, while the record number
  // is still needed.
  const std::uint32_t recNo = edit.recNo;
  // A failed write raises before the edit is forgotten: it can be tried again.
  rows_->storeAt(recNo, edit.field, edit.previous);
  history_.dropLast();
  // The record may lie outside the current page, so the grid moves to it and shows the restored
  // value.
  change([&] { rows_->setValue(recNo); });
  setFocus();
  if (historyListener_) historyListener_();
}

// Edits the selected player's editable cells one after another until one is cancelled.
void Browse::editRow() {
  const std::uint32_t recNo = rows_->value();
  if (recNo == 0) return;
  // Goes by position on screen, since the user can move columns; logicalIndex gives the model
  // column shown there.
  for (int visual = 0; visual < kColumns; ++visual) {
    const int column = horizontalHeader()->logicalIndex(visual);
    if (!editable(column)) continue;
    // Each stored value refreshes the page; the record keeps its row unless it left the list.
    if (rows_->value() != recNo) return;
    // The selected row is asked for anew each time, because the refresh after a stored value may
    // have moved the record within the page.
    if (editCell(rows_->selectedRow(), column) == EditOutcome::Cancelled) return;
  }
}

}  // namespace ui
