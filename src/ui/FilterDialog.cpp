/*
 * Asks for a province, a club, a year and two yes/no conditions and filters the player list by
 * them. runFilterDialog() resets the filter condition, runs the dialog and applies the filter once
 * the dialog is gone. The choices travel through the module state: the constructor fills the lists
 * from it and confirm() writes the choices back before accepting.
 */
#include "ui/FilterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

#include "app/failure/CallChain.h"
#include "data/FilterCondition.h"
#include "ui/DropDownList.h"
#include "ui/OuterGeometry.h"
#include "ui/WindowRules.h"

namespace ui {

namespace {

constexpr int kLeft = 235;
constexpr int kTop = 140;
constexpr int kOuterWidth = 309;
constexpr int kOuterHeight = 310;
constexpr int kComboHeight = 21;

QLabel* label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h) {
  auto* l = new QLabel(qs(text), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(x, y, w, h);
  l->setWordWrap(true);
  l->setAlignment(kStaticTextAlignment);
  return l;
}

// A choose-only list with nothing chosen; listHeight is the height of its open list.
QComboBox* combo(QWidget* parent, const char* name, const std::vector<std::string>& items, int x,
                 int y, int w, int listHeight) {
  auto* c = new DropDownList(listHeight, parent);
  c->setObjectName(QString::fromLatin1(name));
  for (const std::string& item : items) c->addItem(qs(item));
  // Must follow the filling: a combo box selects its first item when items are added to an empty
  // list, and that would count as a choice.
  c->setCurrentIndex(-1);
  c->setGeometry(x, y, w, kComboHeight);
  return c;
}

QCheckBox* check(QWidget* parent, const char* name, const char* text, int x, int y) {
  auto* c = new QCheckBox(qs(text), parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, 230, 30);
  c->setChecked(false);
  return c;
}

}  // namespace

FilterDialog::FilterDialog(app::ModuleState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      state_(state) {
  setObjectName(QStringLiteral("rd_elejugs"));
  setWindowTitle(QStringLiteral("Elegir jugadores"));
  setWindowIcon(appIcon());
  setModal(true);
  setSizeGripEnabled(false);
  applyControlFont(this);
  refuseClose(this);

  label(this, "lblProv", "Provincia", 40, 30, 80, 20);
  provinceBox_ = combo(this, "cbxProvs", state.provinceOptions, 130, 30, 130, 90);
  label(this, "lblClub", "Club", 40, 70, 80, 20);
  clubBox_ = combo(this, "cbxClubs", state.clubNames, 130, 70, 130, 200);
  // The hex escape ends only because "o" is no hex digit; a letter from a to f right after it
  // would be read as part of the escape.
  label(this, "lblAno", "Que han jugado a partir del a\xF1o", 40, 110, 120, 40);
  yearBox_ = combo(this, "cbxAnos", state.yearOptions, 170, 110, 90, 80);
  withGamesBox_ = check(this, "chkParLista", "Solo los que tienen partidas en la lista", 40, 150);
  womenBox_ = check(this, "chkMujeres", "Solo las mujeres", 40, 190);

  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("btnOk"));
  ok->setGeometry(100, 230, 100, 28);
  connect(ok, &QPushButton::clicked, this, [this] { confirm(); });

  placeByOuterGeometry(this, QSize(kOuterWidth, kOuterHeight), QPoint(kLeft, kTop),
                       Sizing::Resizable);
}

void FilterDialog::confirm() {
  // Stores positions counted from 1, with 0 for nothing chosen: index -1 becomes 0, the first item
  // 1, the third 3. The lists must therefore keep the order of the state's option lists.
  state_.chosenProvince = provinceBox_->currentIndex() + 1;
  state_.chosenClub = clubBox_->currentIndex() + 1;
  state_.chosenYear = yearBox_->currentIndex() + 1;
  state_.onlyWithGames = withGamesBox_->isChecked();
  state_.onlyWomen = womenBox_->isChecked();
  accept();
}

void runFilterDialog(QWidget* parent, xbase::Workspace& workspace, app::ModuleState& state,
                     data::GridPort& grid) {
  app::Routine guard("RD_ELEJUGS", __LINE__);
  // Starts from the condition for no choices at all, so nothing of an earlier filter is left in it
  // while the dialog runs.
  state.filterCondition = data::composeFilter({}).text;
  {
    // The block destroys the dialog before the filter is applied; by then confirm() has copied its
    // values into the state.
    FilterDialog dialog(state, parent);
    dialog.exec();
  }
  guard.at(__LINE__);
  data::applyPlayerFilter(workspace, state, grid);
}

}  // namespace ui
