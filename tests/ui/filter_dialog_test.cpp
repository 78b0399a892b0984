/*
 * Drives the filter dialog as a user would, over small player and club tables written to a
 * temporary folder, and checks what Ok leaves behind. The fixture opens the tables into a
 * workspace and a module state; its helper registers the user's steps first and then runs the
 * modal dialog, which blocks until those steps press Ok. The tests then compare the visible
 * records, the calls the grid received and the choices kept in the state. The drop-down lists are
 * measured on a dialog shown without a modal loop, so the test can work on it directly.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "data/Tables.h"
#include "data/support/ListTables.h"
#include "ui/FilterDialog.h"
#include "ui/WindowRules.h"
#include "ui/support/ModalAnswerer.h"

namespace {

using testlists::Player;

// Logs both kinds of call in one list, so a test checks their order as well as their values:
// moving to record 4 and redrawing gives "value 4", "refresh". The position it reports stays 0
// whatever was set.
class RecordingGrid : public data::GridPort {
 public:
  std::uint32_t value() const override { return 0; }
  void setValue(std::uint32_t recNo) override { calls.push_back("value " + std::to_string(recNo)); }
  void refresh() override { calls.push_back("refresh"); }
  std::vector<std::string> calls;
};

// Finds a control by its object name. A missing one is recorded as a failure under that name and
// comes back as null, so a caller that can go on without it must check.
template <typename T>
T* child(QWidget* dialog, const char* name) {
  T* w = dialog->findChild<T*>(QString::fromLatin1(name));
  if (w == nullptr) ADD_FAILURE() << "no control " << name;
  return w;
}

// A click on the check box's square, where a user ticks it.
void tick(QCheckBox* box) {
  // The check boxes are 30 high, so the click lands at (6, 15), on the square at the left end.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// What the user does in the dialog before pressing Ok; -1 leaves a list alone.
struct Choice {
  int province = -1;
  int club = -1;
  int year = -1;
  bool withGames = false;
  bool women = false;
};

// Club names in name order: "ALFA" (key "A'1"), "BETA" ("B2"), "GAMMA" ("G3", nobody).
const std::vector<Player> kPlayers = {
    {.lic = "B1",
     .jug = "UNO",
     .club = "B2",
     .nPar = 2,
     .lastYear = 2004,
     .sexo = "M",
     .prov = "N"},
    {.lic = "B2", .jug = "DOS", .club = "A'1", .nPar = 0, .lastYear = 2001, .prov = "B"},
    {.lic = "K3", .jug = "TRES", .club = "B2", .nPar = 4, .lastYear = 2005, .prov = "N"},
    {.lic = "B4",
     .jug = "CUATRO",
     .club = "B2",
     .nPar = 1,
     .lastYear = 0,
     .sexo = "m",
     .prov = "A"},
};

class FilterDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testlists::writePlayers(dir.path(), kPlayers);
    testlists::writeClubs(dir.path(), {{"B2", "BETA"}, {"A'1", "ALFA"}, {"G3", "GAMMA"}});
    state.dataFolder = dir.path();
    // The folder must be in the state before this call, as nothing else passed here says where the
    // tables were written.
    data::openTables(ws, state);
  }
  void TearDown() override { ws.closeAll(); }

  // Opens the dialog, lets inspect look at it as it opened, makes the choice and presses Ok.
  void runDialog(const Choice& choice, const std::function<void(QWidget*)>& inspect = {}) {
    // The steps must be registered before the dialog runs: the call below returns only once the
    // dialog has ended, so nothing after it could press Ok.
    uitest::ModalAnswerer answerer;
    answerer.onNamed("rd_elejugs", [&](QWidget* dialog) {
      // Looks before any choice is made, so inspect sees the dialog exactly as it opened.
      if (inspect) inspect(dialog);
      if (choice.province >= 0)
        child<QComboBox>(dialog, "cbxProvs")->setCurrentIndex(choice.province);
      if (choice.club >= 0) child<QComboBox>(dialog, "cbxClubs")->setCurrentIndex(choice.club);
      if (choice.year >= 0) child<QComboBox>(dialog, "cbxAnos")->setCurrentIndex(choice.year);
      if (choice.withGames) tick(child<QCheckBox>(dialog, "chkParLista"));
      if (choice.women) tick(child<QCheckBox>(dialog, "chkMujeres"));
      QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    ui::runFilterDialog(nullptr, ws, state, grid);
    EXPECT_TRUE(answerer.done());
  }

  std::vector<std::uint32_t> visible() { return testlists::visibleRecords(ws.require("listaelo")); }

  // Declared before the workspace and so destroyed after it: the folder outlives the tables opened
  // from it.
  testlists::TempFolder dir;
  xbase::Workspace ws;
  app::ModuleState state;
  RecordingGrid grid;
};

// Checks the height and place of the opened lists, that their last item can be reached, and that
// the keyboard can choose from a list with nothing chosen. It needs more clubs than the fixture
// has, so it sets up its own tables.
TEST(FilterDialogLists, OpenBelowTheBoxAtTheirDescribedHeights) {
  testlists::TempFolder dir;
  std::vector<testlists::Club> clubs;
  // Sixty clubs overfill a list 200 high. Numbering them from 100 to 159 keeps three digits
  // throughout, so name order is also number order.
  for (int i = 0; i < 60; ++i) {
    clubs.push_back({.clave = "K" + std::to_string(i), .club = "CLUB " + std::to_string(100 + i)});
  }
  testlists::writePlayers(dir.path(), kPlayers);
  testlists::writeClubs(dir.path(), clubs);
  xbase::Workspace ws;
  app::ModuleState state;
  state.dataFolder = dir.path();
  data::openTables(ws, state);
  ui::FilterDialog dialog(state, nullptr);
  dialog.show();
  struct Case {
    const char* name;
    int height;
    bool full;  // the items need more than the height
  };
  for (const Case& c :
       {Case{"cbxProvs", 90, false}, Case{"cbxClubs", 200, true}, Case{"cbxAnos", 80, true}}) {
    SCOPED_TRACE(c.name);
    auto* list = child<QComboBox>(&dialog, c.name);
    list->showPopup();
    // The opened list lives in a top-level window of its own, and that window's size and place are
    // what count here, not the view's.
    QWidget* popup = list->view()->window();
    ASSERT_NE(popup, &dialog);
    ASSERT_TRUE(popup->isVisible());
    if (c.full) {
      EXPECT_EQ(popup->height(), c.height);
    } else {
      EXPECT_LE(popup->height(), c.height);
    }
    // The list must start on the pixel row just below the box: row 0 to height - 1 belong to the
    // box, so height is the first free one.
    EXPECT_EQ(popup->geometry().top(), list->mapToGlobal(QPoint(0, list->height())).y());
    EXPECT_EQ(popup->geometry().left(), list->mapToGlobal(QPoint(0, 0)).x());
    // Items the height leaves out are reached by a scroll bar; the last one too.
    QAbstractItemView* view = list->view();
    // Lets pending layout work finish first, or the item rectangles read below could be out of
    // date.
    QCoreApplication::processEvents();
    const QModelIndex last = view->model()->index(list->count() - 1, 0);
    const auto shown = [view](const QModelIndex& i) {
      const QRect r = view->visualRect(i);
      // The whole row must fit. Rows count from 0, so in a viewport 80 high a bottom of 79 fits
      // and 80 does not.
      return r.top() >= 0 && r.bottom() < view->viewport()->height();
    };
    // Must be taken before the scrolling below, which brings the last item into view in any case.
    const bool allShown = shown(last);
    EXPECT_EQ(view->verticalScrollBar()->isVisible(), !allShown);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown(last));
    list->hidePopup();
  }
  // With nothing chosen, Alt+Down then Down chooses the first year.
  auto* years = child<QComboBox>(&dialog, "cbxAnos");
  years->setFocus();
  QTest::keyClick(years, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(years->view()->isVisible());
  // The list has no current item yet, so the first Down lands on the first row instead of moving
  // past it; Return then takes that row.
  QTest::keyClick(years->view(), Qt::Key_Down);
  QTest::keyClick(years->view(), Qt::Key_Return);
  EXPECT_EQ(years->currentText(), QStringLiteral("2000"));
  // Ends the dialog with done() because close() is refused with a message box, which nobody would
  // answer here.
  dialog.done(0);
  ws.closeAll();
}

TEST_F(FilterDialogTest, OpensWithItsControlsWhereTheyBelongAndNothingChosen) {
  runDialog({}, [](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Elegir jugadores"));
    // The frame geometry counts the title bar and borders, so this is the outer rectangle, not the
    // client area.
    EXPECT_EQ(dialog->frameGeometry(), QRect(235, 140, 309, 310));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->font().family(), ui::controlFont().family());
    EXPECT_EQ(dialog->font().pointSize(), ui::kDrawnPointSize);
    struct Control {
      const char* name;
      QRect geometry;
      QString text;
    };
    const Control labels[] = {
        {"lblProv", {40, 30, 80, 20}, "Provincia"},
        {"lblClub", {40, 70, 80, 20}, "Club"},
        {"lblAno", {40, 110, 120, 40}, QString::fromUtf8("Que han jugado a partir del año")},
    };
    for (const Control& c : labels) {
      QLabel* l = child<QLabel>(dialog, c.name);
      EXPECT_EQ(l->geometry(), c.geometry) << c.name;
      EXPECT_EQ(l->text(), c.text) << c.name;
    }
    struct List {
      const char* name;
      QPoint at;
      int width;
      QStringList items;
    };
    const List lists[] = {
        {"cbxProvs", {130, 30}, 130, {"Araba", "Bizkaia", "Gipuzkoa", "Iparralde", "Navarra"}},
        {"cbxClubs", {130, 70}, 130, {"ALFA", "BETA", "GAMMA"}},
        {"cbxAnos", {170, 110}, 90, {"2000", "2001", "2002", "2003", "2004", "2005", "2006"}},
    };
    for (const List& l : lists) {
      QComboBox* c = child<QComboBox>(dialog, l.name);
      EXPECT_EQ(c->pos(), l.at) << l.name;
      EXPECT_EQ(c->width(), l.width) << l.name;
      EXPECT_FALSE(c->isEditable()) << l.name;
      EXPECT_EQ(c->currentIndex(), -1) << l.name;
      QStringList items;
      // Trimmed, so blanks that pad a name do not count as a difference.
      for (int i = 0; i < c->count(); ++i) items << c->itemText(i).trimmed();
      EXPECT_EQ(items, l.items) << l.name;
    }
    const Control checks[] = {
        {"chkParLista", {40, 150, 230, 30}, "Solo los que tienen partidas en la lista"},
        {"chkMujeres", {40, 190, 230, 30}, "Solo las mujeres"},
    };
    for (const Control& c : checks) {
      QCheckBox* b = child<QCheckBox>(dialog, c.name);
      EXPECT_EQ(b->geometry(), c.geometry) << c.name;
      EXPECT_EQ(b->text(), c.text) << c.name;
      EXPECT_FALSE(b->isChecked()) << c.name;
    }
    QPushButton* ok = child<QPushButton>(dialog, "btnOk");
    EXPECT_EQ(ok->geometry(), QRect(100, 230, 100, 28));
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
  });
}

TEST_F(FilterDialogTest, OkFiltersByTheChoicesOnScreen) {
  struct Case {
    const char* name;
    Choice choice;
    std::vector<std::uint32_t> visible;  // in name order
  };
  // Record 3 never shows, as its licence starts with K; the others sort as CUATRO (4), DOS (2),
  // UNO (1). Navarra is index 4 and leaves record 1. Year index 2 is 2002, which record 1 (2004)
  // passes while record 2 (2001) and record 4 (no date) fail. "Women" matches both "M" and "m", so
  // records 1 and 4 stay and the blank of record 2 goes.
  const Case cases[] = {
      {"nothing chosen", {}, {4, 2, 1}},
      {"Navarra", {.province = 4}, {1}},
      {"club with an apostrophe in its key", {.club = 0}, {2}},
      {"club of nobody", {.club = 2}, {}},
      {"year 2002 drops the empty date", {.year = 2}, {1}},
      {"games in the list", {.withGames = true}, {4, 1}},
      {"women", {.women = true}, {4, 1}},
      {"club BETA, women, with games", {.club = 1, .withGames = true, .women = true}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one state and one grid. Clearing the log keeps the calls apart, while the
    // state is left as it was, so each case after the first also shows that the previous
    // conditions are gone.
    grid.calls.clear();
    runDialog(c.choice);
    EXPECT_EQ(visible(), c.visible);
    // With nothing visible the grid is sent past the last record: the table has 4, so that is 5.
    // Otherwise it goes to the first visible record in name order.
    const std::string first = std::to_string(c.visible.empty() ? 5 : c.visible.front());
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"value " + first, "refresh"}));
    // The state counts from 1 and keeps 0 for nothing chosen: index 4 becomes 5 and -1 becomes 0.
    EXPECT_EQ(state.chosenProvince, c.choice.province + 1);
    EXPECT_EQ(state.chosenClub, c.choice.club + 1);
    EXPECT_EQ(state.chosenYear, c.choice.year + 1);
    EXPECT_EQ(state.onlyWithGames, c.choice.withGames);
    EXPECT_EQ(state.onlyWomen, c.choice.women);
  }
}

TEST_F(FilterDialogTest, ReopeningShowsNothingChosenAndOkDropsTheEarlierConditions) {
  // Record 1 alone meets all four conditions: province N, last played in 2004, 2 games and "M".
  runDialog({.province = 4, .year = 0, .withGames = true, .women = true});
  EXPECT_EQ(visible(), (std::vector<std::uint32_t>{1}));
  runDialog({}, [](QWidget* dialog) {
    for (const char* name : {"cbxProvs", "cbxClubs", "cbxAnos"}) {
      EXPECT_EQ(child<QComboBox>(dialog, name)->currentIndex(), -1) << name;
    }
    for (const char* name : {"chkParLista", "chkMujeres"}) {
      EXPECT_FALSE(child<QCheckBox>(dialog, name)->isChecked()) << name;
    }
  });
  EXPECT_EQ(visible(), (std::vector<std::uint32_t>{4, 2, 1}));
  // Only the standing condition is left, the one that hides record 3 (licence K3).
  EXPECT_EQ(state.filterCondition, "listaelo->lic<>'K'");
}

// The steps run in the order registered: the dialog gets Escape and a request to close, the
// refusal's box is answered, and the dialog comes up again and is ended with Ok. The last step
// would find no dialog to work on if either attempt had closed it.
TEST_F(FilterDialogTest, NeitherTheCloseBoxNorEscapeClosesIt) {
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answerer;
  answerer
      .onNamed("rd_elejugs",
               [](QWidget* dialog) {
                 QTest::keyClick(dialog, Qt::Key_Escape);
                 // The refusal's box runs its own loop: let this step end before it opens.
                 QTimer::singleShot(0, dialog, [dialog] { dialog->close(); });
               })
      .answerBox(QMessageBox::Ok, &seen)
      .onNamed("rd_elejugs", [](QWidget* dialog) {
        // Still being open is not enough: the choice and Ok below show that the dialog works
        // normally after the refusal.
        EXPECT_TRUE(dialog->isVisible());
        child<QComboBox>(dialog, "cbxProvs")->setCurrentIndex(0);
        child<QPushButton>(dialog, "btnOk")->click();
      });
  ui::runFilterDialog(nullptr, ws, state, grid);
  EXPECT_TRUE(answerer.done());
  EXPECT_EQ(seen.text, QStringLiteral("Close not allowed"));
  EXPECT_EQ(state.chosenProvince, 1);
  // Index 0 is Araba, kept as 1 in the state; only CUATRO, record 4, has province A.
  EXPECT_EQ(visible(), (std::vector<std::uint32_t>{4}));
}

}  // namespace
