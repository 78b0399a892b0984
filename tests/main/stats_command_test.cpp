// "rankdesk stats": the page it writes for the list in a folder's settings, its options and
// failures, and what headless Chromium makes of the page.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/support/StatisticsList.h"
#include "main/StatsCommand.h"
#include "main/support/CommandRun.h"
#include "main/support/HeadlessChromium.h"
#include "report/StatisticsPage.h"
#include "report/support/HtmlTree.h"
#include "support/FileBytes.h"
#include "xbase/support/FaultRuns.h"

namespace {

namespace fs = std::filesystem;

using ::rankdesk::testing::fileBytes;

struct Outcome {
  int rc = 0;
  std::string out;
  std::string err;
};

Outcome run(std::vector<std::string> args) {
  args.insert(args.begin(), "stats");
  ::rankdesk::testing::Printed printed;
  const int rc = ::rankdesk::testing::runCommand(report::runStatsCommand, std::move(args), printed);
  return {rc, printed.out, printed.err};
}

std::size_t barsIn(const htmltest::Element& doc, const std::string& chart) {
  const htmltest::Element* svg = doc.byId(chart);
  if (svg == nullptr) return 0;
  return svg
      ->find([](const htmltest::Element& e) {
        return e.name == "rect" && e.attribute("class") == "bar";
      })
      .size();
}

// The settings name a data folder below the current one.
class StatsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir.file("datos"));
    testlists::writePlayers(dir.file("datos"), testlists::statisticsPlayers());
    testlists::writeClubs(dir.file("datos"), testlists::statisticsClubs());
    std::ofstream(dir.file("rankdesk.ini"))
        << "[LISTA]\r\nLISTA=L1\r\n[L1]\r\nPATHFICHS=datos\r\nTITLISTA=Lista Elo ZKF\r\n";
  }

  // The page's element tree; fails the test when it does not parse.
  std::unique_ptr<htmltest::Element> page(const std::string& file) {
    htmltest::ParseResult parsed = htmltest::parseHtml(fileBytes(dir.file(file)));
    EXPECT_TRUE(parsed.root) << parsed.error;
    return std::move(parsed.root);
  }

  testlists::TempFolder dir;
  testlists::CurrentFolder here{dir.path()};
};

