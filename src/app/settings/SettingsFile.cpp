#include "app/settings/SettingsFile.h"

#include <filesystem>

#include "xbase/base/FileLookup.h"
#include "xbase/base/Os.h"
#include "xbase/base/OsFile.h"

namespace app {
namespace {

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

Outcome<IniFile> openIniFile(const std::string& path) {
  xbase::OsFile file;
  std::string text;
  // A program holding the file exclusively shares it with nobody.
  if (!file.openFileReadOnly(path) || !file.lockShared() ||
      !file.readUpTo(IniFile::kMaxFileBytes, text)) {
    return failed(iniOpenErrorText(file.osCode()));
  }
  return IniFile::parse(text);
}

void readSettings(ModuleState& state, Dialogs& dialogs, const std::string& folder) {
  const std::string path = joinPath(folder, kSettingsFileName);
  if (xbase::os::kindOf(xbase::findPath(path)) == xbase::os::Kind::None) return;

  const Outcome<IniFile> opened = openIniFile(path);
  if (!opened) {
    dialogs.information(opened.reason(), "");
    // Whole strings moved in: assigning the char pointers draws a false -Wrestrict alarm from
    // g++ 12 in optimised builds.
    state.listSection = std::string(kDefaultListSection);
    state.dataFolder = std::string(kDefaultDataFolder);
    state.listTitle = std::string(kDefaultListTitle);
    return;
  }
  const IniFile& ini = *opened;
  state.listSection = ini.get("LISTA", "LISTA", kDefaultListSection);
  state.dataFolder = ini.get(state.listSection, "PATHFICHS", kDefaultDataFolder);
  state.listTitle = ini.get(state.listSection, "TITLISTA", kDefaultListTitle);
}

}  // namespace app
