// The advanced filter, the CSV export and the clipboard copy, driven through the main window's
// real menu, dialogs and keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "ui/AdvancedFilterDialog.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "xbase/text/Text.h"

namespace {

using testlists::Player;
using uitest::ListWindow;

// Looks through the whole widget tree below the dialog, and both the name and the type T have to
// match. A miss is recorded as a failure naming the control, but the test goes on with a null
// pointer, so callers that use the result at once need the control to be there.
template <typename T>
T* child(QWidget* dialog, const char* name) {
  T* w = dialog->findChild<T*>(QString::fromLatin1(name));
  if (w == nullptr) ADD_FAILURE() << "no control " << name;
  return w;
}

// Read once at start-up. Birth years are written as offsets from it, so a player's age in years is
// the same in whatever year the tests run.
const int kThisYear = [] { return data::currentYear(); }();

// Name order: Aranburu, Bengoa, Elorza, Ibarra, Urkiola, Zubia.
std::vector<Player> players() {
  // The rows stand out of name order on purpose of the checks: a name-ordered result then has to
  // come from the table's order. Fields left out take the defaults of Player, which show up in the
  // CSV and clipboard checks as category 1, province B and federation ESP.
  return {
      {.lic = "L1",
       .jug = "Zubia, Jon",
       .club = "C1",
       .elo = 2100,
       .prov = "N",
       .birthYear = kThisYear - 9},
      {.lic = "L2",
       .jug = "Aranburu, Ane",
       .club = "C2",
       .elo = 1900,
       .cat = "2",
       .birthYear = kThisYear - 70,
       .fed = "FRA"},
      {.lic = "L3", .jug = "Ibarra, Iker", .club = "C1", .elo = 2300, .prov = "N"},
      {.lic = "L4",
       .jug = "Elorza, Eneko",
       .club = "C2",
       .elo = 1800,
       .sexo = "M",
       .birthYear = kThisYear - 55},
      {.lic = "L5",
       .jug = "Bengoa, Bea",
       .club = "C1",
       .elo = 2000,
       .cat = "2",
       .birthYear = kThisYear - 11},
      {.lic = "L6", .jug = "Urkiola, Unai", .club = "C2", .elo = 1700, .fed = "FRA"},
  };
}

// Walks the table itself, not the grid, so the result is what the filter lets through in the
// active order, even beyond the rows on show. Names are trimmed because the field's text can end
// in padding.
std::vector<std::string> allNames(ListWindow& w) {
  std::vector<std::string> names;
  xbase::WorkArea& area = w.players();
  const std::uint32_t saved = area.recNo();
  for (area.goTop(); !area.eof(); area.skip(1)) {
    names.push_back(xbase::rTrim(area.field("jug").text()));
  }
  // The walk ends past the last record. Going back keeps the helper from changing the current
  // record under the test.
  area.goTo(saved);
  return names;
}

// The dialog is opened and answered inside trigger(), so its handler must be registered with a
// ModalAnswerer beforehand. ASSERT_NE leaves only this helper; the calling test continues.
void trigger(ListWindow& w, const char* item) {
  QAction* action = w.window().findChild<QAction*>(QString::fromLatin1(item));
  ASSERT_NE(action, nullptr) << item;
  action->trigger();
}

// Returns the whole label, wording included, so the expected strings hold the Spanish text as well
// as the number.
std::string countShown(QWidget* dialog) {
  return child<QLabel>(dialog, "lblJugadoresVisibles")->text().toStdString();
}

// Each clause typed narrows the count while the dialog is still open: 6, 4, 3, then 2. The list is
// checked only after OK, and must hold the same two players that the last count promised.
TEST(AdvancedFilterDialog, ShowsTheCountAsTheUserTypesAndOkFiltersTheList) {
  ListWindow w(players());
  uitest::ModalAnswerer answerer;
  answerer.onNamed("frmFiltroAvanzado", [](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Filtro avanzado"));
    EXPECT_EQ(countShown(dialog), "Jugadores visibles: 6");
    // Keyboard only: the access key of "Elo desde" reaches its box.
    QApplication::setActiveWindow(dialog);
    // Shortcuts and keyboard focus work only in the active window, which is why the dialog is
    // activated first.
    QTest::keyClick(dialog, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(dialog, "txtEloDesde"));
    QTest::keyClicks(QApplication::focusWidget(), "1900");
    // The lower bound is inclusive: 1900, 2000, 2100 and 2300 stay, 1800 and 1700 go.
    EXPECT_EQ(countShown(dialog), "Jugadores visibles: 4");
    QTest::keyClicks(child<QLineEdit>(dialog, "txtEloHasta"), "2200");
    // The upper bound takes out Ibarra with 2300, leaving 1900, 2000 and 2100.
    EXPECT_EQ(countShown(dialog), "Jugadores visibles: 3");
    auto* category = child<QComboBox>(dialog, "cbxCategoria");
    // The reference year serves only the age category, so its box stays disabled until a category
    // is chosen.
    EXPECT_FALSE(child<QSpinBox>(dialog, "spnAnoReferencia")->isEnabled());
    category->setCurrentIndex(category->findText("Sub-12"));
    EXPECT_TRUE(child<QSpinBox>(dialog, "spnAnoReferencia")->isEnabled());
    // Of the three left, Zubia turns 9 and Bengoa 11 this year; Aranburu turns 70 and drops out.
    EXPECT_EQ(countShown(dialog), "Jugadores visibles: 2");
    QTest::keyClick(child<QPushButton>(dialog, "btnAceptar"), Qt::Key_Space);
  });
  trigger(w, "mnuFiltroAvanzado");
  // Expectations inside a handler that never ran would go unnoticed, so the test also asks whether
  // the dialog was really answered.
  EXPECT_TRUE(answerer.done());
  EXPECT_EQ(allNames(w), (std::vector<std::string>{"Bengoa, Bea", "Zubia, Jon"}));
  EXPECT_EQ(w.selectedName(), "Bengoa, Bea");
  EXPECT_EQ(w.window().filter().advanced.eloMin, 1900);
}

// The two dialogs keep separate choices that are combined with "and": province N leaves Zubia and
// Ibarra, and the name clause then leaves Zubia alone.
TEST(AdvancedFilterDialog, JoinsTheFilterDialogsChoiceAndVerTodosDropsBoth) {
  ListWindow w(players());
  {
    // Each dialog gets an answerer in its own block, so one is gone before the next is set up. The
    // second and third steps need this, as they answer the same dialog name differently.
    uitest::ModalAnswerer answerer;
    answerer.onNamed("rd_elejugs", [](QWidget* dialog) {
      child<QComboBox>(dialog, "cbxProvs")->setCurrentIndex(4);  // Navarra
      QTest::mouseClick(child<QPushButton>(dialog, "btnOk"), Qt::LeftButton);
    });
    trigger(w, "mnuEleJugs");
  }
  {
    uitest::ModalAnswerer answerer;
    answerer.onNamed("frmFiltroAvanzado", [](QWidget* dialog) {
      // The count already starts from the province chosen in the other dialog, before any clause
      // is typed here.
      EXPECT_EQ(countShown(dialog), "Jugadores visibles: 2");
      // Lower-case "zub" finds "Zubia": the match ignores case.
      QTest::keyClicks(child<QLineEdit>(dialog, "txtNombreContiene"), "zub");
      EXPECT_EQ(countShown(dialog), "Jugadores visibles: 1");
      QTest::keyClick(dialog, Qt::Key_Return);
    });
    trigger(w, "mnuFiltroAvanzado");
    EXPECT_TRUE(answerer.done());
  }
  EXPECT_EQ(allNames(w), (std::vector<std::string>{"Zubia, Jon"}));
  {
    // The dialog opens with the clauses in force; federation and Cat list the values present.
    uitest::ModalAnswerer answerer;
    answerer.onNamed("frmFiltroAvanzado", [](QWidget* dialog) {
      EXPECT_EQ(child<QLineEdit>(dialog, "txtNombreContiene")->text(), "zub");
      auto* fed = child<QComboBox>(dialog, "cbxFed");
      // One entry above the two federations. FRA is offered although the only player now listed is
      // Zubia, of ESP, so the choices come from the whole table and not from the filtered list.
      ASSERT_EQ(fed->count(), 3);
      EXPECT_EQ(fed->itemText(1), "ESP");
      EXPECT_EQ(fed->itemText(2), "FRA");
      // Again one entry on top, then the categories 1 and 2.
      EXPECT_EQ(child<QComboBox>(dialog, "cbxCat")->count(), 3);
      fed->setCurrentIndex(2);
      // Zubia belongs to ESP, so adding FRA to the clauses in force leaves nobody. This is a count
      // only; Escape must not carry it over to the list.
      EXPECT_EQ(countShown(dialog), "Jugadores visibles: 0");
      QTest::keyClick(dialog, Qt::Key_Escape);  // cancels: nothing changes
    });
    trigger(w, "mnuFiltroAvanzado");
    EXPECT_TRUE(answerer.done());
  }
  EXPECT_EQ(allNames(w), (std::vector<std::string>{"Zubia, Jon"}));
  trigger(w, "mnuVerJug");
  EXPECT_EQ(allNames(w).size(), 6u);
  EXPECT_TRUE(w.window().filter().advanced.empty());
}

TEST(AdvancedFilterDialog, AFieldOfAnotherTypeLeavesItsClauseDisabled) {
  // Builds the table with the federation as a memo field, the other fields keeping their usual
  // types.
  ListWindow w(players(), uitest::sampleClubs(), testlists::FedField::Memo);
  uitest::ModalAnswerer answerer;
  answerer.onNamed("frmFiltroAvanzado", [](QWidget* dialog) {
    // The federation is a memo here: nothing to choose from.
    EXPECT_FALSE(child<QComboBox>(dialog, "cbxFed")->isEnabled());
    // One unusable field must not take the other clauses with it.
    EXPECT_TRUE(child<QComboBox>(dialog, "cbxCategoria")->isEnabled());
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  trigger(w, "mnuFiltroAvanzado");
  EXPECT_TRUE(answerer.done());
}

using ::rankdesk::testing::fileBytes;

TEST(CsvExport, WritesTheVisiblePlayersInTheGridsOrderWhereTheUserSays) {
  ListWindow w(players());
  // Mouse events go to the header's viewport, so the point is in its coordinates: 5 pixels into
  // the column. The click puts the highest rating first, which is what the export must follow.
  QTest::mouseClick(w.grid().horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(w.grid().columnViewportPosition(4) + 5, 5));  // ELO
  const std::string path = w.folder() + "/elo.csv";
  uitest::ModalAnswerer answerer;
  answerer.onNamed("dlgExportarCsv", [&](QWidget* widget) {
    // The cast rests on the name alone: only the save dialog is expected to be called
    // dlgExportarCsv.
    auto* dialog = static_cast<QFileDialog*>(widget);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->selectedFiles().front().endsWith(QStringLiteral("/ListaElo.csv")));
    dialog->selectFile(QString::fromStdString(path));
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept() is protected
  });
  trigger(w, "mnuCsvJug");
  EXPECT_TRUE(answerer.done());
  const std::string csv = fileBytes(path);
  // The file opens with the UTF-8 byte order mark.
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  // Steps over the title line and its two-byte line end to reach the first player.
  const std::size_t first = csv.find("\r\n") + 2;
  // Ibarra leads with 2300. The name is quoted because it contains the separator, the club is
  // written by name, and the missing birth date gives an empty field between two commas.
  EXPECT_EQ(csv.substr(first, csv.find("\r\n", first) - first),
            "L3,\"Ibarra, Iker\",1,N,2300,0,Donostia,,ESP");
}

TEST(CsvExport, ACancelledSaveDialogWritesNothing) {
  ListWindow w(players());
  uitest::ModalAnswerer answerer;
  answerer.onNamed("dlgExportarCsv",
                   [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  trigger(w, "mnuCsvJug");
  EXPECT_TRUE(answerer.done());
  // Looks for the proposed name in the working folder, so no such file may be lying there before
  // the test runs.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "ListaElo.csv"));
}

TEST(GridCopy, CtrlCCopiesTheSelectedRowWithTheTitles) {
  ListWindow w(players());
  // Empties the clipboard so that text left by another test or program cannot satisfy the check.
  QApplication::clipboard()->clear();
  QTest::keyClick(&w.grid(), Qt::Key_Down);  // Bengoa
  // Taken after the key press, so that the last check concerns the copy alone.
  const std::uint32_t tableAt = w.players().recNo();
  QTest::keyClick(&w.grid(), Qt::Key_C, Qt::ControlModifier);
  // Titles and row are separated by tabs and each line ends in a newline. The row shows what the
  // grid shows: the club's name instead of its key C1, and the date as year, month and day.
  EXPECT_EQ(QApplication::clipboard()->text(),
            QString::fromUtf8("Cód.ZKF\tJugador\tCat\tProv\tELO\tPartidas\tClub\tF.Nacim.\tFed\n"
                              "L5\tBengoa, Bea\t2\tB\t2000\t0\tDonostia\t") +
                QString::number(kThisYear - 11) + QStringLiteral("-07-01\tESP\n"));
  // Copying needs Bengoa's record, yet the table must still be where it was.
  EXPECT_EQ(w.players().recNo(), tableAt);
}

}  // namespace
