// PoFile: reads a gettext translation source (.po) and turns it into the entries of a ".hit"
// catalogue, as the catalogue compiler hitc writes them.
//
// compilePo() works on the caller's bytes and returns its own copies. Supported: comments,
// msgid / msgstr with multi-line strings, C escapes (\n \t \r \a \b \f \v \\ \" \' \? octal,
// \x hex), the charset of the header's Content-Type (UTF-8, Windows-1252 / CP1252, ASCII;
// UTF-8 when there is no header). Left out: the header entry, entries whose msgstr is empty,
// fuzzy entries, obsolete (#~) entries. Not supported, reported as errors: msgctxt, plural
// forms, duplicate msgids.
//
// The flag "#, empty-translation" marks an entry, written with an empty msgstr, whose
// translation is the empty text (a .po cannot otherwise tell that from "untranslated").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/Catalogue.h"

namespace hitc {

struct PoCompileResult {
  bool ok = false;
  std::vector<app::CatalogueEntry> entries;  // Windows-1252, sorted for the lookup
  std::string language;                      // the header's "Language:" value, if any
  int errorLine = 0;                         // 1-based line of the fault
  std::string error;                         // what is wrong there
};

// REQUIRES: nothing; any bytes give a result or an error naming a line.
PoCompileResult compilePo(std::string_view text);

}  // namespace hitc
