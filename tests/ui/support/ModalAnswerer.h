// ModalAnswerer: answers the modal windows a test's action opens, one step per window.
//
// A test queues steps, then triggers the action that opens modal windows (message boxes, the
// input box, the cell editor, a dialog). While the action's nested event loop runs, zero
// timers look at QApplication::activeModalWidget(); when it matches the first queued step,
// the step is taken off the queue and run on it. Steps may open further modal windows, which
// later steps answer. The answerer lives on the test's stack; at its end every step must have
// run, otherwise the test fails. A window that never matches is rejected after a fixed number
// of looks, so a wrong expectation fails the test instead of hanging it.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>

namespace uitest {

// What a message box showed.
struct BoxSeen {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString title;
  QString text;
  Qt::TextFormat textFormat = Qt::AutoText;
};

class ModalAnswerer : public QObject {
 public:
  using Match = std::function<bool(QWidget*)>;
  using Action = std::function<void(QWidget*)>;

  ModalAnswerer();
  ~ModalAnswerer() override;

  // Runs action on the next modal widget that satisfies match.
  ModalAnswerer& on(Match match, Action action, QString description);
  // Runs action on the next modal widget whose objectName is name.
  ModalAnswerer& onNamed(const QString& name, Action action);
  // Presses button on the next message box; records what it showed when seen is given.
  // REQUIRES: seen, when given, outlives the step.
  ModalAnswerer& answerBox(QMessageBox::StandardButton button, BoxSeen* seen = nullptr);

  bool done() const { return steps_.empty(); }
  // Drops the steps that have not run (a test that expected no window).
  void clear() { steps_.clear(); }

 private:
  struct Step {
    Match match;
    Action action;
    QString description;
  };
  void look();
  void scheduleLook();

  std::deque<Step> steps_;
  int looks_ = 0;
};

}  // namespace uitest
