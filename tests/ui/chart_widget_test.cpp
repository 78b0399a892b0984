// The window's chart: the page's layout drawn with QPainter at the widget's size.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ui/ChartWidget.h"

namespace {

// The layout function keeps its own copy of the bars, because the widget calls it again after a
// resize. There is no parent, so the caller owns the widget.
ui::ChartWidget* barChart(std::vector<report::ChartBar> bars, QSize size) {
  return new ui::ChartWidget(
      [bars](report::ChartSize s, const report::TextWidth& width) {
        return report::layOutBarChart(bars, s, width);
      },
      size, nullptr);
}

TEST(ChartWidgetTest, DrawsTheLayoutAtItsSizeWithAValueInsideItsBarInWhite) {
  std::unique_ptr<ui::ChartWidget> chart(barChart({{"alto", 975}, {"bajo", 1}}, QSize(300, 200)));
  EXPECT_EQ(chart->drawing().width, 300);
  chart->resize(360, 240);
  // The new size counts at once, although the widget is never shown.
  EXPECT_EQ(chart->drawing().height, 240);  // laid out again

  QImage image(360, 240, QImage::Format_RGB32);
  // Black beforehand, so a white corner proves that the ground was painted.
  image.fill(Qt::black);
  QPainter painter(&image);
  ui::paintChart(painter, chart->drawing(), chart->font());
  painter.end();
  const report::ChartRect tall = chart->drawing().marks[0].rect;
  int white = 0;
  int blue = 0;
  // Scans the top strip of the tall bar, just inside its edges, where the value is written.
  for (int y = static_cast<int>(tall.y) + 1; y < tall.y + 16; ++y) {
    for (int x = static_cast<int>(tall.x) + 1; x < tall.x + tall.width - 1; ++x) {
      const QColor c = image.pixelColor(x, y);
      // The bar's blue has a lightness of about 127, so above 200 only the lettering counts,
      // including most of its softened edges.
      white += c.lightness() > 200;
      blue += c == QColor(0x33, 0x66, 0xcc);
    }
  }
  EXPECT_GT(white, 5);  // "975" in the bar's top
  EXPECT_GT(blue, 100);
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::white));  // the ground
}

}  // namespace
