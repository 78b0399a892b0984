// ErrorLogPlace: which folder the error log is kept in.
//
// The log belongs in the program's folder. An installed program's folder (/usr/bin) cannot be
// written, so there the log goes to the user's state folder instead, as the XDG base directory
// rules name it: $XDG_STATE_HOME/rankdesk, or ~/.local/state/rankdesk when that is not set (or
// not an absolute path). Pure functions apart from the checks on the file system; the folder is
// made only when a log is written there.
#pragma once

#include <functional>
#include <string>

namespace app {

// The user's state folder for the program; empty when the environment names no home.
// env reads an environment variable (nullptr: unset).
std::string userStateFolder(const std::function<const char*(const char*)>& env);

// Where the log is kept: the program's folder when its log there can be written (or made), else
// stateFolder when one is given; fallback tells which.
struct LogPlace {
  std::string folder;
  bool fallback = false;
};
LogPlace errorLogPlace(const std::string& programFolder, const std::string& stateFolder);

// Makes folder and the folders above it when missing (the state folder is private: 0700);
// false when it cannot.
bool makeLogFolder(const std::string& folder);

}  // namespace app
