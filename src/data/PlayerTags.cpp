#include "data/PlayerTags.h"

#include "xbase/text/CodePage.h"

namespace data {

namespace {

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto& lower = xbase::asciiLowerMap();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower[static_cast<unsigned char>(a[i])] != lower[static_cast<unsigned char>(b[i])])
      return false;
  }
  return true;
}

}  // namespace

const PlayerTag* playerTagNamed(std::string_view name) {
  for (const PlayerTag& tag : kPlayerTags) {
    if (sameIgnoringAsciiCase(tag.name, name)) return &tag;
  }
  return nullptr;
}

const PlayerTag* playerTagOfField(std::string_view field) {
  for (const PlayerTag& tag : kPlayerTags) {
    if (sameIgnoringAsciiCase(tag.field, field)) return &tag;
  }
  return nullptr;
}

}  // namespace data