TEST_F(StatsCommandTest, WritesThePageOfTheWholeListAndPrintsItsPath) {
  const Outcome r = run({"--year", "2026"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, (fs::canonical(dir.path()) / report::kStatisticsFile).string() + "\n");
  EXPECT_EQ(r.err, "");
  const auto doc = page(report::kStatisticsFile);
  ASSERT_TRUE(doc);
  EXPECT_EQ(barsIn(*doc, "chtHistograma"), 14u);
  EXPECT_EQ(barsIn(*doc, "chtCategorias"), 10u);
  EXPECT_NE(doc->byId("secResumen")->allText().find("Jugadores14"), std::string::npos);
  EXPECT_NE(doc->byId("secCategorias")->allText().find("+653"), std::string::npos);
}

TEST_F(StatsCommandTest, TheFilterOptionsOfTheListingNarrowTheFigures) {
  const Outcome r = run({"--province", "G", "--output", "g.htm"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir.file(report::kStatisticsFile)));
  const auto doc = page("g.htm");
  ASSERT_TRUE(doc);
  EXPECT_EQ(barsIn(*doc, "chtHistograma"), 2u);  // CAMPOS 1805, MENDI 1950
  EXPECT_NE(doc->byId("secResumen")->allText().find("Jugadores2"), std::string::npos);
  // The women of Gipuzkoa: MENDI alone.
  ASSERT_EQ(run({"--province", "G", "--women", "--output", "w.htm"}).rc, 0);
  EXPECT_NE(page("w.htm")->byId("secResumen")->allText().find("Jugadores1"), std::string::npos);
}

TEST_F(StatsCommandTest, FailuresAreToldWithExitCodeOne) {
  struct Case {
    std::vector<std::string> args;
    std::string err;  // what err begins with
  };
  const Case cases[] = {
      {{"--bogus"}, "rankdesk: unknown option: --bogus"},
      {{"--output"}, "rankdesk: missing value for --output"},
      {{"--province", "X"}, "rankdesk: --province needs A, B, G, I or N: X"},
      {{"--club", "NONE"}, "rankdesk: unknown club: NONE"},
      {{"--output", "none/x.htm"}, "rankdesk: cannot write none/x.htm: "},
      {{"--output", "datos/listaelo.cdx"}, "rankdesk: cannot write datos/listaelo.cdx: it is "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome r = run(c.args);
    // A wrong command line is 2, with the usage; a failure on the tables is 1.
    const bool wrongLine =
        c.args[0] == "--bogus" || c.args.size() == 1 || (c.args[0] == "--province");
    EXPECT_EQ(r.rc, wrongLine ? 2 : 1);
    EXPECT_EQ(r.err.find("Usage: rankdesk") != std::string::npos, wrongLine) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
  }
  // The index the command was refused to write over is whole: the list still reads.
  ASSERT_EQ(run({"--output", "again.htm"}).rc, 0);
  fs::remove(dir.file("datos/listaelo.dbf"));
  const Outcome missing = run({});
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.err.find("listaelo.dbf"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(dir.file(report::kStatisticsFile)));
}

// A disk that fills up at any write of the page (the index files already built): the earlier
// page stays as it was, nothing part-written is left beside it, and the message names the page
// with the system's code for a full disk.
TEST_F(StatsCommandTest, AFullDiskLeavesTheEarlierPageAndSaysSo) {
  ASSERT_EQ(run({"--output", "first.htm"}).rc, 0);  // builds the index files
  const std::string fixture = dir.file("fixture");
  fs::copy(dir.file("datos"), fixture);
  const std::string page = dir.file("stats.htm");
  const std::string errors = dir.file("errors.txt");
  const std::string earlier = "<HTML>the earlier page</HTML>";
  int failed = 0;
  const int runs = xbase::testing::forEveryFault(
      xbase::FileFaults::Mode::Full, fixture, dir.file("datos"),
      [&] {
        std::ofstream(page, std::ios::binary) << earlier;
        const Outcome r = run({"--output", "stats.htm"});
        std::ofstream(errors) << r.rc << ' ' << r.err;
      },
      [&](const xbase::testing::FaultRun& run) {
        SCOPED_TRACE("disk full from write " + std::to_string(run.n));
        ASSERT_EQ(run.end, xbase::testing::RunEnd::Finished) << "signal " << run.signal;
        std::ifstream in(errors);
        int rc = -1;
        in >> rc;
        in.get();
        const std::string err(std::istreambuf_iterator<char>(in), {});
        EXPECT_FALSE(fs::exists(page + ".part"));
        if (rc == 0) {
          EXPECT_TRUE(fileBytes(page).ends_with("</BODY></HTML>"));
          return;
        }
        ++failed;
        EXPECT_EQ(fileBytes(page), earlier);
        EXPECT_EQ(err,
                  "rankdesk: cannot write stats.htm: No space left on device (DOS Error 112)\n");
      });
  EXPECT_EQ(failed, runs - 1);
  EXPECT_GE(failed, 1);
}

// The page as a browser sees it: every histogram bin a bar in the DOM, and a drawing that is
// not blank.
TEST_F(StatsCommandTest, HeadlessChromiumDrawsThePage) {
  RANKDESK_REQUIRE_CHROMIUM();
  ASSERT_EQ(run({}).rc, 0);
  const std::string file = dir.file(report::kStatisticsFile);

  const chromiumtest::Run dom = chromiumtest::render(file, "--dump-dom");
  ASSERT_EQ(dom.status, 0);
  const htmltest::ParseResult parsed = htmltest::parseHtml(dom.output);
  ASSERT_TRUE(parsed.root) << parsed.error;
  EXPECT_EQ(barsIn(*parsed.root, "chtHistograma"), 14u);
  EXPECT_EQ(barsIn(*parsed.root, "chtProvincias"), 7u);

  const std::string shot = dir.file("shot.png");
  const chromiumtest::Run drawn = chromiumtest::render(file, "--screenshot=" + shot, 1000, 1400);
  ASSERT_EQ(drawn.status, 0);
  const QImage image(QString::fromStdString(shot));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(1000, 1400));
  long inked = 0, bars = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const QColor c = image.pixelColor(x, y);
      inked += c != QColor(Qt::white);
      bars += c == QColor(0x33, 0x66, 0xcc);
    }
  }
  EXPECT_GT(inked, 5000);  // of 350,000 looked at
  EXPECT_GT(bars, 200);
}

}  // namespace
