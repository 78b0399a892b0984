// InstalledFiles: where the files installed with the program lie, found from the program's own
// place, so that an installation under any prefix (a package in /usr, a build installed in
// /usr/local or a private folder) finds its own files. Pure functions.
#pragma once

#include <filesystem>
#include <string>

namespace app::startup {

// The installed catalogue folder of a program at `program`: share/rankdesk/i18n beside the
// program's bin folder.
std::string installedCatalogueFolder(const std::filesystem::path& program);

// The running program's path; empty when the system does not tell.
std::filesystem::path runningProgram();

}  // namespace app::startup
