#include "app/failure/ErrorLog.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/core/HtmlText.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"

namespace app {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kCaption = "Rankdesk Error Log";
constexpr const char* kStyle =
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: "
    "#000000;}h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: "
    "bold;background-color: #f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;font-size: "
    "110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: "
    "normal;text-transform: none;text-decoration: none;}</style>";

std::string twoDigits(int n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? "0" + s : s;
}

std::string fourDigits(int n) {
  std::string s = std::to_string(n);
  while (s.size() < 4) s.insert(s.begin(), '0');
  return s;
}

// One written text: its trailing blanks removed, then "<BR>" and a line break. A text that
// ends in its own line break keeps it, so "<BR>" stands on a line of its own.
std::string logLine(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "<BR>" + kCrLf;
}

}  // namespace

LogTime LogTime::now() {
  std::time_t t = std::time(nullptr);
  const std::tm local = xbase::os::localTime(t);
  return LogTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                 local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string errorLogPath(const std::string& folder) {
  return folder + static_cast<char>(std::filesystem::path::preferred_separator) + kErrorLogName;
}

std::string errorLogHead(const std::string& guiVersion) {
  const std::string title = std::string(kCaption) + "<br>" + guiVersion;
  return "<HTML><HEAD><TITLE>" + title + "</TITLE></HEAD>" + kStyle + "<BODY>" + kCrLf +
         "<H1 Align=Center>" + title + "</H1><BR>" + kCrLf + "<HR>" + kCrLf;
}

std::string errorLogEntry(const std::string& message, const LogTime& when) {
  const std::string date =
      twoDigits(when.day) + "-" + twoDigits(when.month) + "-" + fourDigits(when.year);
  const std::string time =
      twoDigits(when.hour) + ":" + twoDigits(when.minute) + ":" + twoDigits(when.second);
  std::string entry = logLine("<p class=\"updated\">Date:" + date + "  Time: " + time);

  // The message's texts (file names, routine names) are text on the page, never markup.
  const std::size_t breaks = message.find("\r\n\r\n");
  entry += logLine(htmlEscaped(message.substr(0, breaks), false) + "</p>");
  if (breaks != std::string::npos) {
    std::size_t pos = breaks + 4;
    while (pos < message.size()) {
      std::size_t end = message.find("\r\n", pos);
      end = end == std::string::npos ? message.size() : end + 2;
      entry += logLine(htmlEscaped(message.substr(pos, end - pos), false));
      pos = end;
    }
  }
  return entry + "<HR>" + kCrLf;
}

LogOutcome appendErrorLog(const std::string& folder, const std::string& guiVersion,
                          const std::string& message, const LogTime& when, Dialogs& dialogs) {
  const std::string path = errorLogPath(folder);
  const std::string entry = errorLogEntry(message, when);
  // An entry the log cannot take is not lost without a word: it goes to stderr.
  auto untold = [&](int osCode) {
    std::string text = "Can`t write errorlog file " + path;
    if (osCode != 0) text += " (DOS Error " + std::to_string(osCode) + ")";
    text += "\n" + message;
    if (message.empty() || message.back() != '\n') text += '\n';
    std::fputs(text.c_str(), stderr);
  };

  xbase::OsFile log;
  if (log.openReadWrite(path)) {
    const std::uint64_t end = log.diskSize();
    // An empty log (one a full disk left before) gets its head as a new one does.
    if (end > 0) {
      if (log.writeThrough(end, entry.data(), entry.size())) return LogOutcome::Written;
      // A part-written entry is cut off: the log ends with whole entries.
      const int osCode = log.osCode();
      log.truncate(end);
      untold(osCode);
      return LogOutcome::CannotWrite;
    }
    log.close();
  } else if (xbase::os::kindOf(path) != xbase::os::Kind::None) {
    untold(log.osCode());
    return LogOutcome::CannotOpen;
  }

  // A new log is written whole beside its name and renamed onto it, so that it is never left
  // empty or without its head.
  const std::string part = path + ".part";
  xbase::OsFile fresh;
  if (!fresh.create(part)) {
    dialogs.stop("Can`t open errorlog file " + path, "Error");
    untold(fresh.osCode());
    return LogOutcome::CannotCreate;
  }
  const std::string bytes = errorLogHead(guiVersion) + entry;
  int osCode = 0;
  if (!fresh.writeThrough(0, bytes.data(), bytes.size())) osCode = fresh.osCode();
  fresh.close();
  if (osCode == 0 && xbase::renameFile(part, path, osCode)) return LogOutcome::Written;
  xbase::removeFile(part);
  untold(osCode);
  return LogOutcome::CannotWrite;
}

}  // namespace app
