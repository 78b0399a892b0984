/*
 * Converts table texts to QString and back through the table's own code page, while a null page
 * hands the work to the Windows-1252 qs() and cp() of WindowRules. The way back goes by whole code
 * points, so a surrogate pair counts as one character.
 */
#include "ui/TableText.h"

#include "app/codepage/Cp1252.h"
#include "ui/WindowRules.h"

namespace ui {

QString qs(const std::string& text, const xbase::TableCodePage* page) {
  if (page == nullptr) return qs(text);
  return QString::fromStdString(app::toUtf8(text, &page->characters()));
}

std::string cp(const QString& text, const xbase::TableCodePage* page) {
  if (page == nullptr) return cp(text);
  std::string out;
  // Character by character, so that one the code page lacks stands as one '?'.
  for (const uint c : text.toUcs4()) {
    const std::optional<std::uint8_t> b = page->programByte(c);
    out += b ? static_cast<char>(*b) : '?';
  }
  return out;
}

std::optional<std::string> tableText(const QString& text, const xbase::TableCodePage* page,
                                     char32_t* refused) {
  // With a null page nothing is refused: cp() turns what it cannot hold into '?'.
  if (page == nullptr) return cp(text);
  std::string out;
  for (const uint c : text.toUcs4()) {
    const std::optional<std::uint8_t> b = page->programByte(c);
    // The bytes gathered so far are dropped, so a caller never gets half a text.
    if (!b) {
      if (refused != nullptr) *refused = c;
      return std::nullopt;
    }
    out += static_cast<char>(*b);
  }
  return out;
}

void refuseCharacter(char32_t c, const std::string& field, const xbase::TableCodePage& page) {
  throw xbase::FailureError(xbase::notInCodePage(c, field, page.number()));
}

}  // namespace ui
