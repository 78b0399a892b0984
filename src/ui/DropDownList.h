// DropDownList: a choose-only drop-down list whose open list has the height it is given.
//
// Styles that open a combo box's list over the box itself ignore its visible-items setting and
// may open a long list at the screen's full height. This list opens below the box (above it
// when the screen has no room below), at most listHeight pixels high and shorter when its
// items need less; the rest scrolls, with a scroll bar. With nothing chosen, the first Down
// in the open list chooses the first item. Owned by its parent widget.
#pragma once

#include <QComboBox>

namespace ui {

class DropDownList : public QComboBox {
 public:
  // REQUIRES: listHeight >= 1.
  DropDownList(int listHeight, QWidget* parent);

  int listHeight() const { return listHeight_; }

  void showPopup() override;

 private:
  int listHeight_;
};

}  // namespace ui
