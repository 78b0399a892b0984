/*
 * Puts the player grid, its menus, a search row and a status bar into one modal dialog and passes
 * each user action to the code that carries it out. Sorting and searching go through handlers_,
 * which works on the same workspace and grid. After showing all players, searching by name or
 * sorting, showOrder() reads the order back from the table and sets the header arrow, so the arrow
 * follows the table and not the click. filter_ records the choices and advanced clauses in force;
 * the advanced filter and the changes listing are given it, so it has to change together with the
 * filter.
 */
#include "ui/FrmLista.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "data/ColumnOrder.h"
#include "data/FilterCondition.h"
#include "data/ListHandlers.h"
#include "data/Tables.h"
#include "report/ChangesListing.h"
#include "report/CsvListing.h"
#include "report/PlayerListing.h"
#include "ui/AccessKeys.h"
#include "ui/AdvancedFilterDialog.h"
#include "ui/Browse.h"
#include "ui/FilterDialog.h"
#include "ui/GridColumns.h"
#include "ui/HistoryWindow.h"
#include "ui/HyperLink.h"
#include "ui/MakerInfo.h"
#include "ui/OuterGeometry.h"
#include "ui/StatisticsWindow.h"
#include "ui/TableText.h"
#include "ui/WindowRules.h"
#include "ui/WindowTitle.h"
#include "xbase/base/AsciiCase.h"
#include "xbase/base/FileLookup.h"

namespace ui {
namespace {

// The Spanish text is itself what translate() is asked for, so rewording a caption here also
// changes what is looked up.
QString tr8(const char* spanish) { return qs(app::translate(spanish)); }

// The menu owns the action. A null name leaves it without an object name, as for "Acerca de...".
QAction* addItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  if (name != nullptr) action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// The player table must already be open, because showOrder() requires its work area. The grid and
// handlers_ are made before the menu and the search row, whose connections use them.
FrmLista::FrmLista(xbase::Workspace& workspace, app::ModuleState& state, app::Dialogs& dialogs,
                   app::Shell& shell, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      workspace_(workspace),
      state_(state),
      dialogs_(dialogs),
      shell_(shell) {
  setObjectName(QStringLiteral("frmLista"));
  setExactWindowTitle(this, qs(app::translate(state.listTitle)));
  setWindowIcon(appIcon());
  setModal(true);
  applyControlFont(this);
  refuseClose(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("frmListaClient"));
  // Stretch 1 gives the client area the height that the menu and status bar leave over. Its
  // children have fixed positions, so a larger window adds room around them and does not move
  // them.
  layout->addWidget(client, 1);

  grid_ = new Browse(workspace, dialogs, client);
  grid_->setGeometry(5, 5, 660, 180);
  handlers_ = std::make_unique<data::ListHandlers>(workspace, *grid_, dialogs);
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int logical) { headerClicked(logical); });

  buildMenu();
  // The menu bar is found by its object name, so buildMenu() must have run and the two names must
  // match. As the layout's menu bar it sits above the client area and takes nothing from the
  // grid's coordinates.
  layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("frmListaMenu")));
  buildSearchRow(client);
  // Shows the arrow for the order the table already has when the window opens.
  showOrder();

  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("StatusBar"));
  auto* item = new QLabel(qs(state.madeWithText), bar);
  item->setObjectName(QStringLiteral("STATUSITEM"));
  item->setMinimumWidth(350);
  bar->addWidget(item, 1);
  layout->addWidget(bar);

  placeByOuterGeometry(this, QSize(kWidth, kHeight), std::nullopt, Sizing::Resizable);
}

// handlers_ goes before the grid, which the QWidget base deletes as a child widget afterwards, so
// the grid it was given is still alive at that point.
FrmLista::~FrmLista() = default;

