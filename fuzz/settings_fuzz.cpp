// Feeds arbitrary bytes to the settings-file reader and reads the viewer's keys from it.
// A value handed out instead of the default is never empty and never longer than the
// reader's limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings/IniFile.h"

namespace {

void check(const std::string& value, const char* fallback) {
  if (value == fallback) return;
  if (value.empty() || value.size() > app::IniFile::kMaxValueLength) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const app::IniFile ini = app::IniFile::parse(bytes);
  const std::string lista = ini.get("LISTA", "LISTA", "ELOZKFJL04");
  check(lista, "ELOZKFJL04");
  check(ini.get(lista, "PATHFICHS", "."), ".");
  check(ini.get(lista, "TITLISTA", "Lista Elo ZKF"), "Lista Elo ZKF");
  // Names taken from the input itself.
  const std::string_view tail = bytes.substr(size > 16 ? size - 16 : 0);
  check(ini.get(tail, tail, "-"), "-");
  return 0;
}
