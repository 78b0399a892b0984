/*
 * Derives the catalogue folder from the program's path as text, without looking at the disk, and
 * builds that path from the folder the system reports.
 */
#include "main/InstalledFiles.h"

#include "xbase/base/Os.h"

namespace app::startup {

std::string installedCatalogueFolder(const std::filesystem::path& program) {
  return (program.parent_path() / RANKDESK_CATALOGUE_FROM_BIN).lexically_normal().string();
}

std::filesystem::path runningProgram() {
  const std::string folder = xbase::os::programFolder();
  return folder.empty() ? std::filesystem::path() : xbase::os::fsPath(folder) / "rankdesk";
}

}  // namespace app::startup
