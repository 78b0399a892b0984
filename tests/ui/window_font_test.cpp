// One face and size for every text the list window shows, its own windows included (popup
// menus, message boxes, the cell editor, the input box, tooltips), and static text at the top
// of its rectangle.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolTip>

#include "ui/QtDialogs.h"
#include "ui/WindowRules.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

using uitest::ListWindow;

// What a text is drawn with: the face the font matching found, and the size.
struct Drawn {
  QString family;
  qreal points;
  bool operator==(const Drawn&) const = default;
};
void PrintTo(const Drawn& d, std::ostream* os) {
  *os << d.family.toStdString() << " " << d.points << "pt";
}
// QFontInfo reports the font the system matched, not the one requested, so two QFonts that ask in
// different ways still compare equal when they end in the same face and size.
Drawn drawn(const QFont& font) {
  const QFontInfo info(font);
  return {info.family(), info.pointSizeF()};
}

TEST(WindowFont, EveryTextOfTheListWindowIsDrawnInTheControlFont) {
  ui::applyProgramFont();
  ListWindow w;
  const Drawn control = drawn(ui::controlFont());
  EXPECT_EQ(ui::controlFont().family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(ui::controlFont().pointSize(), ui::kDrawnPointSize) << "the face's smallest size";

  // The fonts are copied here and compared only at the end: by then the message box, input box and
  // cell editor that held them have been dismissed.
  std::vector<std::pair<std::string, QFont>> texts;
  texts.emplace_back("menu bar", w.window().findChild<QMenuBar*>()->font());
  for (QMenu* popup : w.window().findChildren<QMenu*>()) {
    texts.emplace_back("popup " + popup->title().toStdString(), popup->font());
  }
  texts.emplace_back("tooltip", QToolTip::font());
  for (const char* name : {"lblBuscar", "txtBuscar", "btnBuscarTexto", "STATUSITEM"}) {
    texts.emplace_back(name, w.child<QWidget>(name)->font());
  }

  ui::QtDialogs dialogs;
  uitest::ModalAnswerer answers;
  // Each answer is registered before the call that opens its window, since a modal call returns
  // only once its window has been ended.
  answers.on([](QWidget* m) { return qobject_cast<QMessageBox*>(m) != nullptr; },
             [&](QWidget* box) {
               for (QLabel* label : box->findChildren<QLabel*>()) {
                 // The label that holds a message box's icon has no text, so its font draws
                 // nothing and is left out.
                 if (!label->text().isEmpty()) texts.emplace_back("message box", label->font());
               }
               qobject_cast<QMessageBox*>(box)->done(0);
             },
             QStringLiteral("message box"));
  dialogs.information("Texto no encontrado", "");
  answers.onNamed("InputBox", [&](QWidget* box) {
    texts.emplace_back("input box", box->findChild<QLineEdit*>("txtInput")->font());
    static_cast<QDialog*>(box)->reject();
  });
  dialogs.input("N\xFAmero de jugadores a imprimir", "\xA1Introduzca...!", "100");
  answers.onNamed("CellEditor", [&](QWidget* editor) {
    texts.emplace_back("cell editor", editor->findChild<QWidget*>("edtCell")->font());
    static_cast<QDialog*>(editor)->reject();
  });
  w.grid().editCell(0, 1);
  EXPECT_TRUE(answers.done());

  // The menu bar, the tooltip, the four named widgets, the input box and the cell editor give
  // eight entries. The popups and the message box must bring at least four more, so a search that
  // finds no popups does not pass unnoticed.
  ASSERT_GE(texts.size(), 12u);
  for (const auto& [what, font] : texts) EXPECT_EQ(drawn(font), control) << what;
}

TEST(WindowFont, LabelsStandAtTheTopOfTheirRectangle) {
  ListWindow w;
  // A QLabel centres its text vertically by default, so AlignTop holds only where it was set.
  for (const char* name : {"lblBuscar", "lblBuscarT", "lnkAv"}) {
    EXPECT_EQ(w.child<QLabel>(name)->alignment(), Qt::AlignLeft | Qt::AlignTop) << name;
  }
}

}  // namespace
