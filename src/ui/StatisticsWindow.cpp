#include "ui/StatisticsWindow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <memory>

#include "app/i18n/Catalogue.h"
#include "data/AdvancedFilter.h"
#include "report/StatisticsPage.h"
#include "report/StatisticsSections.h"
#include "ui/WindowRules.h"

namespace ui {

namespace {

QString tr8(const char* spanish) { return qs(app::I18N(spanish)); }

constexpr int kChartWidth = 460;
constexpr int kChartHeight = 300;
// Values in the bars only while they leave room for each other; turned names below them once
// upright ones would be cut.
constexpr std::size_t kMaxLabelledBars = 12;
constexpr std::size_t kMaxUprightNames = 5;

// Category names must differ and not be empty, and the axis reads them as rich text. Long
// ones are cut; the table beside the chart holds them whole.
QStringList categoryNames(const std::vector<report::ChartBar>& bars) {
  constexpr qsizetype kLongest = 18;
  QStringList names;
  QSet<QString> seen;
  for (const report::ChartBar& b : bars) {
    QString name = b.label.empty() ? QStringLiteral("-") : qs(b.label);
    if (name.size() > kLongest) name = name.left(kLongest - 2) + QStringLiteral("..");
    const QString base = name;
    for (int n = 2; seen.contains(name); ++n) name = base + QStringLiteral(" (%1)").arg(n);
    seen.insert(name);
    names << name.toHtmlEscaped();
  }
  return names;
}

QFont smaller(QFont font) {
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 1));
  return font;
}

QChartView* chartView(const report::StatisticsSection& s, QWidget* parent) {
  auto* set = new QBarSet(qs(s.title));
  double highest = 0;
  for (const report::ChartBar& b : s.bars) {
    *set << b.value;
    highest = std::max(highest, b.value);
  }
  set->setColor(QColor(0x33, 0x66, 0xcc));
  auto* series = new QBarSeries;
  series->append(set);
  set->setLabelColor(Qt::white);
  series->setLabelsVisible(s.bars.size() <= kMaxLabelledBars);
  series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);

  auto* chart = new QChart;
  chart->setTitle(qs(s.title).toHtmlEscaped());
  chart->addSeries(series);
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  auto* categories = new QBarCategoryAxis;
  categories->append(categoryNames(s.bars));
  categories->setLabelsFont(smaller(categories->labelsFont()));
  categories->setTruncateLabels(false);
  if (s.bars.size() > kMaxUprightNames) categories->setLabelsAngle(-90);
  chart->addAxis(categories, Qt::AlignBottom);
  series->attachAxis(categories);
  auto* values = new QValueAxis;
  values->setRange(0, std::max(1.0, highest));
  values->applyNiceNumbers();
  values->setLabelFormat(QStringLiteral("%.0f"));
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(values);

  auto* view = new QChartView(chart, parent);
  view->setObjectName(QStringLiteral("cht") + qs(s.id));
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(kChartWidth, kChartHeight);
  return view;
}

QTableWidget* tableOf(const report::StatisticsSection& s, QWidget* parent) {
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
      auto* item = new QTableWidgetItem(qs(s.rows[r][c]));
      const Qt::Alignment side = c < s.textColumns ? Qt::AlignLeft : Qt::AlignRight;
      item->setTextAlignment(side | Qt::AlignVCenter);
      table->setItem(static_cast<int>(r), static_cast<int>(c), item);
    }
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);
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
    if (!s.bars.empty()) {
      charts_.push_back(chartView(s, group));
      row->addWidget(charts_.back());
    }
    QTableWidget* table = tableOf(s, group);
    if (!s.bars.empty()) table->setMaximumHeight(kChartHeight);
    row->addWidget(table, 1);
    sections->addWidget(group);
  }
  scroll->setWidget(content);
  layout->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* save = new QPushButton(tr8("&Guardar gr\xE1"
                                   "ficos como PNG..."),
                               this);
  save->setObjectName(QStringLiteral("btnGuardarPng"));
  save->setAutoDefault(false);
  connect(save, &QPushButton::clicked, this, [this] { askAndSave(); });
  buttons->addWidget(save);
  auto* close = new QPushButton(tr8("&Cerrar"), this);
  close->setObjectName(QStringLiteral("btnCerrar"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(close);
  layout->addLayout(buttons);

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
  std::vector<QPixmap> pictures;
  for (QChartView* chart : charts_) {
    pictures.push_back(chart->grab());
    cell = cell.expandedTo(pictures.back().size() / pictures.back().devicePixelRatio());
  }
  const int rows = static_cast<int>((pictures.size() + kAbreast - 1) / kAbreast);
  QImage image(cell.width() * kAbreast, cell.height() * rows, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const int x = static_cast<int>(i % kAbreast) * cell.width();
    const int y = static_cast<int>(i / kAbreast) * cell.height();
    painter.drawPixmap(QRect(QPoint(x, y), pictures[i].size() / pictures[i].devicePixelRatio()),
                       pictures[i]);
  }
  return image;
}

bool StatisticsWindow::saveCharts(const QString& path) const {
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
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().front();
  bool saved = false;
  {
    const BusyCursor busy;
    saved = saveCharts(path);
  }
  if (!saved) {
    dialogs_.stop(app::I18N("No se pudo guardar el fichero") + " " +
                      cp(QDir::toNativeSeparators(QDir(path).absolutePath())),
                  "");
  }
}

void RD_ESTADISTICAS(QWidget* owner, xbase::Workspace& workspace, const app::ModuleState& state,
                     app::Dialogs& dialogs) {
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
