/*
 * Finds an open tag by name, opens its index file by path to reach the stored entries, and turns
 * raw keys into listing text. The TagInfo that findTag returns carries the path, key type and code
 * page openStored needs.
 */
#include "IndexTools.h"

#include <charconv>

#include "Command.h"
#include "xbase/cdx/CdxKey.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/DateText.h"

namespace xbtool {

std::optional<xbase::TagInfo> findTag(xbase::WorkArea& area, const std::string& name) {
  const std::string upper = xbase::cdxTagName(name);
  for (const xbase::TagInfo& t : area.tags()) {
    if (t.name == upper) return t;
  }
  return std::nullopt;
}

StoredTag openStored(const xbase::TagInfo& info) {
  StoredTag s;
  s.file = xbase::CdxFile::open(info.indexPath, false,
                                info.codePage ? &info.codePage->rank() : &xbase::collationRank());
  s.tag = s.file->tag(info.name);
  // The tag can be null here and is returned so; callers must test it.
  if (s.tag) {
    s.tag->setKeyKind(info.keyType == 'N' || info.keyType == 'D' ? xbase::CdxKeyKind::Binary
                                                                 : xbase::CdxKeyKind::Character,
                      info.codePage ? &info.codePage->toTable() : nullptr);
  }
  return s;
}

std::string shownKey(std::string_view key, char keyType, const xbase::TableCodePage* codePage) {
  // A numeric or date key of any other length falls through and is shown as text.
  if ((keyType == 'N' || keyType == 'D') && key.size() == 8) {
    const double n = xbase::cdxDecodeNumber(key);
    if (keyType == 'D') {
      xbase::Date d{static_cast<std::int32_t>(n)};
      return d.empty() ? std::string() : xbase::dateText(d);
    }
    char buf[32];
    // Gives the shortest text that reads back as the same double, without a terminating null,
    // hence the end pointer below.
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
  }
  std::string text(key);
  if (codePage) codePage->read(text);
  return shown(xbase::Value::character(std::move(text)));
}

}  // namespace xbtool
