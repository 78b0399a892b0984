#include "ui/HyperLink.h"

#include <QMouseEvent>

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
  setFocusPolicy(Qt::NoFocus);
  setTextFormat(Qt::PlainText);
  setAlignment(kStaticTextAlignment);
}

void HyperLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    shell_.openUrl(address_);
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace ui
