// The grid Browse_1 driven through the real widget: columns, the first page, "Value" and
// "Refresh", keys, header clicks and the scroll bar; Qt's model tester watches throughout.
#include "ui/Browse.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "ui/PlayerGridModel.h"
#include "ui/support/ListWindow.h"
#include "ui/support/QStringPrinter.h"
#include "xbase/text/Text.h"

namespace {

using uitest::ListWindow;

// The players the default list shows, in name order. Tests compare against it after moving the
// selection too, to prove that the page itself stayed put.
const std::vector<std::string> kNameOrder = {"Alonso, Ane",  "Bengoa, Bea",  "Etxeberria, Eneko",
                                             "Ibarra, Iker", "Ugarte, Unai", "Zubia, Jon"};

// Takes the logical column, which keeps its number when the header is dragged, and asks the header
// where that column is now. Clicking the middle keeps clear of the edges, where a press would
// resize the column.
void clickHeader(ui::Browse& grid, int logical) {
  QHeaderView* h = grid.horizontalHeader();
  // With the standard widths and no scrolling, ELO (4) starts at 60 + 210 + 38 + 40 = 348 and is
  // 40 wide, so the click lands at 368.
  const QPoint at(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2,
                  h->height() / 2);
  QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
}

TEST(Browse, ColumnsHeadersAndWidths) {
  ListWindow w;
  struct Column {
    QString header;
    int width;
  };
  const std::vector<Column> columns = {{QString::fromUtf8("Cód.ZKF"), 60},
                                       {"Jugador", 210},
                                       {"Cat", 38},
                                       {"Prov", 40},
                                       {"ELO", 40},
                                       {"Partidas", 50},
                                       {"Club", 102},
                                       {"F.Nacim.", 70},
                                       {"Fed", 30}};
  ASSERT_EQ(w.grid().model()->columnCount(), 9);
  for (int c = 0; c < 9; ++c) {
    EXPECT_EQ(w.grid().model()->headerData(c, Qt::Horizontal).toString(), columns[c].header);
    EXPECT_EQ(w.grid().columnWidth(c), columns[c].width) << c;
  }
  EXPECT_EQ(w.grid().selectionBehavior(), QAbstractItemView::SelectRows);
  // With a single row selectable, the other tests can take the first selected row as the
  // selection.
  EXPECT_EQ(w.grid().selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(w.grid().horizontalHeader()->sectionsMovable());
  EXPECT_TRUE(w.grid().showGrid());
}

TEST(Browse, OpensOnTheFirstPlayerInNameOrderWithClubNames) {
  ListWindow w;
  EXPECT_EQ(w.names(), kNameOrder);  // the "K" licence is not shown
  EXPECT_EQ(w.selectedName(), "Alonso, Ane");
  // The grid's value is the record number, not the row: the first row holds record 2.
  EXPECT_EQ(w.grid().value(), 2u);
  const QModelIndexList selected = w.grid().selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0].row(), 0);
  const QAbstractItemModel& m = *w.grid().model();
  EXPECT_EQ(m.data(m.index(0, 6)).toString(), QStringLiteral("Bilbao"));
  EXPECT_EQ(m.data(m.index(1, 6)).toString(), QString());  // club key matching no club
  EXPECT_EQ(m.data(m.index(0, 4)).toString(), QStringLiteral("1900"));
  // A player without a birth date shows the blank date mask, not an empty cell.
  EXPECT_EQ(m.data(m.index(0, 7)).toString(), QStringLiteral("  -  -    "));
}

TEST(Browse, ValueAndRefreshAsTheHandlersUseThem) {
  ListWindow w;
  // Goes through the GridPort interface, so only what that interface offers is used for the value
  // and the refresh.
  data::GridPort& grid = w.grid();
  // One past the last record is the table's end position, where there is no player to show.
  const std::uint32_t pastEnd = w.players().recCount() + 1;
  // Moving the grid to the end empties it altogether: value 0, no rows and no selection. That is
  // the state the refresh below starts from.
  grid.setValue(pastEnd);
  EXPECT_EQ(grid.value(), 0u);
  EXPECT_EQ(w.grid().model()->rowCount(), 0);
  EXPECT_TRUE(w.grid().selectionModel()->selectedRows().isEmpty());

  w.players().goTo(4);  // Ibarra
  grid.refresh();       // nothing selected: the page starts at the current record
  EXPECT_EQ(w.selectedName(), "Ibarra, Iker");
  EXPECT_EQ(w.names().front(), "Ibarra, Iker");
  // The refresh reads the following records to fill the page and must then put the table back on
  // Ibarra.
  EXPECT_EQ(w.players().recNo(), 4u);

  grid.setValue(7);  // Ugarte
  EXPECT_EQ(w.selectedName(), "Ugarte, Unai");
  // Qt's selection and the row window's own selected row are kept separately and must agree.
  // value(0) gives an invalid index with row -1 when nothing is selected, so a lost selection does
  // not crash the test.
  EXPECT_EQ(w.grid().selectionModel()->selectedRows().value(0).row(),
            w.grid().rowWindow().selectedRow());
}

