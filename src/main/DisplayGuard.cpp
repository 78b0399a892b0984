/*
 * While the guard lives, Qt's messages are queued in a static list, and its destructor replays
 * them in order through the handler that was in force before. A fatal message ends the process at
 * once, leaving the queue unprinted.
 */
#include "main/DisplayGuard.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace app::startup {
namespace {

// Owns copies of the context's strings, since QMessageLogContext holds bare pointers.
struct HeldMessage {
  QtMsgType type;
  std::string file, function, category;
  int line;
  QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage>& held() {
  static std::vector<HeldMessage> messages;
  return messages;
}

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    std::fflush(stderr);
    std::_Exit(1);
  }
  // Qt may leave these pointers null, and a std::string cannot be built from null.
  held().push_back({type, context.file ? context.file : "",
                    context.function ? context.function : "",
                    context.category ? context.category : "", context.line, text});
}

}  // namespace

DisplayGuard::DisplayGuard() { previousHandler = qInstallMessageHandler(guardHandler); }

DisplayGuard::~DisplayGuard() {
  // Restored before the replay, so a message raised during it cannot grow the list being walked.
  qInstallMessageHandler(previousHandler);
  for (const HeldMessage& m : held()) {
    const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                     m.category.c_str());
    if (previousHandler) {
      previousHandler(m.type, context, m.text);
    } else {
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(m.type, context, m.text)));
    }
  }
  held().clear();
}

}  // namespace app::startup
