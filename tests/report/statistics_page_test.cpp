/*
 * Checks the statistics page and the bar charts drawn in it. The fixture computes the figures once
 * from sample tables, and the tests hand them to the page writer. The result is parsed with the
 * strict parser of HtmlTree.h, so badly nested tags or unescaped table texts fail the parse
 * itself, and the tests then look up charts and sections by id. Further tests cover pages that
 * cannot be written, and the last one checks chart scaling alone, without tables or files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/Tables.h"
#include "data/support/StatisticsList.h"
#include "report/StatisticsPage.h"
#include "report/SvgChart.h"
#include "report/support/HtmlTree.h"
#include "support/FileBytes.h"
#include "xbase/base/OsFile.h"

namespace {

using ::rankdesk::testing::fileBytes;

// Counts only rectangles whose class is exactly "bar", so any other rectangle in a chart is left
// out. The pointers lead into the parsed tree and are valid only while its ParseResult lives.
std::vector<const htmltest::Element*> bars(const htmltest::Element& svg) {
  return svg.find(
      [](const htmltest::Element& e) { return e.name == "rect" && e.attribute("class") == "bar"; });
}

class StatisticsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), testlists::statisticsPlayers());
    testlists::writeClubs(dir.path(), testlists::statisticsClubs());
    state.dataFolder = dir.path();
    data::openTables(ws, state);
    // Needs the tables opened on the line above. The year is passed in as a constant that belongs
    // to the sample data.
    statistics = data::computeListStatistics(ws, state, testlists::kStatisticsYear);
  }
  void TearDown() override { ws.closeAll(); }

  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
  data::ListStatistics statistics;
};

TEST_F(StatisticsPageTest, ThePageParsesAndHoldsEveryFigureEscaped) {
  const std::string path = dir.file(report::kStatisticsFile);
  const app::Outcome<> done = report::writeStatisticsPage(statistics, "Lista Elo ZKF", path);
  ASSERT_TRUE(done) << done.reason();
  const std::string page = fileBytes(path);
  EXPECT_EQ(page.rfind("<HTML><HEAD><TITLE>Lista Elo ZKF</TITLE><style> body{", 0), 0u);
  EXPECT_EQ(page.find("<H2 Align=Center>Estad\xEDsticas de la lista</H2><BR>\r\n"),
            page.find("<H2"));
  // 14 is the length of the closing text, 7 characters for each of the two tags; nothing may
  // follow it.
  EXPECT_EQ(page.substr(page.size() - 14), "</BODY></HTML>");

  const htmltest::ParseResult parsed = htmltest::parseHtml(page);
  // An ASSERT, because root is null when parsing fails and is dereferenced next. parsed must
  // outlive doc and every element pointer taken from it.
  ASSERT_TRUE(parsed.root) << parsed.error;
  const htmltest::Element& doc = *parsed.root;
  // Nothing outside the file.
  EXPECT_TRUE(doc.find([](const htmltest::Element& e) {
                   return e.attributes.count("src") || e.attributes.count("href");
                 })
                  .empty());
  EXPECT_EQ(page.find("url("), std::string::npos);
  EXPECT_EQ(page.find("@import"), std::string::npos);

  // One bar per bin, per group, per club; the counts' charts beside their tables.
  const struct {
    const char* id;
    std::size_t bars;
  } charts[] = {{"chtHistograma", 14},
                {"chtProvincias", 7},
                {"chtSexos", 3},
                {"chtCategorias", 10},
                {"chtClubesJugadores", 3}};
  for (const auto& c : charts) {
    SCOPED_TRACE(c.id);
    const htmltest::Element* svg = doc.byId(c.id);
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(svg->name, "svg");
    EXPECT_EQ(bars(*svg).size(), c.bars);
  }
  const std::vector<const htmltest::Element*> histogram = bars(*doc.byId("chtHistograma"));
  // Bins are 100 points wide: index 1 is 1100-1199, so index 6 starts at 1600. An empty bin keeps
  // its bar at height 0, which is why the count of bars above equals the count of bins.
  EXPECT_EQ(histogram[6]->byName("title")[0]->text, "1600: 3");  // the highest bar
  EXPECT_EQ(histogram[1]->attribute("height"), "0");             // 1100-1199, empty

  // Tables: the summary's figures, and a club name from the table escaped wherever it shows.
  const std::string summary = doc.byId("secResumen")->allText();
  // allText() joins the cells with nothing between them, so a label runs straight into its figure:
  // "Jugadores" and "14" become "Jugadores14". Figures use a dot for thousands and a comma for
  // decimals.
  for (const char* figure : {"Jugadores14", "Elo medio1.691,7", "Elo mediano1.700,0", "2.300"}) {
    EXPECT_NE(summary.find(figure), std::string::npos) << figure;
  }
  // Three cells run together: the club UNO, 6 and 1.846,8.
  EXPECT_NE(doc.byId("secClubesElo")->allText().find("UNO61.846,8"), std::string::npos);
  EXPECT_NE(doc.byId("secSubidas")->allText().find("B14MENDIA&amp;B &lt;3&gt;61.950+40"),
            std::string::npos);
  // Searches the raw page, not the tree, so the unescaped name is ruled out in the charts as well
  // as in the tables.
  EXPECT_EQ(page.find("A&B"), std::string::npos);
}

TEST_F(StatisticsPageTest, AFileThatCannotBeCreatedIsReportedWithItsReason) {
  // The folder "none" is never made, so the file cannot be created inside it.
  const app::Outcome<> done = report::writeStatisticsPage(statistics, "T", dir.file("none/x.htm"));
  EXPECT_FALSE(done);
  EXPECT_FALSE(done.reason().empty());
}

// A page another program holds locked is not replaced; the reason says so with its code.
TEST_F(StatisticsPageTest, APageHeldByAnotherProgramIsLeftAsItWas) {
  const std::string path = dir.file(report::kStatisticsFile);
  std::ofstream(path) << "earlier page";
  xbase::OsFile holder;
  ASSERT_TRUE(holder.openReadOnly(path));
  ASSERT_TRUE(holder.lockExclusive());
  const app::Outcome<> done = report::writeStatisticsPage(statistics, "T", path);
  EXPECT_FALSE(done);
  EXPECT_EQ(done.reason(), "the file is in use by another program (DOS Error 32)");
  // Gives up the lock before the page is read back.
  holder.close();
  EXPECT_EQ(fileBytes(path), "earlier page");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

// Heights are relative to the largest value, which is put last here so that the scale must come
// from the whole list. With a maximum of 4 over 200 units, 2 gives 100, 0 gives 0 and 4 gives 200.
TEST(SvgChartTest, BarsScaleToTheHighestAndLabelsAreEscaped) {
  const std::string svg = report::svgChart(
      "chtX",
      report::layOutBarChart({{"a<b", 2}, {"cero", 0}, {"c&d", 4}}, {.width = 344, .height = 280}));
  const htmltest::ParseResult parsed = htmltest::parseHtml(svg);
  ASSERT_TRUE(parsed.root) << parsed.error;
  const std::vector<const htmltest::Element*> rects = bars(*parsed.root);
  ASSERT_EQ(rects.size(), 3u);
  // 200 units of height between the top and bottom margins, 100 per slot.
  EXPECT_EQ(rects[0]->attribute("height"), "100");
  EXPECT_EQ(rects[1]->attribute("height"), "0");
  EXPECT_EQ(rects[2]->attribute("height"), "200");
  // The highest bar fills the plot, so its top edge lies at the top margin, 16; of the 280 units
  // of height, 64 remain below the bars.
  EXPECT_EQ(rects[2]->attribute("y"), "16");
  // The parser leaves entities as written, so the escaped form is what must be compared.
  EXPECT_EQ(rects[0]->byName("title")[0]->text, "a&lt;b: 2");
  EXPECT_NE(svg.find(">c&amp;d</text>"), std::string::npos);
}

}  // namespace
