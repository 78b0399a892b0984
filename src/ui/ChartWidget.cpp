/*
 * Paints a laid-out chart with QPainter and shows a mark's title as its tooltip. The widget keeps
 * the last drawing with the size it was made for; painting and tooltip lookup both fetch it
 * through drawing(), so the marks searched are the marks painted. A resize does no layout itself:
 * the next request notices the new size. paintChart() works without the widget, from a painter, a
 * drawing and a font.
 */
#include "ui/ChartWidget.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "ui/TableText.h"
#include "ui/WindowRules.h"

namespace ui {

namespace {

QColor colourOf(report::ChartColour c) { return QColor(c.red, c.green, c.blue); }

QPointF pointOf(report::ChartPoint p) { return QPointF(p.x, p.y); }

// Rounds to whole pixels and never below 1, since Qt does not take a pixel size of 0: 10.4 gives
// 10, 0.3 gives 1. Measuring and painting both use it, so the widths agree.
QFont sized(QFont font, double size) {
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  return font;
}

report::TextWidth measureWith(const QFont& font) {
  // The font is captured by value, so the function does not depend on the caller's font staying
  // alive.
  return [font](std::string_view text, double size) {
    return QFontMetricsF(sized(font, size)).horizontalAdvance(qs(std::string(text)));
  };
}

}  // namespace

ChartWidget::ChartWidget(Layout layout, QSize size, QWidget* parent)
    : QWidget(parent), layout_(std::move(layout)), preferred_(size) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  resize(size);
}

const report::ChartDrawing& ChartWidget::drawing() const {
  // drawnAt_ starts as an invalid size, which no widget has, so the first call lays out too. The
  // reference returned is to the cached drawing, which the next layout overwrites.
  if (drawnAt_ != size()) {
    drawing_ = drawingAt(size());
    drawnAt_ = size();
  }
  return drawing_;
}

report::ChartDrawing ChartWidget::drawingAt(QSize size) const {
  return layout_(report::ChartSize{size.width(), size.height()}, measureWith(font()));
}

bool ChartWidget::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    // Tests the middle of the pixel under the pointer: pixel 10 is looked up at 10.5.
    const report::ChartPoint at{help->pos().x() + 0.5, help->pos().y() + 0.5};
    for (const report::ChartMark& m : drawing().marks) {
      // A bar of no height is still found along its base.
      report::ChartRect area = m.rect;
      // The area grows upwards only: a bar of height 0 at y 100 is found from 96 to 100.
      if (area.height < 4) area = {area.x, area.y - 4, area.width, area.height + 4};
      if (area.contains(at)) {
        QToolTip::showText(help->globalPos(), qs(m.title, m.codePage), this);
        return true;
      }
    }
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

void ChartWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintChart(painter, drawing(), font());
}

// Draws lines, polylines, marks and texts in that order, so texts lie on top. The outer save and
// restore hand the painter back in the state the caller had set.
void paintChart(QPainter& painter, const report::ChartDrawing& d, const QFont& font) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(0, 0, d.width, d.height), Qt::white);
  for (const report::ChartLine& l : d.lines) {
    painter.setPen(QPen(colourOf(l.colour), 1));
    // Straight lines on whole pixels stay sharp.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawLine(pointOf(l.from), pointOf(l.to));
    painter.setRenderHint(QPainter::Antialiasing);
  }
  for (const report::ChartPolyline& p : d.polylines) {
    QPolygonF points;
    for (const report::ChartPoint& q : p.points) points << pointOf(q);
    painter.setPen(QPen(colourOf(p.colour), p.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(points);
  }
  painter.setPen(Qt::NoPen);
  for (const report::ChartMark& m : d.marks) {
    painter.setBrush(colourOf(m.colour));
    const QRectF r(m.rect.x, m.rect.y, m.rect.width, m.rect.height);
    if (m.shape == report::ChartMark::Shape::kPoint) {
      painter.drawEllipse(r);
    } else {
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.drawRect(r);
      painter.setRenderHint(QPainter::Antialiasing);
    }
  }
  painter.setBrush(Qt::NoBrush);
  for (const report::ChartText& t : d.texts) {
    const QFont f = sized(font, t.size);
    const QString text = qs(t.text, t.codePage);
    const double width = QFontMetricsF(f).horizontalAdvance(text);
    // drawText starts at the left end of the text, so a text 60 wide is moved by -30 for the
    // middle anchor and by -60 for the end anchor.
    const double shift = t.anchor == report::TextAnchor::kStart    ? 0
                         : t.anchor == report::TextAnchor::kMiddle ? -width / 2
                                                                   : -width;
    painter.save();
    painter.setFont(f);
    painter.setPen(colourOf(t.colour));
    // Moving the origin before rotating makes the text turn about its anchor point, and the shift
    // then runs along the turned baseline. The inner save and restore keep one text's turn from
    // adding to the next.
    painter.translate(pointOf(t.at));
    painter.rotate(t.angle);
    painter.drawText(QPointF(shift, 0), text);
    painter.restore();
  }
  painter.restore();
}

}  // namespace ui
