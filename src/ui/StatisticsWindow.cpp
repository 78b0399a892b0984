/*
 * Computes the list's statistics, shows them section by section in a modal window and saves the
 * charts as one PNG. showStatistics gathers the figures and builds the window; the constructor
 * turns each section into a group box with a table and, where it has bars, a chart. The charts are
 * also remembered in charts_, in section order, and chartsImage() paints from that list when the
 * user saves.
 */
#include "ui/StatisticsWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "app/i18n/Catalogue.h"
#include "data/AdvancedFilter.h"
#include "report/StatisticsPage.h"
#include "report/StatisticsSections.h"
#include "ui/ChartWidget.h"
#include "ui/TableText.h"
#include "ui/WindowRules.h"

namespace ui {

namespace {

// The Spanish text is the catalogue's key, so it is looked up as written, in Windows-1252 bytes,
// and converted to a QString only afterwards.
QString tr8(const char* spanish) { return qs(app::translate(spanish)); }

constexpr int kChartWidth = 460;
constexpr int kChartHeight = 280;

ChartWidget* chartOf(const report::StatisticsSection& s, QWidget* parent) {
  // The layout function keeps its own copy of the bars, because the section lives only as long as
  // the constructor's loop while the chart may need laying out later.
  auto* chart = new ChartWidget(
      [bars = s.bars](report::ChartSize size, const report::TextWidth& width) {
        return report::layOutBarChart(bars, size, width);
      },
      QSize(kChartWidth, kChartHeight), parent);
  chart->setObjectName(QStringLiteral("cht") + qs(s.id));
  chart->setFixedSize(kChartWidth, kChartHeight);
  return chart;
}

// Every row shows: the window's one scroll area scrolls them all.
void fitToRows(QTableWidget* table) {
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Row heights must be settled before they are added up. With a frame of 1, a header of 24 and
  // three rows of 20 the table becomes 2 + 24 + 60 = 86 high.
  table->resizeRowsToContents();
  int height = 2 * table->frameWidth();
  // Asks isHidden() and not isVisible(): the table is not on the screen yet, so no header would
  // count as visible.
  if (!table->horizontalHeader()->isHidden())
    height += table->horizontalHeader()->sizeHint().height();
  for (int r = 0; r < table->rowCount(); ++r) height += table->rowHeight(r);
  table->setFixedHeight(height);
  table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QTableWidget* tableOf(const report::StatisticsSection& s, QWidget* parent) {
  // A section without column titles gets two columns and no header line.
  const int columns = static_cast<int>(s.columns.empty() ? 2 : s.columns.size());
  auto* table = new QTableWidget(static_cast<int>(s.rows.size()), columns, parent);
  table->setObjectName(QStringLiteral("grd") + qs(s.id));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->verticalHeader()->hide();
  if (s.columns.empty()) {
    table->horizontalHeader()->hide();
  } else {
    QStringList titles;
    for (const std::string& c : s.columns) titles << qs(c);
    table->setHorizontalHeaderLabels(titles);
  }
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    for (std::size_t c = 0; c < s.rows[r].size(); ++c) {
      auto* item = new QTableWidgetItem(qs(s.rows[r][c], report::columnCodePage(s, c)));
      // The first textColumns columns hold text and the others figures: with textColumns 1, column
      // 0 is aligned left and column 1 right.
      const Qt::Alignment side = c < s.textColumns ? Qt::AlignLeft : Qt::AlignRight;
      item->setTextAlignment(side | Qt::AlignVCenter);
      table->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  // Columns are sized once the cells are filled, and the rows after them, since a wrapped text's
  // height depends on its column's width.
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
  fitToRows(table);
  return table;
}

}  // namespace

StatisticsWindow::StatisticsWindow(const data::ListStatistics& statistics, app::Dialogs& dialogs,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs) {
  setObjectName(QStringLiteral("frmEstadisticas"));
  setWindowTitle(tr8("Estad\xEDsticas de la lista"));
  setWindowIcon(appIcon());
  setModal(true);
  applyControlFont(this);
  refuseClose(this);

  auto* layout = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrEstadisticas"));
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  auto* sections = new QVBoxLayout(content);
  for (const report::StatisticsSection& s : report::statisticsSections(statistics)) {
    auto* group = new QGroupBox(qs(s.title), content);
    group->setObjectName(QStringLiteral("grp") + qs(s.id));
    auto* row = new QHBoxLayout(group);
    // A section without bars has its table alone, over the whole width of the group.
    if (!s.bars.empty()) {
      // charts_ only refers to the chart; the group box owns it, and it lives as long as the
      // window's widgets.
      charts_.push_back(chartOf(s, group));
      row->addWidget(charts_.back(), 0, Qt::AlignTop);
    }
    row->addWidget(tableOf(s, group), 1, Qt::AlignTop);
    sections->addWidget(group);
  }
  // Takes up spare height below the last group, so the groups stay together at the top.
  sections->addStretch(1);
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* save = new QPushButton(tr8("&Guardar gr\xE1"
                                   "ficos como PNG..."),
                               this);
  save->setObjectName(QStringLiteral("btnGuardarPng"));
  // Push buttons in a dialog are auto-default, so this one would take the default role from the
  // close button whenever it had the focus.
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, [this] { askAndSave(); });
  buttons->addWidget(save);
  auto* close = new QPushButton(tr8("&Cerrar"), this);
  close->setObjectName(QStringLiteral("btnCerrar"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // Starts from 920 by 840 and limits each side to nine tenths of the screen's available area: on
  // 1366 by 728 the limits are 1229 and 655, so the window opens at 920 by 655.
  QSize size(kChartWidth * 2, kChartHeight * 3);
  if (parent != nullptr && parent->screen() != nullptr) {
    size = size.boundedTo(parent->screen()->availableGeometry().size() * 9 / 10);
  }
  resize(size);
  close->setFocus();
}

QImage StatisticsWindow::chartsImage() const {
  constexpr int kAbreast = 2;
  QSize cell(0, 0);
  // Every cell is as large as the largest width and height among the charts, so none overlaps its
  // neighbour.
  for (const ChartWidget* chart : charts_) cell = cell.expandedTo(chart->size());
  // Rounds up to whole rows: five charts give (5 + 2 - 1) / 2 = 3 rows. Without charts the image
  // is 0 by 0, hence null, and cannot be saved.
  const int rows = static_cast<int>((charts_.size() + kAbreast - 1) / kAbreast);
  QImage image(cell.width() * kAbreast, cell.height() * rows, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, and an odd number of charts leaves the last cell
  // unpainted.
  image.fill(Qt::white);
  QPainter painter(&image);
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    painter.save();
    // Chart 3 goes to column 1, row 1, which is (460, 280) with cells of 460 by 280. Saving and
    // restoring the painter keeps one chart's shift from adding to the next.
    painter.translate(static_cast<int>(i % kAbreast) * cell.width(),
                      static_cast<int>(i / kAbreast) * cell.height());
    paintChart(painter, charts_[i]->drawing(), charts_[i]->font());
    painter.restore();
  }
  return image;
}

bool StatisticsWindow::saveCharts(const QString& path) const {
  // The format is named explicitly, so the file is a PNG whatever extension the user typed.
  return chartsImage().save(path, "PNG");
}

void StatisticsWindow::askAndSave() {
  QFileDialog dialog(this,
                     tr8("Guardar gr\xE1"
                         "ficos"),
                     QDir::currentPath());
  dialog.setObjectName(QStringLiteral("dlgGuardarPng"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(tr8("Im\xE1genes PNG (*.png)"));
  dialog.setDefaultSuffix(QStringLiteral("png"));
  dialog.selectFile(QStringLiteral("EstadisticasZKF.png"));
  // The check for an empty selection comes before front(), which needs at least one file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  bool saved = false;
  {
    // Limited to this block so that the busy pointer is over before a failure box opens.
    const BusyCursor busy;
    saved = saveCharts(path);
  }
  if (!saved) {
    dialogs_.stop(app::translate("No se pudo guardar el fichero") + " " +
                      cp(QDir::toNativeSeparators(QDir(path).absolutePath())),
                  "");
  }
}

void showStatistics(QWidget* owner, xbase::Workspace& workspace, const app::ModuleState& state,
                    app::Dialogs& dialogs) {
  // Declared outside the block because the window must outlive the busy pointer. The statistics
  // end with the block, before exec(), so the window may keep no reference to them; its charts and
  // tables hold copies.
  std::unique_ptr<StatisticsWindow> window;
  {
    const BusyCursor busy;
    const data::ListStatistics statistics =
        data::computeListStatistics(workspace, state, data::currentYear());
    window = std::make_unique<StatisticsWindow>(statistics, dialogs, owner);
  }
  window->exec();
}

}  // namespace ui
