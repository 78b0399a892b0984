#include "app/settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "xbase/base/FailureCodes.h"
#include "xbase/base/FileLookup.h"

namespace app {
namespace {

// Closes the descriptor on every path out of openIniFile.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;

 private:
  int fd_;
};

IniOpenResult failure(int err) {
  IniOpenResult r;
  r.osCode = xbase::osCodeOf(err);
  return r;
}

std::string joinPath(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

std::string iniOpenErrorText(int osCode) {
  const std::string code = std::to_string(osCode);
  std::string text = "Error opening a file INI. DOS ERROR: ";
  text.append(code.size() < 2 ? 2 - code.size() : 0, ' ');  // the code takes two places
  text += code;
  return text;
}

IniOpenResult openIniFile(const std::string& path) {
  const int fd = ::open(xbase::findPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failure(errno);
  FdGuard guard(fd);

  struct stat st {};
  if (::fstat(fd, &st) != 0) return failure(errno);
  if (S_ISDIR(st.st_mode)) return failure(EISDIR);
  // A program holding the file exclusively shares it with nobody.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) return failure(errno);

  std::string text;
  char buf[8192];
  while (text.size() < IniFile::kMaxFileBytes) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure(errno);
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  IniOpenResult r;
  r.ini = IniFile::parse(text);
  return r;
}

void readSettings(ModuleState& state, Dialogs& dialogs, const std::string& folder) {
  const std::string path = joinPath(folder, kSettingsFileName);
  std::error_code ec;
  if (!std::filesystem::exists(xbase::findPath(path), ec)) return;

  IniOpenResult opened = openIniFile(path);
  if (!opened.ini) {
    dialogs.information(iniOpenErrorText(opened.osCode), "");
    // Whole strings moved in: assigning the char pointers draws a false -Wrestrict alarm from
    // g++ 12 in optimised builds.
    state.cLista = std::string(kDefaultLista);
    state.cPathFichs = std::string(kDefaultPathFichs);
    state.cTitLista = std::string(kDefaultTitLista);
    return;
  }
  const IniFile& ini = *opened.ini;
  state.cLista = ini.get("LISTA", "LISTA", kDefaultLista);
  state.cPathFichs = ini.get(state.cLista, "PATHFICHS", kDefaultPathFichs);
  state.cTitLista = ini.get(state.cLista, "TITLISTA", kDefaultTitLista);
}

}  // namespace app
