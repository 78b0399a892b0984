// The grid over a player table marked with a code page: a table of cases per code page. The
// cells show the code page's letters (those Windows-1252 lacks too), the search boxes find a
// name typed in them, an edit stores the table's own bytes, and a character the code page
// cannot hold is refused by a message naming the field and the code page, storing nothing.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "support/CodePageCases.h"
#include "ui/Browse.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

using ::rankdesk::testing::CodePageCase;
using ::rankdesk::testing::kCodePageCases;
using uitest::doubleClickCell;
using uitest::ListWindow;

constexpr int kNameColumn = 1;

// Record 1 a plain name, record 2 the case's name as the table stores it.
std::vector<testlists::Player> players(const CodePageCase& c) {
  return {{.lic = "L1", .jug = "Aaa, Ane", .club = "C1", .elo = 2000, .nPar = 10},
          {.lic = "L2", .jug = c.stored, .club = "C2", .elo = 1900, .nPar = 20}};
}

// Puts text into the cell's editor as a whole (key clicks carry ASCII only) and presses Enter.
uitest::ModalAnswerer::Action typed(const QString& text) {
  return [=](QWidget* editor) {
    auto* edit = editor->findChild<QLineEdit*>("edtCell");
    ASSERT_NE(edit, nullptr);
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
  };
}

QString rowName(ListWindow& w, int row) {
  return w.grid().model()->data(w.grid().model()->index(row, kNameColumn)).toString();
}

class GridCodePageTest : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(GridCodePageTest, CellsShowTheLettersAndTheSearchFindsThem) {
  const CodePageCase& c = GetParam();
  ListWindow w(players(c), uitest::sampleClubs(), testlists::FedField::Character, c.mark);
  const QString name = QString::fromStdString(c.utf8);
  w.child<QLineEdit>("txtBuscar")->setText(name);
  EXPECT_EQ(w.grid().value(), 2u);
  const int row = w.grid().currentIndex().row();
  ASSERT_GE(row, 0);
  EXPECT_EQ(rowName(w, row), name);
}

// The search for a text within the names asks about the player found in its letters.
TEST_P(GridCodePageTest, TheTextSearchAsksAboutTheNameInItsLetters) {
  const CodePageCase& c = GetParam();
  ListWindow w(players(c), uitest::sampleClubs(), testlists::FedField::Character, c.mark);
  w.grid().setValue(1);
  const QString name = QString::fromStdString(c.utf8);
  w.child<QLineEdit>("txtBuscarTexto")->setText(name);
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers.answerBox(QMessageBox::Yes, &seen);
  QTest::mouseClick(w.child<QPushButton>("btnBuscarTexto"), Qt::LeftButton);
  EXPECT_TRUE(answers.done());
  EXPECT_TRUE(seen.text.contains(name)) << seen.text.toStdString();
  EXPECT_EQ(w.grid().value(), 2u);
}

TEST_P(GridCodePageTest, AnEditStoresTheTablesBytes) {
  const CodePageCase& c = GetParam();
  ListWindow w(players(c), uitest::sampleClubs(), testlists::FedField::Character, c.mark);
  w.grid().setValue(2);
  const int row = w.grid().currentIndex().row();
  ASSERT_GE(row, 0);
  const QString edited = QStringLiteral("X ") + QString::fromStdString(c.utf8);
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", typed(edited));
  doubleClickCell(w.grid(), row, kNameColumn);
  EXPECT_TRUE(answers.done());
  const std::string onDisk = w.onDisk(2, "JUG");
  EXPECT_EQ(onDisk.substr(0, c.stored.size() + 2), "X " + c.stored);
  EXPECT_EQ(rowName(w, w.grid().currentIndex().row()), edited);
}

// The code pages that lack a character (Windows-1252 tables take what they always took).
class GridCodePageRefusalTest : public GridCodePageTest {};

std::vector<CodePageCase> casesLackingACharacter() {
  std::vector<CodePageCase> out;
  for (const CodePageCase& c : kCodePageCases) {
    if (!c.lacked.empty()) out.push_back(c);
  }
  return out;
}

TEST_P(GridCodePageRefusalTest, ACharacterTheCodePageLacksIsRefusedNamingIt) {
  const CodePageCase& c = GetParam();
  ListWindow w(players(c), uitest::sampleClubs(), testlists::FedField::Character, c.mark);
  w.grid().setValue(2);
  const int row = w.grid().currentIndex().row();
  const std::string before = w.onDisk(2, "JUG");
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers.onNamed("CellEditor", typed(QString::fromStdString("A" + c.lacked)))
      .answerBox(QMessageBox::Ok, &seen)
      .onNamed("CellEditor", [](QWidget* editor) {
        QTest::keyClick(editor->findChild<QLineEdit*>("edtCell"), Qt::Key_Escape);
      });
  doubleClickCell(w.grid(), row, kNameColumn);
  EXPECT_TRUE(answers.done());
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_TRUE(seen.text.contains(QString::number(c.number))) << seen.text.toStdString();
  EXPECT_TRUE(seen.text.contains(QStringLiteral("JUG"))) << seen.text.toStdString();
  EXPECT_EQ(w.onDisk(2, "JUG"), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridCodePageTest, ::testing::ValuesIn(kCodePageCases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Cases, GridCodePageRefusalTest,
                         ::testing::ValuesIn(casesLackingACharacter()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
