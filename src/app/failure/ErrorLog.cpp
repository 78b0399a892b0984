#include "app/failure/ErrorLog.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "app/core/HtmlText.h"
#include "xbase/base/Os.h"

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

bool writeAll(std::FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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
  const bool exists = xbase::os::kindOf(path) != xbase::os::Kind::None;

  std::FILE* file = nullptr;
  std::string bytes;
  if (exists) {
    file = xbase::os::openStream(path, "r+b");
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) {
      if (file != nullptr) std::fclose(file);
      return LogOutcome::CannotOpen;
    }
  } else {
    file = xbase::os::openStream(path, "wb");
    if (file == nullptr) {
      dialogs.stop("Can`t open errorlog file " + path, "Error");
      return LogOutcome::CannotCreate;
    }
    bytes = errorLogHead(guiVersion);
  }
  bytes += errorLogEntry(message, when);
  // A write that fails leaves nothing to report to: the failure itself is shown next.
  writeAll(file, bytes);
  std::fclose(file);
  return LogOutcome::Written;
}

}  // namespace app
