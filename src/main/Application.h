// Application: the program's QApplication, the outermost catch of every event handler.
//
// A raised failure (xbase::FailureError) that leaves an event handler is caught in notify()
// and handed to the failure sink, which reports it and ends the program; the event counts as
// handled. Without a sink the failure is written to stderr and the process ends with code 1,
// since letting it unwind through Qt's event loop is not allowed. One Application per process;
// the sink is set by the Program that runs on it and cleared when that Program ends.
#pragma once

#include <QApplication>
#include <functional>

#include "xbase/base/Failure.h"

namespace app::startup {

class Application : public QApplication {
 public:
  using FailureSink = std::function<void(const xbase::FailureError&)>;

  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Installs the sink and returns the previous one.
  static FailureSink setFailureSink(FailureSink sink);
};

}  // namespace app::startup
