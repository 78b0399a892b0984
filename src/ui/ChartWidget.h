// ChartWidget: a chart of report/ChartLayout.h drawn with QPainter, the window's twin of the
// page's SVG.
//
// The widget holds a layout function and lays the chart out again whenever its size has
// changed, measuring texts with its font, so the window's chart is the page's chart at
// the window's size. A tooltip over a mark shows the mark's title. paintChart() draws any
// drawing, also into an image. The widget owns its layout function and the last drawing.
#pragma once

#include <QWidget>
#include <functional>

#include "report/ChartLayout.h"

class QPainter;

namespace ui {

class ChartWidget : public QWidget {
  Q_OBJECT

 public:
  using Layout = std::function<report::ChartDrawing(report::ChartSize, const report::TextWidth&)>;

  // REQUIRES: layout is callable.
  ChartWidget(Layout layout, QSize size, QWidget* parent);

  // The chart as laid out at the widget's present size.
  const report::ChartDrawing& drawing() const;
  // The chart laid out afresh at another size, measured with the widget's font.
  report::ChartDrawing drawingAt(QSize size) const;

  QSize sizeHint() const override { return preferred_; }
  QSize minimumSizeHint() const override { return preferred_; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  Layout layout_;
  QSize preferred_;
  // Laid out when first asked for at a new size.
  mutable QSize drawnAt_;
  mutable report::ChartDrawing drawing_;
};

// Draws the drawing with its top left corner at the painter's origin on a white ground, in
// font's face at each text's size.
void paintChart(QPainter& painter, const report::ChartDrawing& drawing, const QFont& font);

}  // namespace ui