void FrmLista::buildMenu() {
  auto* menuBar = new QMenuBar(this);
  menuBar->setObjectName(QStringLiteral("frmListaMenu"));

  QMenu* players = menuBar->addMenu(tr8("&Jugadores"));
  connect(addItem(players, "mnuVerJug", tr8("Ver &todos")), &QAction::triggered, this, [this] {
    handlers_->showAllPlayers();
    // Emptied together with the list's filter; otherwise the advanced filter and the changes
    // listing would still be given conditions no longer in force.
    filter_ = {};
    showOrder();
  });
  connect(addItem(players, "mnuEleJugs", tr8("Establecer &filtro")), &QAction::triggered, this,
          [this] {
            // Returns only after the dialog has closed, so state_ already holds the new choices
            // when they are read into filter_ below.
            runFilterDialog(this, workspace_, state_, *grid_);
            // The dialog rebuilds the whole filter: the advanced clauses are dropped too.
            filter_ = {data::choicesFromState(state_), {}};
          });
  connect(addItem(players, "mnuFiltroAvanzado", tr8("Filtro a&vanzado...")), &QAction::triggered,
          this, [this] { runAdvancedFilterDialog(this, workspace_, state_, filter_, *grid_); });
  // Every column's order from the keyboard, as a click on its header gives it.
  QMenu* orders = players->addMenu(tr8("&Ordenar por"));
  orders->menuAction()->setObjectName(QStringLiteral("mnuOrdenarPor"));
  for (int column = 0; column < Browse::kColumns; ++column) {
    const GridColumn& c = kGridColumns[static_cast<std::size_t>(column)];
    const std::string name = "mnuOrden_" + gridOrderName(c);
    // The column is captured by value because the loop variable is gone by the time the item is
    // chosen. The item then takes the same path as a click on that header.
    connect(addItem(orders, name.c_str(), tr8(c.header)), &QAction::triggered, this,
            [this, column] { headerClicked(column); });
  }
  connect(addItem(players, "mnuHistorial", tr8("&Historial del jugador...")), &QAction::triggered,
          this, [this] { showPlayerHistory(this, workspace_, *grid_, dialogs_); });
  QAction* undo = addItem(players, "mnuDeshacer", tr8("&Deshacer la \xFAltima correcci\xF3n"));
  undo->setShortcut(QKeySequence::Undo);
  // No edit can be taken back yet. A disabled action ignores its shortcut as well, so the undo
  // keys do nothing until the listener below enables it.
  undo->setEnabled(false);
  connect(undo, &QAction::triggered, this, [this] { grid_->undoLastEdit(); });
  // The grid calls this after each change of its history, so the item goes grey again once the
  // last edit has been taken back.
  grid_->setHistoryListener([this, undo] { undo->setEnabled(grid_->canUndo()); });

  QMenu* listings = menuBar->addMenu(tr8("&Listados"));
  connect(addItem(listings, "mnuHtmlJug", tr8("Listado &HTML con los jugadores visibles")),
          &QAction::triggered, this, [this] {
            // Held until the lambda returns, so the busy cursor covers the whole writing of the
            // listing.
            const BusyCursor busy;
            report::writeFullListing(workspace_, state_, dialogs_, shell_);
          });
  connect(
      addItem(listings, "mnuHtmlnJug", tr8("Listado HTML con los &n primeros jugadores visibles")),
      &QAction::triggered, this,
      [this] { report::writeFirstNListing(workspace_, state_, dialogs_, shell_); });
  connect(addItem(listings, "mnuCsvJug", tr8("Exportar la lista visible a CSV...")),
          &QAction::triggered, this, [this] { exportCsv(); });
  connect(addItem(listings, "mnuEstadisticas", tr8("&Estad\xEDsticas...")), &QAction::triggered,
          this, [this] { showStatistics(this, workspace_, state_, dialogs_); });
  connect(addItem(listings, "mnuCambios", tr8("&Cambios respecto a la lista anterior...")),
          &QAction::triggered, this, [this] {
            const BusyCursor busy;
            report::writeChangesListing(workspace_, state_, filter_, dialogs_, shell_);
          });

  QMenu* tournaments = menuBar->addMenu(tr8("&Torneos"));
  connect(addItem(tournaments, "mnuTorneos", tr8("Ver torneos contabilizados")),
          &QAction::triggered, this, [this] { openTournamentsPage(); });

  QMenu* help = menuBar->addMenu(QStringLiteral("&?"));
  connect(addItem(help, nullptr, tr8("Acerca de...")), &QAction::triggered, this,
          [this] { about(); });
  help->addSeparator();
  connect(addItem(help, "mnuSalir", tr8("&Salir")), &QAction::triggered, this, [this] { done(0); });

  // Runs last because giveAccessKeys() is handed finished menus; an item added after this loop
  // would come too late for it. Entries of the bar without a popup are skipped.
  for (QAction* popup : menuBar->actions()) {
    if (popup->menu() != nullptr) giveAccessKeys(popup->menu());
  }
}

