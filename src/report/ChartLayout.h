// ChartLayout: charts laid out once, as plain shapes and texts, for every renderer.
//
// A layout function turns figures into a ChartDrawing of a given size: lines, polylines,
// marks (the bars, or the points of a line, each standing for one figure) and texts, in
// pixels from the top left corner, with the colours they are drawn in. Renderers
// (report/SvgChart for pages, ui/ChartWidget for windows and images) draw a drawing as it
// stands and decide nothing, so a page and a window show the same chart.
//
// Texts are Windows-1252 bytes, unescaped. Where a text goes depends on its width: a TextWidth
// function gives it; the window passes one that measures with its font, the page the
// estimate below, which errs on the wide side. The pieces a chart is made of (the value axis
// with round ticks, the plot area) are offered to every layout, so that other charts (a line
// of figures over dates) are laid out the same way. Plain values; nothing is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/text/TableCodePage.h"

namespace report {

struct ChartColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const ChartColour&) const = default;
};

inline constexpr ChartColour kChartInk{0x00, 0x00, 0x00};
inline constexpr ChartColour kChartBar{0x33, 0x66, 0xcc};
inline constexpr ChartColour kChartOnBar{0xff, 0xff, 0xff};  // texts inside a bar
inline constexpr ChartColour kChartGrid{0xdd, 0xdd, 0xdd};
inline constexpr double kChartFontSize = 10;  // pixels

struct ChartPoint {
  double x = 0;
  double y = 0;
};

struct ChartRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool contains(ChartPoint p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
};

struct ChartLine {
  ChartPoint from;
  ChartPoint to;
  ChartColour colour = kChartInk;
};

struct ChartPolyline {
  std::vector<ChartPoint> points;
  ChartColour colour = kChartBar;
  double width = 2;
};

// One figure as drawn: a bar filling rect, or a point (a dot filling rect's circle).
struct ChartMark {
  enum class Shape { kBar, kPoint };
  Shape shape = Shape::kBar;
  ChartRect rect;
  ChartColour colour = kChartBar;
  std::string label;  // what the figure is of, whole
  double value = 0;
  std::string title;  // "label: value", for a tooltip
  // The code page of label and title where they are a table's text (null: Windows-1252).
  const xbase::TableCodePage* codePage = nullptr;
};

enum class TextAnchor { kStart, kMiddle, kEnd };

// A text on its baseline at `at`, anchored there, turned by angle degrees about `at`
// (negative: counter-clockwise, reading upwards).
struct ChartText {
  ChartPoint at;
  std::string text;
  TextAnchor anchor = TextAnchor::kStart;
  double angle = 0;
  ChartColour colour = kChartInk;
  double size = kChartFontSize;
  // The code page of text where it is a table's (null: Windows-1252).
  const xbase::TableCodePage* codePage = nullptr;
};

// Drawn in this order: lines, polylines, marks, texts.
struct ChartDrawing {
  double width = 0;
  double height = 0;
  std::vector<ChartLine> lines;
  std::vector<ChartPolyline> polylines;
  std::vector<ChartMark> marks;
  std::vector<ChartText> texts;
};

struct ChartSize {
  int width = 400;
  int height = 220;
};

// The width in pixels of text at the given font size.
using TextWidth = std::function<double(std::string_view text, double size)>;
// About 0.65 of the size a character: wider than most sans-serif faces draw digits.
double estimatedTextWidth(std::string_view text, double size);

// A value axis from low to high in round steps (1, 2 or 5 times a power of ten), about five
// of them. Whole figures never get a step below 1, so no two ticks read the same; an empty
// range (no player: 0 to 0) becomes one step.
struct ValueAxis {
  double low = 0;
  double high = 1;
  double step = 1;
  int decimals = 0;  // of the tick labels
  std::vector<double> ticks;
};
ValueAxis valueAxis(double low, double high, bool wholeFigures);

// The room left of the plot that the axis's labels need.
double valueAxisWidth(const ValueAxis& axis, const TextWidth& width);
// The height within plot that value stands at.
double axisY(const ChartRect& plot, const ValueAxis& axis, double value);
// The axis on the left edge of plot: its line, a grid line, tick and label per tick, and the
// base line along the bottom.
void addValueAxis(ChartDrawing& drawing, const ChartRect& plot, const ValueAxis& axis);

// Text cut to fit width, "..": at its end when cut; at least two characters are kept.
std::string fittedText(const std::string& text, double width, double size,
                       const TextWidth& measure);

// A bar chart: one bar per figure, in the order given, a zero one too (of no height); the
// value axis from 0 to a round value at or above the highest; each bar's label below it
// (turned when the labels do not fit upright side by side) and its value inside the bar's top
// in kChartOnBar when it fits there, otherwise just above the bar (all upright, or all turned
// when an upright value would be wider than a bar's place; none when even a turned one does
// not fit: the tooltip still holds it).
struct ChartBar {
  std::string label;
  double value = 0;
  const xbase::TableCodePage* codePage = nullptr;  // of label, where it is a table's text
};
ChartDrawing layOutBarChart(const std::vector<ChartBar>& bars, ChartSize size,
                            const TextWidth& width = estimatedTextWidth);

}  // namespace report
