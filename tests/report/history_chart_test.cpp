// The history's line chart: where its points stand, what they say, and the one-point case.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/HistoryChart.h"

namespace {

using report::ChartMark;

xbase::Date day(int y, int m, int d) { return xbase::Date::fromYmd(y, m, d); }

// A point's rect is the box around it, so its place on the chart is the middle of that box, not
// its corner.
double centreX(const ChartMark& m) { return m.rect.x + m.rect.width / 2; }
double centreY(const ChartMark& m) { return m.rect.y + m.rect.height / 2; }

TEST(HistoryChartTest, PointsStandByDateAndByEloAndSayTheirGames) {
  // Six months, then eighteen: the second gap is three times the first.
  const std::vector<report::HistoryChartPoint> points = {{"A", day(2003, 1, 1), 1500, 10},
                                                         {"B", day(2003, 7, 2), 1450, 0},
                                                         {"C", day(2005, 1, 1), 1600, 7}};
  const report::ChartDrawing d = report::layOutHistoryChart(points, {400, 220});
  // Stops here if a mark is missing, because the lines below index all three.
  ASSERT_EQ(d.marks.size(), 3u);
  for (const ChartMark& m : d.marks) EXPECT_EQ(m.shape, ChartMark::Shape::kPoint);
  const double gap1 = centreX(d.marks[1]) - centreX(d.marks[0]);
  const double gap2 = centreX(d.marks[2]) - centreX(d.marks[1]);
  // From 1 January to 2 July 2003 is 182 days and from there to 1 January 2005 is 549, a ratio of
  // about 3.02; the tolerance covers that and small rounding of the coordinates.
  EXPECT_NEAR(gap2 / gap1, 3.0, 0.05);
  // Higher Elo stands higher (smaller y).
  EXPECT_LT(centreY(d.marks[2]), centreY(d.marks[0]));
  EXPECT_LT(centreY(d.marks[0]), centreY(d.marks[1]));
  EXPECT_EQ(d.marks[1].title, "B (02-07-2003): 1450, 0 partidas");
  ASSERT_EQ(d.polylines.size(), 1u);
  EXPECT_EQ(d.polylines[0].points.size(), 3u);
  std::vector<std::string> texts;
  for (const report::ChartText& t : d.texts) texts.push_back(t.text);
  // Each point needs its games and its date as visible text, also when the games are 0.
  for (const char* shown : {"10 p.", "0 p.", "7 p.", "01-01-2003", "02-07-2003", "01-01-2005"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), shown), texts.end()) << shown;
  }
  // Every point inside the drawing.
  for (const ChartMark& m : d.marks) {
    EXPECT_GE(m.rect.x, 0);
    EXPECT_LE(m.rect.x + m.rect.width, d.width);
    EXPECT_GE(m.rect.y, 0);
  }
}

TEST(HistoryChartTest, OneListIsOnePointInTheMiddleWithoutALine) {
  const report::ChartDrawing d =
      report::layOutHistoryChart({{"A", day(2004, 1, 1), 1500, 3}}, {400, 220});
  ASSERT_EQ(d.marks.size(), 1u);
  EXPECT_TRUE(d.polylines.empty());
  // Takes the left edge of the plot from where the last line drawn starts, or 0 if there are no
  // lines.
  const double left = d.lines.empty() ? 0 : d.lines.back().from.x;
  EXPECT_NEAR(centreX(d.marks[0]), (left + 400 - 16) / 2, 20);
  // An empty history is a valid input and gives a drawing without marks.
  EXPECT_TRUE(report::layOutHistoryChart({}, {400, 220}).marks.empty());
}

TEST(HistoryChartTest, CrowdedDatesAreTurned) {
  std::vector<report::HistoryChartPoint> points;
  for (int m = 1; m <= 12; ++m) points.push_back({"L", day(2004, m, 1), 1500 + m, m});
  const report::ChartDrawing d = report::layOutHistoryChart(points, {300, 220});
  for (const report::ChartText& t : d.texts) {
    // Picks out the dates by their form, ten characters with a hyphen in third place as in
    // "01-03-2004"; labels such as "12 p." are passed over.
    if (t.text.size() == 10 && t.text[2] == '-') {
      EXPECT_NE(t.angle, 0) << t.text;
    }
  }
}

}  // namespace
