/*
 * Builds a catalogue as one string: a fixed-size header, then a key and a translation for each
 * entry, each behind its own length field. The layout has no index, so the bytes follow the order
 * of the entries exactly.
 */
#include "CatalogueWriter.h"

#include <algorithm>

namespace app {
namespace {

// Writes `text` into a zero-padded field of `size` bytes at `offset`, keeping one zero.
void putField(std::string& header, std::size_t offset, std::size_t size, std::string_view text) {
  // A 50-byte field takes at most 49 bytes of text.
  const std::size_t n = std::min(text.size(), size - 1);
  // Replaces n bytes by n bytes, so the header keeps its size and the later offsets stay right.
  header.replace(offset, n, text.substr(0, n));
}

}  // namespace

std::string encodeCatalogueHeader(const CatalogueHeaderTexts& texts, std::int32_t count) {
  std::string header(kCatalogueHeaderSize, '\0');
  header.replace(0, std::min<std::size_t>(texts.signature.size(), 5), texts.signature.substr(0, 5));
  putField(header, 5, 50, texts.text1);
  putField(header, 55, 50, texts.language);
  putField(header, 105, 50, texts.text3);
  putField(header, 155, 10, texts.text4);
  // The count is stored with its lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
  const auto v = static_cast<std::uint32_t>(count);
  for (std::size_t i = 0; i < 4; ++i) {
    header[kCatalogueCountOffset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  return header;
}

std::string encodeLengthField(long length) {
  std::string digits = std::to_string(length);
  // A longer number is not cut and would shift all that follows it.
  if (digits.size() < kCatalogueLengthFieldSize) {
    digits.insert(0, kCatalogueLengthFieldSize - digits.size(), ' ');
  }
  return digits;
}

std::string encodeCatalogueText(const std::optional<std::string>& text) {
  if (!text) return encodeLengthField(0);
  // The length counts the zero byte, so "abc" gives 4 and an empty text 1, which keeps it apart
  // from an absent one.
  std::string out = encodeLengthField(static_cast<long>(text->size() + 1));
  out += *text;
  out.push_back('\0');
  return out;
}

std::string encodeCatalogue(const std::vector<CatalogueEntry>& entries,
                            const CatalogueHeaderTexts& texts) {
  std::string out = encodeCatalogueHeader(texts, static_cast<std::int32_t>(entries.size()));
  for (const CatalogueEntry& e : entries) {
    out += encodeCatalogueText(e.key);
    out += encodeCatalogueText(e.translation);
  }
  return out;
}

void sortCatalogueEntries(std::vector<CatalogueEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const CatalogueEntry& a, const CatalogueEntry& b) {
                     return compareBytes(a.key, b.key) < 0;
                   });
}

}  // namespace app
