/*
 * Picks the log's folder by probing the file system, and makes a folder on request. The state path
 * comes from the environment alone; when it is empty, errorLogPlace() keeps the program's folder
 * even if that cannot be written.
 */
#include "app/failure/ErrorLogPlace.h"

#include <filesystem>
#include <system_error>

#include "app/failure/ErrorLog.h"
#include "xbase/base/Os.h"

namespace app {

std::string userStateFolder(const std::function<const char*(const char*)>& env) {
  const char* state = env("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/rankdesk";
  const char* home = env("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.local/state/rankdesk";
}

LogPlace errorLogPlace(const std::string& programFolder, const std::string& stateFolder) {
  namespace os = xbase::os;
  const std::string log = errorLogPath(programFolder);
  const os::Kind kind = os::kindOf(log);
  // An existing log file is judged by its own writability, so one in a read-only folder still
  // counts; otherwise the folder decides.
  const bool here = kind == os::Kind::File ? os::writable(log)
                                           : os::kindOf(programFolder) == os::Kind::Folder &&
                                                 os::writable(programFolder);
  if (here || stateFolder.empty()) return {programFolder, false};
  return {stateFolder, true};
}

bool makeLogFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = xbase::os::fsPath(folder);
  // A folder already there keeps its mode; below, 0700 goes to the last folder of the path, not to
  // parents made with it.
  if (fs::is_directory(path, ec)) return true;
  fs::create_directories(path, ec);
  if (ec) return false;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, ec);
  return true;
}

}  // namespace app
