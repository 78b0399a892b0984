/*
 * Answers a view's questions straight from the borrowed page: row counts and cell texts are read
 * from rows_ at each call, and the header titles alone are the model's own. A view keeps counts
 * and indexes from earlier answers, so the page may change only between the two reset calls that
 * update() makes.
 */
#include "ui/PlayerGridModel.h"

#include "ui/TableText.h"
#include "ui/WindowRules.h"

namespace ui {

PlayerGridModel::PlayerGridModel(const data::RowWindow& rows, QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), headers_(std::move(headers)) {}

int PlayerGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.rows().size());
}

int PlayerGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_.columnCount();
}

QVariant PlayerGridModel::data(const QModelIndex& index, int role) const {
  // Turns away an index outside the current page before its row and column serve as unchecked
  // subscripts below.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
    return {};
  }
  if (role == Qt::DisplayRole) {
    return qs(rows_.rows()[static_cast<std::size_t>(index.row())]
                  .cells[static_cast<std::size_t>(index.column())],
              rows_.codePage(index.column()));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant PlayerGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < headers_.size()) {
    return headers_[section];
  }
  return QAbstractTableModel::headerData(section, orientation, role);
}

void PlayerGridModel::update(const std::function<void()>& change) {
  beginResetModel();
  try {
    change();
  } catch (...) {
    // The reset is closed on failure too, or the views would be left waiting for its end.
    endResetModel();
    throw;
  }
  endResetModel();
}

}  // namespace ui