// Looked up again for each search, so the typed text is converted for the table that is open at
// that moment. Null when no work area has the player alias.
const xbase::TableCodePage* FrmLista::playersCodePage() const {
  const xbase::WorkArea* players = workspace_.area(app::kPlayerAlias);
  return players != nullptr ? players->codePage() : nullptr;
}

void FrmLista::buildSearchRow(QWidget* client) {
  nameSearchBox_ = new QLineEdit(client);
  nameSearchBox_->setObjectName(QStringLiteral("txtBuscar"));
  nameSearchBox_->setGeometry(50, 200, 120, 24);
  nameSearchBox_->setMaxLength(255);
  nameSearchBox_->setToolTip(tr8("Buscar comienzo del jugador"));
  // textChanged fires on each keystroke, and also when code sets the text, so the search runs
  // while the name is being typed. showOrder() follows in case the search has left another order
  // active.
  connect(nameSearchBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
    handlers_->findByName(cp(text, playersCodePage()));
    showOrder();
  });

  auto* nameSearchLabel = new QLabel(tr8("&Buscar"), client);
  nameSearchLabel->setObjectName(QStringLiteral("lblBuscar"));
  nameSearchLabel->setGeometry(5, 205, 40, 24);
  nameSearchLabel->setAlignment(kStaticTextAlignment);
  // The buddy link makes the label's access key move the focus into the box; without it the key
  // would do nothing.
  nameSearchLabel->setBuddy(nameSearchBox_);

  textSearchBox_ = new QLineEdit(client);
  textSearchBox_->setObjectName(QStringLiteral("txtBuscarTexto"));
  textSearchBox_->setGeometry(270, 200, 120, 24);
  textSearchBox_->setMaxLength(255);
  textSearchBox_->setToolTip(tr8("Buscar cualquier parte del nombre del jugador"));

  auto* textSearchLabel = new QLabel(tr8("Buscar &Texto"), client);
  textSearchLabel->setObjectName(QStringLiteral("lblBuscarT"));
  // Reaches from x 200 to 280, ten pixels past the left edge of the text box at 270.
  textSearchLabel->setGeometry(200, 205, 80, 25);
  textSearchLabel->setAlignment(kStaticTextAlignment);
  textSearchLabel->setBuddy(textSearchBox_);
  // The label's box reaches under the text box; keep the text box on top.
  textSearchBox_->raise();

  auto* btn = new QPushButton(tr8("Buscar &Siguiente"), client);
  btn->setObjectName(QStringLiteral("btnBuscarTexto"));
  btn->setGeometry(400, 200, 100, 25);
  btn->setToolTip(tr8("Buscar desde el jugador actual hasta el final del fichero"));
  // Enter belongs to the grid's editing, never to a default button.
  btn->setAutoDefault(false);
  btn->setDefault(false);
  connect(btn, &QPushButton::clicked, this,
          [this] { handlers_->findNameContaining(cp(textSearchBox_->text(), playersCodePage())); });
  // Return in the box searches as the button does.
  connect(textSearchBox_, &QLineEdit::returnPressed, btn, &QPushButton::click);

  auto* link = new HyperLink(makerWebHost(), makerWebUrl(), shell_, client);
  link->setObjectName(QStringLiteral("lnkAv"));
  link->move(550, 205);
  // The width comes from the link's own size hint, so a longer or shorter host name still fits.
  link->resize(link->sizeHint().width(), 18);

  // Each call places its second widget right after its first, so the pairs must be set in this
  // sequence to form one chain from the grid to the link.
  setTabOrder(grid_, nameSearchBox_);
  setTabOrder(nameSearchBox_, textSearchBox_);
  setTabOrder(textSearchBox_, btn);
  setTabOrder(btn, link);
}

