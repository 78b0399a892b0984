/*
 * Each kind of box ends in show(), which writes a line and returns, so no call waits for a user
 * and the value returned stands for the answer.
 */
#include "main/AutoConfirmDialogs.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "app/codepage/Cp1252.h"

namespace app::startup {

bool autoConfirmRequested() {
  const char* value = std::getenv(kAutoConfirmVariable);
  // Exactly "1" is accepted: an unset variable, "" and "true" all give false.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

void AutoConfirmDialogs::show(const std::string& title, const std::string& text) {
  out_ << toUtf8(title) << ": " << toUtf8(text) << "\n";
  // Flushed per message, so the line has left the stream's buffer if the process ends abruptly.
  out_.flush();
}

void AutoConfirmDialogs::information(const std::string& text, const std::string& title) {
  show(title, text);
}

void AutoConfirmDialogs::stop(const std::string& text, const std::string& title) {
  show(title, text);
}

bool AutoConfirmDialogs::question(const std::string& text, const std::string& title) {
  show(title, text);
  return false;
}

std::string AutoConfirmDialogs::input(const std::string& prompt, const std::string& title,
                                      const std::string&) {
  show(title, prompt);
  return {};
}

}  // namespace app::startup
