/*
 * Works through a queue of steps with a chain of zero timers: on() starts the chain when the queue
 * is empty, and each look() books the next until no step is left. Only the front step is compared
 * with the active modal widget, so windows must appear in the order queued. A step runs inside the
 * loop of the window it answers.
 */
#include "ui/support/ModalAnswerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace uitest {
namespace {
// Looks without a match before the modal widget is given up; event-loop turns, not time.
constexpr int kMaxLooks = 20000;
}  // namespace

ModalAnswerer::ModalAnswerer() = default;

ModalAnswerer::~ModalAnswerer() {
  for (const Step& s : steps_) {
    ADD_FAILURE() << "modal window never seen: " << s.description.toStdString();
  }
}

ModalAnswerer& ModalAnswerer::on(Match match, Action action, QString description) {
  const bool idle = steps_.empty();
  steps_.push_back({std::move(match), std::move(action), std::move(description)});
  if (idle) scheduleLook();
  return *this;
}

ModalAnswerer& ModalAnswerer::onNamed(const QString& name, Action action) {
  return on([name](QWidget* w) { return w->objectName() == name; }, std::move(action),
            QStringLiteral("window named ") + name);
}

ModalAnswerer& ModalAnswerer::answerBox(QMessageBox::StandardButton button, BoxSeen* seen) {
  return on([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
            [button, seen](QWidget* w) {
              auto* box = qobject_cast<QMessageBox*>(w);
              // Read before the click, which closes the box.
              if (seen != nullptr)
                *seen = {box->icon(), box->windowTitle(), box->text(), box->textFormat()};
              QAbstractButton* b = box->button(button);
              if (b == nullptr) {
                ADD_FAILURE() << "message box has no such button: " << box->text().toStdString();
                // Closes the box all the same, so that the code waiting on it goes on and the test
                // can end.
                box->done(QMessageBox::Cancel);
                return;
              }
              b->click();
            },
            QStringLiteral("message box"));
}

// A fresh single-shot for every look: a step's action may run a nested event loop, in which a
// timer still inside its own handler would never fire again.
void ModalAnswerer::scheduleLook() {
  // With this as context, a pending look is dropped when the answerer is destroyed.
  QTimer::singleShot(0, this, [this] { look(); });
}

void ModalAnswerer::look() {
  if (steps_.empty()) return;
  // Booked before the action runs, because the action may block in another window's loop, where
  // this look must answer it.
  scheduleLook();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr || !steps_.front().match(modal)) {
    // Looks with no modal widget are not counted. The 20001st mismatch in a row rejects the
    // window, but the step stays queued.
    if (modal != nullptr && ++looks_ > kMaxLooks) {
      ADD_FAILURE() << "unexpected modal window " << modal->metaObject()->className() << " '"
                    << modal->objectName().toStdString() << "' while waiting for "
                    << steps_.front().description.toStdString();
      looks_ = 0;
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    }
    return;
  }
  looks_ = 0;
  // Taken off first, so that looks made during the action see the next step at the front.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step.action(modal);
}

}  // namespace uitest
