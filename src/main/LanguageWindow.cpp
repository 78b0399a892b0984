#include "main/LanguageWindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <utility>

#include "ui/WindowRules.h"

namespace app::startup {

LanguageWindow::LanguageWindow(const std::string& title, std::function<void(int)> onOk)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName("FrmIdioma");
  setWindowTitle(ui::qs(title));
  setWindowIcon(ui::appIcon());
  setFixedSize(kWidth, kHeight);
  move(0, 0);
  ui::applyControlFont(this);
  ui::refuseClose(this);

  auto* label = new QLabel(ui::qs("Idioma / Hizkuntza"), this);
  label->setObjectName("lblIdioma");
  label->setGeometry(50, 10, 200, 24);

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
    options_.addButton(option, i + 1);
  }
  options_.button(1)->setChecked(true);

  auto* ok = new QPushButton(ui::qs("Ok"), this);
  ok->setObjectName("btnIdioma");
  ok->setGeometry(50, 120, 120, 25);
  connect(ok, &QPushButton::clicked, this, [this, onOk = std::move(onOk)] { onOk(value()); });
}

int LanguageWindow::value() const { return options_.checkedId(); }

void centreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize outer = window->frameGeometry().size();
  window->move(area.x() + (area.width() - outer.width()) / 2,
               area.y() + (area.height() - outer.height()) / 2);
}

}  // namespace app::startup
