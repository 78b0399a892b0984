// PlayerGridModel: the grid's page of rows (a data::RowWindow) as a Qt table model.
//
// Read-only; one model row per page row, one column per grid column. It holds references to
// the RowWindow, which must outlive it; every change of the page runs inside update(), so the
// views learn of it. Texts are converted here, each in the code page of its column's table.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

#include "data/RowWindow.h"

namespace ui {

class PlayerGridModel : public QAbstractTableModel {
 public:
  // REQUIRES: headers.size() == rows.columnCount().
  PlayerGridModel(const data::RowWindow& rows, QStringList headers, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  // Runs change, which may change the page in any way, as a reset of the model.
  void update(const std::function<void()>& change);

 private:
  const data::RowWindow& rows_;
  QStringList headers_;
};

}  // namespace ui
