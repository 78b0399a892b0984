// ErrorLog: the HTML error log "ErrorLog.htm" in the program's folder, one entry per reported
// failure, appended across runs.
//
// appendErrorLog() opens the log, creating it with its head when it does not exist, writes one
// entry at its end and closes it again; nothing is kept open between calls. The log never ends
// with closing tags, so the next entry simply follows the last rule. Lines end in CR LF; the
// texts are Windows-1252 bytes, written unconverted. No Qt: the caller passes the GUI
// library's version text and the clock.
#pragma once

#include <string>

#include "app/core/Ports.h"

namespace app {

// A local date and time, as the entry's "Date:" and "Time: " show them.
struct LogTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  static LogTime now();  // the local clock
};

constexpr const char* kErrorLogName = "ErrorLog.htm";

// folder + one separator + "ErrorLog.htm"; the folder is taken as it stands.
std::string errorLogPath(const std::string& folder);

// The log's head as written when the log is created: title line with the style block, the
// heading, the rule. The title is our caption, "<br>", then guiVersion.
std::string errorLogHead(const std::string& guiVersion);

// One entry for a failure message (failureMessage(): first line, blank line, call chain).
std::string errorLogEntry(const std::string& message, const LogTime& when);

enum class LogOutcome {
  Written,       // the entry is at the end of the log
  CannotCreate,  // no log and it could not be created; dialogs were told
  CannotOpen,    // a log exists but could not be opened for writing
  CannotWrite,   // the write failed (a full disk); the log is as it was
};

// Appends the entry for message to the log in folder. When the log cannot be created the stop
// box "Can`t open errorlog file " + path (title "Error") goes through dialogs. A new log is
// written with its head beside its name and renamed into place, and a failed append is cut off,
// so the log is never left empty, without its head or with half an entry; an empty log gets
// its head. An entry that cannot be written is printed on stderr ("Can`t write errorlog file "
// + path + " (DOS Error n)", then the message).
LogOutcome appendErrorLog(const std::string& folder, const std::string& guiVersion,
                          const std::string& message, const LogTime& when, Dialogs& dialogs);

}  // namespace app
