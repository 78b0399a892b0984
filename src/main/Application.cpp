/*
 * Event delivery is wrapped in one try block, and a failure raised by a handler goes to a
 * process-wide sink, created on first use, which setFailureSink swaps.
 */
#include "main/Application.h"

#include <cstdlib>
#include <iostream>
#include <utility>

namespace app::startup {

namespace {
Application::FailureSink& sink() {
  static Application::FailureSink instance;
  return instance;
}
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const xbase::FailureError& e) {
    // Calling an empty std::function would throw std::bad_function_call, so the unset sink is
    // dealt with first.
    if (!sink()) {
      std::cerr << "rankdesk: " << e.what() << "\n";
      std::exit(1);
    }
    sink()(e);
    return true;
  }
}

Application::FailureSink Application::setFailureSink(FailureSink s) {
  return std::exchange(sink(), std::move(s));
}

}  // namespace app::startup
