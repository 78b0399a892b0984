// The main window as built: its size, menu, status bar, search row, link, focus order, the
// tournaments and About commands, Exit and the close refusal.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ui/FrmLista.h"
#include "ui/MakerInfo.h"
#include "ui/support/ListWindow.h"
#include "ui/support/ModalAnswerer.h"
#include "ui/support/QStringPrinter.h"

namespace {

using uitest::ListWindow;

TEST(FrmLista, WindowTitleSizeAndIcon) {
  ListWindow w;
  EXPECT_EQ(w.window().objectName(), QStringLiteral("frmLista"));
  EXPECT_EQ(w.window().windowTitle(), QStringLiteral("Lista Elo ZKF"));
  // The size includes the frame, so the client area is smaller wherever the platform draws a title
  // bar.
  EXPECT_EQ(w.window().frameGeometry().size(), QSize(680, 310));
  EXPECT_FALSE(w.window().windowIcon().isNull());
  EXPECT_TRUE(w.window().isModal());
  EXPECT_FALSE(w.window().windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.window().windowFlags() & Qt::WindowMaximizeButtonHint);
}

// Walks the menu bar and the expected table side by side. The sizes are asserted before the loops
// index into the lists, so a missing or extra entry stops the test instead of reading past an end.
// Order matters: an item that has moved fails on both name and caption.
TEST(FrmLista, MenuHasThePopupsAndItemsInOrder) {
  ListWindow w;
  auto* bar = w.window().findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  struct Item {
    QString name;
    QString caption;
  };
  struct Popup {
    QString caption;
    std::vector<Item> items;  // an empty caption: separator
  };
  // The ampersand marks the access key, so a caption must match to the letter. The About item and
  // the separator have no object name, which is why theirs is empty here.
  const std::vector<Popup> expected = {
      {"&Jugadores",
       {{"mnuVerJug", "Ver &todos"},
        {"mnuEleJugs", "Establecer &filtro"},
        {"mnuFiltroAvanzado", "Filtro a&vanzado..."},
        {"mnuOrdenarPor", "&Ordenar por"},
        {"mnuHistorial", "&Historial del jugador..."},
        {"mnuDeshacer", QString::fromUtf8("&Deshacer la última corrección")}}},
      {"&Listados",
       {{"mnuHtmlJug", "Listado &HTML con los jugadores visibles"},
        {"mnuHtmlnJug", "Listado HTML con los &n primeros jugadores visibles"},
        // Items without an access key of their own get the first free letter.
        {"mnuCsvJug", "Exportar &la lista visible a CSV..."},
        {"mnuEstadisticas", QStringLiteral("&Estad\u00EDsticas...")},
        {"mnuCambios", "&Cambios respecto a la lista anterior..."}}},
      {"&Torneos", {{"mnuTorneos", "&Ver torneos contabilizados"}}},
      {"&?", {{"", "&Acerca de..."}, {"", ""}, {"mnuSalir", "&Salir"}}},
  };
  const QList<QAction*> popups = bar->actions();
  ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
  for (std::size_t p = 0; p < expected.size(); ++p) {
    SCOPED_TRACE(expected[p].caption.toStdString());
    EXPECT_EQ(popups[p]->text(), expected[p].caption);
    const QList<QAction*> items = popups[p]->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[p].items.size()));
    for (std::size_t i = 0; i < expected[p].items.size(); ++i) {
      EXPECT_EQ(items[i]->objectName(), expected[p].items[i].name);
      EXPECT_EQ(items[i]->text(), expected[p].items[i].caption);
      // Checked both ways: an entry without a caption must be a separator, and one with a caption
      // must not be.
      EXPECT_EQ(items[i]->isSeparator(), expected[p].items[i].caption.isEmpty());
    }
  }
}

// One item a column, named by the order it gives: the player index's tag for a field that
// has one (N_Par orders by npar), else the field.
TEST(FrmLista, OrderMenuHasAnItemPerColumnNamedByItsOrder) {
  ListWindow w;
  // The entry is an action that carries a submenu. The assertion below stops the test if it has
  // none, since the loop goes through that submenu.
  auto* orders = w.child<QAction>("mnuOrdenarPor");
  ASSERT_NE(orders->menu(), nullptr);
  QStringList names;
  for (const QAction* item : orders->menu()->actions()) names << item->objectName();
  // The list is compared whole, so the order of the items counts as well as their names.
  EXPECT_EQ(names, (QStringList{"mnuOrden_lic", "mnuOrden_jug", "mnuOrden_cat", "mnuOrden_prov",
                                "mnuOrden_elo", "mnuOrden_npar", "mnuOrden_club",
                                "mnuOrden_fech_nac", "mnuOrden_fed"}));
}

