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
  // Styles that open the list over the box draw no scroll bar, only arrows for the items the
  // visible-items setting leaves out: this list is cut by its height, so it scrolls by a bar.
  view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (currentIndex() < 0) {
    // Nothing chosen: the first Down chooses the first item.
    view()->selectionModel()->clear();
    view()->setCurrentIndex(QModelIndex());
    view()->scrollToTop();
  } else {
    view()->scrollTo(view()->currentIndex());
  }
}

}  // namespace ui
