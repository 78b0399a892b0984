/*
 * Turns a plain Return or Enter on a focused button into a click. The filter sits on the
 * application object, so it sees a key press before the button does: returning true swallows the
 * key, false lets it travel on.
 */
#include "ui/ReturnKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {

class ReturnPresses : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Keypad Enter carries KeypadModifier, which is therefore ignored; Shift+Return or Ctrl+Return
    // passes through.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (button == nullptr || !button->isEnabled()) return false;
    // Check boxes and radio buttons are QAbstractButtons too, but are left alone.
    if (qobject_cast<QPushButton*>(button) == nullptr &&
        qobject_cast<QToolButton*>(button) == nullptr) {
      return false;
    }
    // A held key clicks once; its repeats are swallowed without a click.
    if (!key->isAutoRepeat()) button->click();
    return true;
  }
};

}  // namespace

void pressFocusedButtonsWithReturn() {
  static ReturnPresses* filter = nullptr;
  if (filter != nullptr) return;
  filter = new ReturnPresses(QApplication::instance());
  QApplication::instance()->installEventFilter(filter);
}

}  // namespace ui