// Serves both the header clicks and the "Ordenar por" items. The range check comes first because
// the number is used as an index into kGridColumns.
void FrmLista::headerClicked(int column) {
  if (column < 0 || column >= Browse::kColumns) return;
  const std::string name = gridOrderName(kGridColumns[static_cast<std::size_t>(column)]);
  // The first sort of a column without a tag reads the whole table.
  std::optional<BusyCursor> busy;
  // The optional lets the cursor be set under a condition and still last until the function
  // returns, past the sort and the arrow update.
  if (!data::indexedOrderTag(name)) busy.emplace();
  handlers_->orderByColumn(name);
  showOrder();
}

// Finds the grid column whose order name equals the active order and puts the sort arrow there. An
// order that belongs to no column hides the arrow.
void FrmLista::showOrder() {
  QHeaderView* header = grid_->horizontalHeader();
  // Lowered because it is compared exactly with the names from gridOrderName(), which must be
  // lower case to match.
  const std::string tag = xbase::asciiLowered(workspace_.require(app::kPlayerAlias).order());
  const data::ColumnOrders& orders = handlers_->columnOrders();
  // An index tag wins; the column sorted through the list counts only when the table has no tag
  // set.
  const std::string active = !tag.empty() ? tag : orders.listColumn();
  for (int column = 0; column < Browse::kColumns; ++column) {
    const std::string name = gridOrderName(kGridColumns[static_cast<std::size_t>(column)]);
    // With no active order nothing matches, and the loop runs out to the line that hides the
    // arrow.
    if (active.empty() || name != active) continue;
    bool descending = data::ordersDescending(workspace_, name);
    // A list in force can run against the column's usual direction: a column that normally
    // descends shows an ascending arrow when its list is reversed. With a tag active the list's
    // direction is not looked at.
    if (tag.empty() && orders.listReversed()) descending = !descending;
    header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    return;
  }
  header->setSortIndicatorShown(false);
}

void FrmLista::exportCsv() {
  RD_ROUTINE("RD_CSVJUG");
  QFileDialog dialog(this, tr8("Exportar la lista visible a CSV"),
                     QDir::current().filePath(QString::fromLatin1(report::kCsvFile)),
                     tr8("Ficheros CSV (*.csv)"));
  dialog.setObjectName(QStringLiteral("dlgExportarCsv"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Completes a name typed without an extension: "lista" is saved as "lista.csv".
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = dialog.selectedFiles().front();
  app::Outcome<> written;
  {
    // The block ends the busy cursor before the failure message can open; written is declared
    // outside it so that the result outlives the block.
    const BusyCursor busy;
    // The writer takes the path as bytes, so the chosen name goes through Qt's file name encoding;
    // the message below uses cp() instead, as text to be read.
    written = report::writeCsvListing(workspace_, gridExportColumns(),
                                      QFile::encodeName(chosen).toStdString(), false, std::nullopt);
  }
  if (!written) {
    dialogs_.stop(app::translate("No se pudo guardar el fichero") + " " + cp(chosen) + ": " +
                      written.reason(),
                  "");
  }
}

void FrmLista::openTournamentsPage() {
  RD_ROUTINE("FIDELOWT");
  const std::string path = data::dataPath(state_.dataFolder, "torneos.htm");
  // Checked first so that a missing page gives a message instead of an attempt to open it. The
  // document is opened under the path findPath() returns, not the one put together here.
  if (xbase::Workspace::fileExists(path)) {
    shell_.openFoundDocument(xbase::findPath(path));
  } else {
    dialogs_.information(app::translate("No existe el fichero TORNEOS.HTM"), "");
  }
}

void FrmLista::about() { dialogs_.information(aboutText(), programName()); }

void FrmLista::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set at each showing, so the arrow and page keys work in the grid at once without a click.
  grid_->setFocus();
}

}  // namespace ui
