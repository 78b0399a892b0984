#include "main/InstalledFiles.h"

namespace app::startup {

std::string installedCatalogueFolder(const std::filesystem::path& program) {
  return (program.parent_path() / RANKDESK_CATALOGUE_FROM_BIN).lexically_normal().string();
}

std::filesystem::path runningProgram() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

}  // namespace app::startup