TEST(Browse, KeysMoveThroughTheOrderWithoutMovingTheTable) {
  ListWindow w;
  struct Case {
    Qt::Key key;
    const char* selected;
  };
  // The steps run on one window, each from where the last one ended. Page Down from the first
  // player reaches the last because all six fit on a page, and Up on the first player stays there.
  const std::vector<Case> cases = {
      {Qt::Key_Down, "Bengoa, Bea"},   {Qt::Key_Down, "Etxeberria, Eneko"},
      {Qt::Key_Up, "Bengoa, Bea"},     {Qt::Key_End, "Zubia, Jon"},
      {Qt::Key_Home, "Alonso, Ane"},   {Qt::Key_PageDown, "Zubia, Jon"},
      {Qt::Key_PageUp, "Alonso, Ane"}, {Qt::Key_Up, "Alonso, Ane"},
  };
  const std::uint32_t current = w.players().recNo();
  for (const Case& c : cases) {
    QTest::keyClick(&w.grid(), c.key);
    EXPECT_EQ(w.selectedName(), c.selected) << QTest::toString(c.key);
    EXPECT_EQ(w.grid().selectionModel()->selectedRows().value(0).row(),
              w.grid().rowWindow().selectedRow());
  }
  EXPECT_EQ(w.players().recNo(), current);
}

TEST(Browse, ClickingARowSelectsItsPlayer) {
  ListWindow w;
  // Row 3 counts from 0, so this is the fourth player in name order.
  const QRect cell = w.grid().visualRect(w.grid().model()->index(3, 1));
  QTest::mouseClick(w.grid().viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(w.selectedName(), "Ibarra, Iker");
  EXPECT_EQ(w.grid().value(), 4u);
  EXPECT_EQ(w.players().recNo(), 2u);  // still the table's first player in name order
}

TEST(Browse, HeaderClicksOrderByTheirTagOrByTheColumnInMemory) {
  struct Case {
    int column;
    std::vector<std::string> names;  // the first selected
    std::string order;               // the table's active tag afterwards; empty: a list
  };
  // The clicks follow one another on the same window, so each order must replace the one before,
  // also when going from a tag to an order held in memory.
  const std::vector<Case> cases = {
      {0, {"Zubia, Jon", "Alonso, Ane", "Ibarra, Iker"}, "LIC"},
      {1, {"Alonso, Ane", "Bengoa, Bea", "Etxeberria, Eneko"}, "JUG"},
      {4, {"Ibarra, Iker", "Zubia, Jon", "Bengoa, Bea"}, "ELO"},
      {5, {"Etxeberria, Eneko", "Alonso, Ane", "Ibarra, Iker"}, "NPAR"},
      // The club's name: none (Bengoa) first, then Bilbao, then Donostia; ties by record.
      {6, {"Bengoa, Bea", "Alonso, Ane", "Etxeberria, Eneko", "Zubia, Jon"}, ""},
      // All equal: record order.
      {2, {"Zubia, Jon", "Alonso, Ane", "Ibarra, Iker"}, ""},
      {7, {"Zubia, Jon", "Alonso, Ane", "Ibarra, Iker"}, ""},
  };
  ListWindow w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    clickHeader(w.grid(), c.column);
    // A new order also moves the selection to its first player.
    EXPECT_EQ(w.selectedName(), c.names.front());
    const std::vector<std::string> names = w.names();
    // Guards the range below, which would run past the end if fewer names came back.
    ASSERT_GE(names.size(), c.names.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + c.names.size()), c.names);
    EXPECT_EQ(xbase::upper(w.players().order()), c.order);
    // Exactly one of the two holds: either a tag is active or the table runs on a list.
    EXPECT_EQ(w.players().listOrdered(), c.order.empty());
  }
}

