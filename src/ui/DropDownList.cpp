#include "ui/DropDownList.h"

#include <QAbstractItemView>
#include <QScreen>
#include <algorithm>

namespace ui {

DropDownList::DropDownList(int listHeight, QWidget* parent)
    : QComboBox(parent), listHeight_(listHeight) {
  setEditable(false);
}

void DropDownList::showPopup() {
  // The list's own height is what limits it, not a count of items.
  setMaxVisibleItems(std::max(1, count()));
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  if (popup == this->window()) return;  // no list window was opened
  const int height = std::min(popup->height(), listHeight_);
  const QPoint below = mapToGlobal(QPoint(0, this->height()));
  int top = below.y();
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    if (top + height > area.bottom() + 1 && mapToGlobal(QPoint(0, 0)).y() - height >= area.top())
      top = mapToGlobal(QPoint(0, 0)).y() - height;
  }
  popup->setGeometry(below.x(), top, std::max(popup->width(), width()), height);
}

}  // namespace ui
