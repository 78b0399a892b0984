/*
 * Shows one player's Elo across the rating lists as a chart over a table, both fed from the same
 * vector of points. showPlayerHistory takes the selected record from the grid, reads the licence
 * and name from the player table, asks ListHistory for the points of that licence, then builds the
 * window and runs it. The workspace's player area is shared with other code, so its current record
 * is moved only briefly and then put back. All data is gathered before the window is built; the
 * window itself reads no table.
 */
#include "ui/HistoryWindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "data/ListHistory.h"
#include "ui/Browse.h"
#include "ui/ChartWidget.h"
#include "ui/TableText.h"
#include "ui/WindowRules.h"
#include "xbase/text/DateText.h"
#include "xbase/text/Text.h"

namespace ui {

namespace {

QString tr8(const char* spanish) { return qs(app::translate(spanish)); }

constexpr int kChartWidth = 520;
constexpr int kChartHeight = 260;

// Makes one row per point, in the order given; an empty vector leaves just the headings. The table
// belongs to parent, and each item to the table once setItem has taken it.
QTableWidget* tableOf(const std::vector<report::HistoryChartPoint>& points, QWidget* parent) {
  auto* table = new QTableWidget(static_cast<int>(points.size()), 4, parent);
  table->setObjectName(QStringLiteral("grdHistorial"));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  table->setHorizontalHeaderLabels(
      {tr8("Lista"), tr8("Fecha"), QStringLiteral("ELO"), tr8("Partidas")});
  for (std::size_t r = 0; r < points.size(); ++r) {
    const report::HistoryChartPoint& p = points[r];
    const QString cells[] = {qs(p.list), qs(xbase::dateText(p.date)), QString::number(p.elo),
                             QString::number(p.games)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Columns 0 and 1 (list, date) are text and go left; 2 and 3 (Elo, games) are numbers and go
      // right, so that their digits line up.
      item->setTextAlignment((c < 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
      table->setItem(static_cast<int>(r), c, item);
    }
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

}  // namespace

HistoryWindow::HistoryWindow(const std::string& player,
                             const std::vector<report::HistoryChartPoint>& points,
                             const std::vector<std::string>& notes, QWidget* parent,
                             const xbase::TableCodePage* playerCodePage)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmHistorial"));
  setWindowTitle(tr8("Historial del jugador") + QStringLiteral(" - ") + qs(player, playerCodePage));
  setWindowIcon(appIcon());
  setModal(true);
  applyControlFont(this);
  refuseClose(this);

  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(qs(player, playerCodePage), this);
  name->setObjectName(QStringLiteral("lblJugador"));
  layout->addWidget(name);
  // The lambda captures points by value because the chart may call it again at another size while
  // the window runs, when the caller's vector is already gone: showPlayerHistory's own one ends
  // with its inner block, before exec().
  chart_ = new ChartWidget(
      [points](report::ChartSize size, const report::TextWidth& width) {
        return report::layOutHistoryChart(points, size, width);
      },
      QSize(kChartWidth, kChartHeight), this);
  chart_->setObjectName(QStringLiteral("chtHistorial"));
  // Chart and table both have stretch 1, so they share the extra height when the window grows.
  layout->addWidget(chart_, 1);
  auto* table = tableOf(points, this);
  layout->addWidget(table, 1);
  // Focus on the table: the arrow keys go through the lists.
  table->setFocus();
  if (!notes.empty()) {
    QString text = tr8("Listas que no se pudieron abrir:");
    for (const std::string& note : notes) text += QStringLiteral("\n") + qs(note);
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("lblNotas"));
    label->setWordWrap(true);
    layout->addWidget(label);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* close = new QPushButton(tr8("&Cerrar"), this);
  close->setObjectName(QStringLiteral("btnCerrar"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // Room for two panes of the chart's height plus the other rows and margins: 520 + 40 = 560 wide,
  // 260 * 2 + 80 = 600 high.
  resize(kChartWidth + 40, kChartHeight * 2 + 80);
}

void showPlayerHistory(QWidget* owner, xbase::Workspace& workspace, const Browse& grid,
                       app::Dialogs& dialogs) {
  app::Routine guard("RD_HISTORIAL", __LINE__);
  const std::uint32_t selected = grid.value();
  xbase::WorkArea& players = workspace.require(app::kPlayerAlias);
  // Record numbers run from 1 to recCount(), so 0 means no selection. With 120 records, 121 is
  // turned away here too, before goTo is tried.
  if (selected == 0 || selected > players.recCount()) {
    dialogs.information(app::translate("No hay ning\xFAn jugador seleccionado"), "");
    return;
  }
  // The record is restored on both ways out, after a normal read and when a read throws; otherwise
  // the rest of the program would go on from the wrong player.
  const std::uint32_t saved = players.recNo();
  std::string licence, name;
  try {
    players.goTo(selected);
    licence = xbase::rTrim(players.field("lic").text());
    name = xbase::rTrim(players.field("jug").text());
  } catch (...) {
    players.goTo(saved);
    throw;
  }
  players.goTo(saved);

  // Declared outside the block so that the window outlives it, while the busy pointer and the
  // opened history end there, before the user gets the window.
  std::unique_ptr<HistoryWindow> window;
  {
    const BusyCursor busy;
    const data::ListHistory history = data::ListHistory::openFromSettings();
    std::vector<report::HistoryChartPoint> points;
    for (const data::HistoryPoint& p : history.playerHistory(licence)) {
      // p.list is an index into history.lists(), which gives the title and date that the point
      // itself lacks.
      const data::RatingList& list = history.lists()[p.list];
      points.push_back({list.title, list.date, static_cast<int>(p.elo), static_cast<int>(p.games)});
    }
    window = std::make_unique<HistoryWindow>(name + " (" + licence + ")", points, history.notes(),
                                             owner, players.codePage());
  }
  window->exec();
}

}  // namespace ui