TEST(Browse, AMovedHeaderKeepsItsAction) {
  ListWindow w;
  // moveSection takes positions on screen, while clickHeader takes logical columns. ELO is
  // therefore still column 4 in the next call, though it now stands first.
  w.grid().horizontalHeader()->moveSection(4, 0);  // "ELO" dragged to the left edge
  clickHeader(w.grid(), 4);
  EXPECT_EQ(w.selectedName(), "Ibarra, Iker");
  clickHeader(w.grid(), 0);  // "Cód.ZKF", now second
  EXPECT_EQ(w.selectedName(), "Zubia, Jon");
}

TEST(Browse, ScrollBarSpansTheOrderAndStepsThroughIt) {
  ListWindow w;
  QScrollBar* bar = w.grid().verticalScrollBar();
  // The bar's range comes from the row window and covers the whole order. It is above 0 even
  // though all six players are visible, where an ordinary view would have nothing to scroll.
  EXPECT_EQ(bar->maximum(), w.grid().rowWindow().scrollMaximum());
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
  // triggerAction behaves like the user working the bar, and each single step moves the selection
  // by one player.
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(w.selectedName(), "Bengoa, Bea");
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(w.selectedName(), "Zubia, Jon");
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(w.names(), kNameOrder);  // the rows on show never scroll away
}

// The wheel turned away from the user goes up the list, towards the user down it, three
// players a notch; the table does not move.
TEST(Browse, MouseWheelMovesTheSelectionThreePlayersANotchInItsDirection) {
  ListWindow w;
  const std::uint32_t current = w.players().recNo();
  // Qt reports one notch of an ordinary wheel as 120 units. The event is sent directly and handled
  // before the call returns, so the selection can be checked at once.
  auto turn = [&](int notches) {
    const QPoint at = w.grid().viewport()->rect().center();
    QWheelEvent wheel(at, w.grid().viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.grid().viewport(), &wheel);
  };
  struct Case {
    int notches;  // positive: away from the user
    const char* selected;
  };
  // Counting players from 0: down goes 0 to 3, then 6 is held at the last, 5. Up goes 5 to 2, then
  // -1 is held at 0. The last two turns show that nothing is left over from the notches that hit
  // an end.
  const Case cases[] = {{-1, "Ibarra, Iker"}, {-1, "Zubia, Jon"},   {1, "Etxeberria, Eneko"},
                        {1, "Alonso, Ane"},   {-1, "Ibarra, Iker"}, {1, "Alonso, Ane"}};
  for (const Case& c : cases) {
    turn(c.notches);
    EXPECT_EQ(w.selectedName(), c.selected) << c.notches;
  }
  EXPECT_EQ(w.names(), kNameOrder);
  EXPECT_EQ(w.players().recNo(), current);
}

TEST(Browse, ModelPassesQtsModelTesterThroughUse) {
  std::vector<QString> complaints;
  // A Qt message handler is a plain function pointer, so the lambda cannot capture. This static
  // pointer leads it to the test's own vector.
  static std::vector<QString>* sink = nullptr;
  sink = &complaints;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        // Keeps only the tester's failures; while the handler is installed, other messages are
        // dropped.
        if (type != QtDebugMsg && sink != nullptr && msg.contains("FAIL")) sink->push_back(msg);
      });
  {
    ListWindow w;
    // In Warning mode the tester reports through Qt's log, which the handler above collects.
    QAbstractItemModelTester tester(w.grid().model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageUp, Qt::Key_Home}) {
      QTest::keyClick(&w.grid(), key);
    }
    clickHeader(w.grid(), 4);
    // Emptying the grid and filling it again makes the model drop and restore its rows, the
    // changes a model most easily announces wrongly.
    w.grid().setValue(w.players().recCount() + 1);
    w.grid().refresh();
  }
  // Runs after the block has destroyed the tester and the window, so that complaints made during
  // their destruction are still collected. The handler must be gone before the vector it fills.
  qInstallMessageHandler(previous);
  sink = nullptr;
  for (const QString& c : complaints) ADD_FAILURE() << c.toStdString();
}

}  // namespace
