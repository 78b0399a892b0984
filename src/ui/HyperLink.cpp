/*
 * Makes a label act as a link: the constructor sets its look and focus policy, and the mouse and
 * key handlers both pass the stored address to the shell. Other input goes on to QLabel.
 */
#include "ui/HyperLink.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "ui/WindowRules.h"

namespace ui {

HyperLink::HyperLink(const std::string& caption, std::string address, app::Shell& shell,
                     QWidget* parent)
    : QLabel(qs(caption), parent), address_(std::move(address)), shell_(shell) {
  QFont f = controlFont();
  f.setUnderline(true);
  setFont(f);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(p);
  setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setTextFormat(Qt::PlainText);
  setAlignment(kStaticTextAlignment);
}

void HyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the label opens nothing, so a press can be cancelled by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    shell_.openUrl(address_);
  }
  QLabel::mouseReleaseEvent(event);
}

void HyperLink::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Keypad Enter carries KeypadModifier, so that bit is masked out; Ctrl+Return still falls
  // through to QLabel.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    shell_.openUrl(address_);
    // Returning without the base call keeps Return from also reaching a dialog's default button.
    return;
  }
  QLabel::keyPressEvent(event);
}

void HyperLink::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

}  // namespace ui
