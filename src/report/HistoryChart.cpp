/*
 * Turns a player's Elo points into positioned marks, texts and a line, without drawing them
 * itself. The value axis is scaled first, because the width of its labels sets the plot's left
 * edge; the horizontal positions follow, then the choice between level and turned dates, and last
 * the items of each point. historyChartSvg() feeds table rows through the same layout at a fixed
 * size.
 */
#include "report/HistoryChart.h"

#include <algorithm>

#include "report/SvgChart.h"
#include "xbase/text/DateText.h"

namespace report {

namespace {

constexpr double kTop = 22;  // room for the games above the highest point
constexpr double kRight = 16;
constexpr double kBottom = 64;
constexpr double kInset = 18;  // between the axis and the first and last points
constexpr double kPointSize = 7;
constexpr double kGap = 3;
constexpr double kDateAngle = -60;
constexpr double kSmallFont = kChartFontSize - 1;
constexpr ChartColour kGamesInk{0x55, 0x55, 0x55};
constexpr ChartSize kPageChart{520, 260};

std::string gamesText(int games) { return std::to_string(games) + " p."; }

}  // namespace

ChartDrawing layOutHistoryChart(const std::vector<HistoryChartPoint>& points, ChartSize size,
                                const TextWidth& width) {
  ChartDrawing d;
  d.width = size.width;
  d.height = size.height;
  int low = 0, high = 0;
  // The first point seeds both bounds, so the initial zeros never stretch the axis down to 0.
  // Without points the range stays 0 to 0 and only the axis is drawn.
  for (std::size_t i = 0; i < points.size(); ++i) {
    low = i == 0 ? points[i].elo : std::min(low, points[i].elo);
    high = i == 0 ? points[i].elo : std::max(high, points[i].elo);
  }
  const ValueAxis axis = valueAxis(low, high, true);
  const double left = valueAxisWidth(axis, width);
  // The floor of 1 keeps the plot's sides positive when the chart is smaller than its margins.
  const ChartRect plot{left, kTop, std::max(1.0, size.width - left - kRight),
                       std::max(1.0, size.height - kTop - kBottom)};
  addValueAxis(d, plot, axis);
  if (points.empty()) return d;

  // Along the bottom by date; one list, or lists of one day, in the middle.
  const double first = points.front().date.julian;
  // Points must come in date order, since the first and last are taken as the ends of the span.
  const double span = static_cast<double>(points.back().date.julian) - first;
  const double inner = std::max(0.0, plot.width - 2 * kInset);
  std::vector<double> xs;
  for (const HistoryChartPoint& p : points) {
    // Lists on days 0, 30 and 90 get shares 0, 1/3 and 1; with an inner width of 300 they stand at
    // 0, 100 and 300.
    const double share = span > 0 ? (p.date.julian - first) / span : 0.5;
    xs.push_back(plot.x + kInset + inner * std::clamp(share, 0.0, 1.0));
  }

  std::vector<std::string> dates;
  bool upright = true;
  for (std::size_t i = 0; i < points.size(); ++i) {
    dates.push_back(xbase::dateText(points[i].date));
    const double room = i == 0 ? plot.width : xs[i] - xs[i - 1];
    // One gap too narrow for its date turns all the dates, which is why this loop ends before any
    // text is placed.
    if (i > 0 && width(dates[i], kChartFontSize) + 2 * kGap > room) upright = false;
  }

  ChartPolyline line;
  const double baseline = plot.y + plot.height;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const HistoryChartPoint& p = points[i];
    const double y = axisY(plot, axis, p.elo);
    line.points.push_back({xs[i], y});
    const std::string elo = std::to_string(p.elo);
    d.marks.push_back(
        {ChartMark::Shape::kPoint,
         {xs[i] - kPointSize / 2, y - kPointSize / 2, kPointSize, kPointSize},
         kChartBar,
         p.list,
         static_cast<double>(p.elo),
         p.list + " (" + dates[i] + "): " + elo + ", " + std::to_string(p.games) + " partidas"});
    d.texts.push_back({{xs[i], y - kPointSize / 2 - kGap},
                       gamesText(p.games),
                       TextAnchor::kMiddle,
                       0,
                       kGamesInk,
                       kSmallFont});
    const ChartPoint at{xs[i], baseline + kChartFontSize + 2};
    if (upright) {
      d.texts.push_back({at, dates[i], TextAnchor::kMiddle});
    } else {
      d.texts.push_back({at, dates[i], TextAnchor::kEnd, kDateAngle});
    }
  }
  // A single point has nothing to be joined to, so it stands without a line.
  if (points.size() > 1) d.polylines.push_back(std::move(line));
  return d;
}

std::string historyChartSvg(std::string_view id, const std::vector<HistoryRow>& rows) {
  std::vector<HistoryChartPoint> points;
  for (const HistoryRow& r : rows) {
    // Rows carry the date as text; it is parsed back because the layout places points by day
    // number.
    points.push_back({r.list, xbase::dateFromText(r.date), r.elo, r.games});
  }
  return svgChart(id, layOutHistoryChart(points, kPageChart));
}

}  // namespace report
