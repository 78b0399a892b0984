/*
 * Shows the program's byte-string messages in modal Qt boxes and hands back the user's answer.
 * Each call looks for an owner window, converts its texts to QString and returns once the box is
 * closed.
 */
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>

#include "app/codepage/Cp1252.h"
#include "ui/InputBox.h"
#include "ui/MessageBox.h"
#include "ui/WindowRules.h"

namespace ui {
namespace {

QMessageBox::StandardButton showBox(QWidget* owner, QMessageBox::Icon icon, const std::string& text,
                                    const std::string& title,
                                    QMessageBox::StandardButtons buttons) {
  return showMessageBox(owner, icon, qs(text), qs(title), buttons);
}

}  // namespace

QWidget* QtDialogs::owner() const {
  // A QPointer turns null when its window is destroyed, so a parent that is gone counts as none
  // given. An open modal window is preferred, so that a new box belongs to the one the user is in.
  if (parent_) return parent_.data();
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

void QtDialogs::information(const std::string& text, const std::string& title) {
  showBox(owner(), QMessageBox::Information, text, title, QMessageBox::Ok);
}

void QtDialogs::stop(const std::string& text, const std::string& title) {
  showBox(owner(), QMessageBox::Critical, text, title, QMessageBox::Ok);
}

bool QtDialogs::question(const std::string& text, const std::string& title) {
  // Only Yes gives true; whatever else ends the box counts as No.
  return showBox(owner(), QMessageBox::Question, text, title, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

bool QtDialogs::questionAbout(const std::string& before, const std::string& tableText,
                              const std::array<char32_t, 256>* characters, const std::string& after,
                              const std::string& title) {
  // The middle part is decoded with its own character table, so the three parts are converted
  // separately and showBox, which takes one byte string, is bypassed.
  const QString text =
      qs(before) + QString::fromStdString(app::toUtf8(tableText, characters)) + qs(after);
  return showMessageBox(owner(), QMessageBox::Question, text, qs(title),
                        QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::string QtDialogs::input(const std::string& prompt, const std::string& title,
                             const std::string& initial) {
  InputBox box(prompt, title, initial, owner());
  // Cancelling gives an empty string, the same result as accepting an empty text.
  return box.exec() == QDialog::Accepted ? box.text() : std::string();
}

}  // namespace ui
