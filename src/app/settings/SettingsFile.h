// SettingsFile: start-up reading of "rankdesk.ini", which names the rating list in force, its
// data folder and its title.
//
// readSettings() runs once, before the language window is built. It reads the file whole,
// fills the settings members of the caller's ModuleState and keeps nothing; the file is never
// written. The only failure it reports is a file that exists but cannot be opened, with an
// information box whose OS code follows the Windows numbering the message has always shown.
#pragma once

#include <string>

#include "app/core/ModuleState.h"
#include "app/core/Outcome.h"
#include "app/core/Ports.h"
#include "app/settings/IniFile.h"

namespace app {

constexpr const char* kSettingsFileName = "rankdesk.ini";
constexpr const char* kDefaultListSection = "ELOZKFJL04";
constexpr const char* kDefaultDataFolder = ".";
constexpr const char* kDefaultListTitle = "Lista Elo ZKF";

// "Error opening a file INI. DOS ERROR: " + osCode right-aligned in two characters.
// REQUIRES: osCode >= 0 (wider codes are written whole).
std::string iniOpenErrorText(int osCode);

// Opens `path` for reading (a shared lock: a file held exclusively elsewhere cannot be read)
// and parses it; when it cannot be read, the reason is iniOpenErrorText of the failure's
// Windows OS code. REQUIRES: the caller has checked that something exists at `path`.
Outcome<IniFile> openIniFile(const std::string& path);

// Fills state.listSection, dataFolder and listTitle from folder/rankdesk.ini. No file there:
// nothing changes. A file that cannot be opened: the message via dialogs.information with an empty
// title, then the defaults.
void readSettings(ModuleState& state, Dialogs& dialogs, const std::string& folder = ".");

}  // namespace app
