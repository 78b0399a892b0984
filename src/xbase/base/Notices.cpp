/*
 * Passes a notice to the one handler the process shares, or prints it on stderr while that handler
 * is empty. Choosing the template and filling in the names are separate steps, so a translation
 * can go between them.
 */
#include "xbase/base/Notices.h"

#include <iostream>
#include <mutex>
#include <utility>

namespace xbase {

namespace {

// Built on first use, so a call made during another file's static initialization finds it ready.
std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

NoticeHandler& handler() {
  static NoticeHandler h;
  return h;
}

void printOnStderr(const Notice& n) { std::cerr << noticeText(noticeTemplate(n), n) << '\n'; }

}  // namespace

std::string noticeTemplate(const Notice& n) {
  // Windows-1252: \xF3 is o with an acute accent.
  switch (n.why) {
    case JournalMismatch::OtherTable:
      return "El diario de cambios de %1 se escribi\xF3 para otra tabla y no se ha aplicado. "
             "Se ha guardado aparte como %2; la tabla se abre tal como est\xE1.";
    case JournalMismatch::OlderFormat:
      return "El diario de cambios de %1 es de una versi\xF3n anterior y no se puede comprobar; "
             "no se ha aplicado. Se ha guardado aparte como %2; la tabla se abre tal como "
             "est\xE1.";
    case JournalMismatch::FilesChanged:
      break;
  }
  // FilesChanged breaks out of the switch to here; only this text uses %3.
  return "El diario de cambios de %1 no se ha aplicado porque %3 ha cambiado desde que se "
         "escribi\xF3. Se ha guardado aparte como %2; la tabla se abre tal como est\xE1.";
}

std::string noticeText(const std::string& textTemplate, const Notice& n) {
  std::string out;
  for (std::size_t i = 0; i < textTemplate.size(); ++i) {
    // Any other '%' is copied as it stands, and inserted names are not scanned again: a path
    // holding "%2" stays intact.
    if (textTemplate[i] == '%' && i + 1 < textTemplate.size()) {
      const char c = textTemplate[i + 1];
      if (c == '1' || c == '2' || c == '3') {
        out += c == '1' ? n.table : c == '2' ? n.keptAs : n.file;
        ++i;
        continue;
      }
    }
    out += textTemplate[i];
  }
  return out;
}

NoticeHandler setNoticeHandler(NoticeHandler h) {
  std::lock_guard lock(handlerMutex());
  return std::exchange(handler(), std::move(h));
}

void notify(const Notice& n) {
  NoticeHandler h;
  {
    std::lock_guard lock(handlerMutex());
    // Copied so that the call runs unlocked: a handler that itself calls setNoticeHandler() would
    // otherwise deadlock on this non-recursive mutex. A handler just replaced may therefore still
    // be running in another thread.
    h = handler();
  }
  if (h) {
    h(n);
  } else {
    printOnStderr(n);
  }
}

}  // namespace xbase