TEST(FrmLista, SearchRowLinkAndStatusBarSitWhereTheyShould) {
  ListWindow w;
  struct Case {
    const char* name;
    QRect geometry;
    QString text;
    QString toolTip;
  };
  const std::vector<Case> cases = {
      {"Browse_1",
       {5, 5, 660, 180},
       "",
       QString::fromUtf8("Pincha en la cabecera de una columna para ordenar por ella; un "
                         "segundo clic invierte el orden salvo en Jugador, Cód.ZKF, ELO y "
                         "Partidas")},
      {"lblBuscar", {5, 205, 40, 24}, "&Buscar", ""},
      {"txtBuscar", {50, 200, 120, 24}, "", "Buscar comienzo del jugador"},
      {"lblBuscarT", {200, 205, 80, 25}, "Buscar &Texto", ""},
      {"txtBuscarTexto", {270, 200, 120, 24}, "", "Buscar cualquier parte del nombre del jugador"},
      {"btnBuscarTexto",
       {400, 200, 100, 25},
       "Buscar &Siguiente",
       "Buscar desde el jugador actual hasta el final del fichero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Looked up as a plain widget so that one table can serve grid, labels, boxes and button; the
    // casts below then pick the kinds whose text is compared. The text given for the grid and the
    // two boxes is not used, and the boxes are checked for being empty further down.
    QWidget* widget = w.child<QWidget>(c.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), c.geometry);
    EXPECT_EQ(widget->toolTip(), c.toolTip);
    // This is the family the font asks for, which Qt reports even where that font is not installed
    // and another is drawn.
    EXPECT_EQ(widget->font().family(), QStringLiteral("MS Sans Serif"));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_EQ(label->text(), c.text);
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(button->text(), c.text);
    }
  }
  for (const char* box : {"txtBuscar", "txtBuscarTexto"}) {
    EXPECT_EQ(w.child<QLineEdit>(box)->maxLength(), 255) << box;
    EXPECT_TRUE(w.child<QLineEdit>(box)->text().isEmpty()) << box;
  }
  // The buddy is what makes a label's access key work: Alt+B moves the focus to the first box and
  // Alt+T to the second.
  EXPECT_EQ(w.child<QLabel>("lblBuscar")->buddy(), w.child<QWidget>("txtBuscar"));
  EXPECT_EQ(w.child<QLabel>("lblBuscarT")->buddy(), w.child<QWidget>("txtBuscarTexto"));

  auto* item = w.child<QLabel>("STATUSITEM");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("g++ 12 & Qt 6"));
  // Being a child of the status bar ties the text to it, so it moves along when the window is
  // resized.
  EXPECT_EQ(item->parentWidget(), w.child<QStatusBar>("StatusBar"));
}

TEST(FrmLista, LinkIsBlueUnderlinedAndOpensTheWebAddress) {
  ListWindow w;
  auto* link = w.child<QLabel>("lnkAv");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), QString::fromLatin1(ui::makerWebHost()));
  // Position and height are fixed, but the width is not checked.
  EXPECT_EQ(link->pos(), QPoint(550, 205));
  EXPECT_EQ(link->height(), 18);
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(link, Qt::LeftButton);
  // Compares the whole list, so one click must open the address exactly once. The shell here
  // records addresses, which lets the test read them back.
  EXPECT_EQ(w.shell().urls, std::vector<std::string>{ui::makerWebUrl()});
}

TEST(FrmLista, GridHasTheFocusAndTabWalksTheSearchRow) {
  ListWindow w;
  EXPECT_EQ(w.window().focusWidget(), &w.grid());
  std::vector<QString> chain;
  QWidget* at = &w.grid();
  for (int i = 0; i < 3; ++i) {
    // The focus chain also holds widgets that Tab skips, such as labels. The loop steps on until a
    // widget both accepts Tab and is visible within the window. It moves before it tests, so the
    // grid it starts from is not counted, and three rounds give the three stops after it.
    do {
      at = at->nextInFocusChain();
    } while (!(at->focusPolicy() & Qt::TabFocus) || !at->isVisibleTo(&w.window()));
    chain.push_back(at->objectName());
  }
  EXPECT_EQ(chain, (std::vector<QString>{"txtBuscar", "txtBuscarTexto", "btnBuscarTexto"}));
}

