/*
 * Builds a window of fixed size with two radio buttons and an Ok button. The button ids are the
 * language numbers, so a click passes the checked id straight to the callback, and the window
 * itself stays open.
 */
#include "main/LanguageWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <utility>

#include "ui/OuterGeometry.h"
#include "ui/WindowRules.h"
#include "ui/WindowTitle.h"

namespace app::startup {

LanguageWindow::LanguageWindow(const std::string& title, std::function<void(int)> onOk)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrmIdioma");
  ui::setExactWindowTitle(this, ui::qs(title));
  setWindowIcon(ui::appIcon());
  ui::placeByOuterGeometry(this, QSize(kWidth, kHeight), std::nullopt, ui::Sizing::Fixed);
  ui::applyControlFont(this);
  ui::refuseClose(this);

  auto* label = new QLabel(ui::qs("Idioma / Hizkuntza"), this);
  label->setObjectName("lblIdioma");
  label->setGeometry(50, 10, 200, 24);
  label->setAlignment(ui::kStaticTextAlignment);

  // The radio group: options one below the other, 25 pixels apart, each 100 wide.
  auto* group = new QWidget(this);
  group->setObjectName("rdgIdioma");
  group->setGeometry(50, 40, 100, 50);
  group->setToolTip(ui::qs("Seleccione idioma / Aukeratu hizkuntza "));
  const char* const captions[] = {"Castellano", "Euskera"};
  for (int i = 0; i < 2; ++i) {
    auto* option = new QRadioButton(ui::qs(captions[i]), group);
    option->setObjectName(QString("rdgIdioma_%1").arg(i + 1));
    option->setGeometry(0, 25 * i, 100, 25);
    // The ids start at 1 because value() returns them as they are; the captions' order therefore
    // fixes which number each language has.
    options_.addButton(option, i + 1);
  }
  // One option is checked from the start, since checkedId() would give -1 with none checked.
  options_.button(1)->setChecked(true);

  auto* ok = new QPushButton(ui::qs("Ok"), this);
  ok->setObjectName("btnIdioma");
  ok->setGeometry(50, 120, 120, 25);
  // The connection keeps the callback, and the value is read at each click, not when the window is
  // built.
  connect(ok, &QPushButton::clicked, this, [this, onOk = std::move(onOk)] { onOk(value()); });
}

int LanguageWindow::value() const { return options_.checkedId(); }

}  // namespace app::startup
