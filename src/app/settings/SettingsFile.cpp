#include "app/settings/SettingsFile.h"

#include <filesystem>

#include "xbase/base/FailureCodes.h"
#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"

namespace app {
namespace {

IniOpenResult failure(int osCode) {
  IniOpenResult r;
  r.osCode = osCode;
  return r;
}

std::string joinPath(const std::string& folder, const char* name) {
  return xbase::os::utf8Path(xbase::os::fsPath(folder) / name);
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
  if (xbase::folderExists(path)) return failure(xbase::oscode::kAccessDenied);
  xbase::OsFile file;
  if (!file.openReadOnly(path)) return failure(file.osCode());
  // A program holding the file exclusively shares it with nobody.
  if (!file.lockShared()) return failure(file.osCode());

  std::string text;
  char buf[8192];
  int osCode = 0;
  while (text.size() < IniFile::kMaxFileBytes) {
    const long long n = xbase::os::readAt(file.handle(), text.size(), buf, sizeof buf, osCode);
    if (n < 0) return failure(osCode);
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  IniOpenResult r;
  r.ini = IniFile::parse(text);
  return r;
}

void readSettings(ModuleState& state, Dialogs& dialogs, const std::string& folder) {
  const std::string path = joinPath(folder, kSettingsFileName);
  if (xbase::os::kindOf(xbase::findPath(path)) == xbase::os::Kind::None) return;

  IniOpenResult opened = openIniFile(path);
  if (!opened.ini) {
    dialogs.information(iniOpenErrorText(opened.osCode), "");
    // Whole strings moved in: assigning the char pointers draws a false -Wrestrict alarm from
    // g++ 12 in optimised builds.
    state.listSection = std::string(kDefaultLista);
    state.dataFolder = std::string(kDefaultPathFichs);
    state.listTitle = std::string(kDefaultTitLista);
    return;
  }
  const IniFile& ini = *opened.ini;
  state.listSection = ini.get("LISTA", "LISTA", kDefaultLista);
  state.dataFolder = ini.get(state.listSection, "PATHFICHS", kDefaultPathFichs);
  state.listTitle = ini.get(state.listSection, "TITLISTA", kDefaultTitLista);
}

}  // namespace app
