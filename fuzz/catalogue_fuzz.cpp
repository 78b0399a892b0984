// Feeds arbitrary bytes to the catalogue decoder, then looks texts up in what it accepted.
// A decoded catalogue whose keys are strictly ascending must find each key where it stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/i18n/Catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto cat = app::Catalogue::parse(bytes);
  if (!cat) return 0;

  const auto& entries = cat->entries();
  bool ascending = true;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (app::compareBytes(entries[i - 1].key, entries[i].key) >= 0) ascending = false;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto pos = cat->find(entries[i].key);
    if (ascending && pos != i) __builtin_trap();
    if (pos && entries[*pos].key != entries[i].key) __builtin_trap();
    (void)cat->translate(entries[i].key);
  }
  // Texts taken from the input itself, found or not.
  for (std::size_t len = 0; len <= 8 && len <= size; ++len) {
    const std::string text(bytes.substr(size - len));
    const auto pos = cat->find(text);
    if (pos && entries[*pos].key != text) __builtin_trap();
  }
  return 0;
}