TEST(FrmLista, ResizingMovesOnlyTheStatusBar) {
  ListWindow w;
  const char* const names[] = {"Browse_1",       "lblBuscar",      "txtBuscar", "lblBuscarT",
                               "txtBuscarTexto", "btnBuscarTexto", "lnkAv"};
  std::vector<QRect> before;
  // The places must be noted before the resize, as they are what the later ones are compared with.
  for (const char* n : names) before.push_back(w.child<QWidget>(n)->geometry());
  w.window().resize(900, 420);
  // Lets the resize and the layout work it causes finish before anything is measured.
  QApplication::processEvents();
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(w.child<QWidget>(names[i])->geometry(), before[i]) << names[i];
  }
  auto* bar = w.child<QStatusBar>("StatusBar");
  EXPECT_EQ(bar->width(), 900);
  // The bottom of a QRect is its last row, top + height - 1, so a bar flush with the end of a
  // window 420 high has 419.
  EXPECT_EQ(bar->geometry().bottom(), 419);
}

TEST(FrmLista, TournamentsOpenThePageOrSayItIsMissing) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    ListWindow w;
    const std::string page = w.folder() + "/torneos.htm";
    // The stream is a temporary that closes at the end of the statement, so the page is complete
    // on disk before the command looks for it.
    if (present) std::ofstream(page) << "<html></html>";
    uitest::BoxSeen seen;
    uitest::ModalAnswerer answers;
    // Registered before the command, because the message box blocks inside trigger() until it is
    // answered. With the page present no answer is registered, as no box is expected.
    if (!present) answers.answerBox(QMessageBox::Ok, &seen);
    w.child<QAction>("mnuTorneos")->trigger();
    EXPECT_TRUE(answers.done());
    // An empty list in the second pass shows that a missing page is only reported and not handed
    // on to be opened.
    EXPECT_EQ(w.shell().documents,
              present ? std::vector<std::string>{page} : std::vector<std::string>{});
    if (!present) {
      EXPECT_EQ(seen.icon, QMessageBox::Information);
      EXPECT_EQ(seen.text, QStringLiteral("No existe el fichero TORNEOS.HTM"));
      EXPECT_TRUE(seen.title.isEmpty());
    }
  }
}

TEST(FrmLista, TournamentsPageCopiedFromWindowsIsFoundWhateverItsCase) {
  ListWindow w;
  const std::string page = w.folder() + "/TORNEOS.HTM";
  std::ofstream(page) << "<html></html>";
  w.child<QAction>("mnuTorneos")->trigger();
  ASSERT_EQ(w.shell().documents.size(), 1u);
  // Only the file name is compared. It must be the one on disk, since on a file system that tells
  // case apart the lower-case name would open nothing.
  EXPECT_EQ(std::filesystem::path(w.shell().documents[0]).filename(), "TORNEOS.HTM");
}

TEST(FrmLista, AboutNamesTheProgramAndGivesTheWebAddressOnTheThirdLine) {
  ListWindow w;
  QAction* about = nullptr;
  // The About item has no object name, so it is found by its caption.
  for (QAction* a : w.window().findChildren<QAction*>()) {
    if (a->text() == QStringLiteral("&Acerca de...")) about = a;
  }
  ASSERT_NE(about, nullptr);
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers.answerBox(QMessageBox::Ok, &seen);
  about->trigger();
  const QStringList lines = seen.text.split('\n');
  // Asserted because the lines are indexed below. The second line, lines[1], is left unchecked.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines[0].contains(QString::fromLatin1(ui::programVersion())));
  EXPECT_EQ(lines[2], QString::fromLatin1(ui::makerWebUrl()));
  EXPECT_EQ(lines[3], QString::fromLatin1(ui::makerEmail()));
}

TEST(FrmLista, CloseBoxAndEscapeAreRefusedAndOnlyExitEndsTheWindow) {
  ListWindow w;
  uitest::BoxSeen seen;
  uitest::ModalAnswerer answers;
  answers.answerBox(QMessageBox::Ok, &seen);
  // The refusal's box opens during this call and is answered there, so its text can be read on the
  // next line.
  w.window().close();
  EXPECT_EQ(seen.text, QStringLiteral("Close not allowed"));
  EXPECT_TRUE(w.window().isVisible());
  // No further answer is registered for Escape: it has to leave the window open without asking
  // anything.
  QTest::keyClick(&w.window(), Qt::Key_Escape);
  EXPECT_TRUE(w.window().isVisible());

  // A dialog's result is 0 from the start, so it is set to -1 first; the 0 at the end can then
  // only come from Exit.
  w.window().setResult(-1);
  w.child<QAction>("mnuSalir")->trigger();
  EXPECT_FALSE(w.window().isVisible());
  EXPECT_EQ(w.window().result(), 0);
}

}  // namespace
