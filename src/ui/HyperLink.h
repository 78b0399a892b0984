// HyperLink: a label that opens a web address when clicked.
//
// Drawn in blue (0, 0, 255), underlined, on a transparent background, with a pointing-hand
// pointer. It takes the focus by Tab (a dotted frame shows it) and opens with Return, keypad
// Enter or Space as with a left click, which hands the address to the shell; the shell must
// outlive the link. Owned by its parent widget.
#pragma once

#include <QLabel>
#include <string>

#include "app/core/Ports.h"

namespace ui {

class HyperLink : public QLabel {
 public:
  // caption and address: Windows-1252.
  HyperLink(const std::string& caption, std::string address, app::Shell& shell, QWidget* parent);

  const std::string& address() const { return address_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string address_;
  app::Shell& shell_;
};

}  // namespace ui
