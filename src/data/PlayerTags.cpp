/*
 * Both lookups scan kPlayerTags from the front; the tag "npar" orders the field "n_par", so a tag
 * name and a field name are not interchangeable.
 */
#include "data/PlayerTags.h"

#include "xbase/base/AsciiCase.h"

namespace data {

const PlayerTag* playerTagNamed(std::string_view name) {
  for (const PlayerTag& tag : kPlayerTags) {
    if (xbase::equalsIgnoringAsciiCase(tag.name, name)) return &tag;
  }
  return nullptr;
}

const PlayerTag* playerTagOfField(std::string_view field) {
  for (const PlayerTag& tag : kPlayerTags) {
    if (xbase::equalsIgnoringAsciiCase(tag.field, field)) return &tag;
  }
  return nullptr;
}

}  // namespace data
