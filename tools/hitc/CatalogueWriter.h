// CatalogueWriter: encodes translation tables as ".hit" catalogue files (layout in
// Catalogue.h), for the catalogue compiler and for tests that need byte-exact files.
//
// Pure functions returning the encoded bytes; the caller writes them where it likes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/i18n/Catalogue.h"

namespace app {

// The header's text fields. Each is cut to fit its field with its terminating zero.
struct CatalogueHeaderTexts {
  std::string signature{kCatalogueSignature};  // 5 bytes as written, unchecked
  std::string text1;                           // offset 5, 50 bytes
  std::string language;                        // offset 55, 50 bytes
  std::string text3;                           // offset 105, 50 bytes
  std::string text4;                           // offset 155, 10 bytes
};

// The 172-byte header with `count` as its entry count.
std::string encodeCatalogueHeader(const CatalogueHeaderTexts& texts, std::int32_t count);

// An 8-byte length field: `length` right-aligned, blank-padded.
// REQUIRES: -9999999 <= length <= 99999999.
std::string encodeLengthField(long length);

// One text: absent = length field 0; present = length (bytes + 1), the bytes, a zero byte.
std::string encodeCatalogueText(const std::optional<std::string>& text);

// A whole file: header with the number of entries, then the entries in the order given (the
// caller sorts them; sortCatalogueEntries does).
std::string encodeCatalogue(const std::vector<CatalogueEntry>& entries,
                            const CatalogueHeaderTexts& texts = {});

// Sorts entries into the order the lookup needs: unsigned bytes of the key, a prefix first.
void sortCatalogueEntries(std::vector<CatalogueEntry>& entries);

}  // namespace app
