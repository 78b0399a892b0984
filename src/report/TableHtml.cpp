/*
 * Escapes table text in runs: stretches the page can hold go through the HTML escaper whole, and
 * the bytes between them become numeric references.
 */
#include "report/TableHtml.h"

#include <charconv>

#include "app/core/HtmlText.h"

namespace report {

char* putTableHtml(char* out, std::string_view text, const xbase::TableCodePage* page) {
  if (page == nullptr) return app::putHtmlEscaped(out, text, true);
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    if (page->holds(b)) continue;
    out = app::putHtmlEscaped(out, text.substr(from, i - from), true);
    *out++ = '&';
    *out++ = '#';
    // No terminator is written; the returned pointer is where the text continues.
    out = std::to_chars(out, out + 6, static_cast<unsigned long>(page->characters()[b])).ptr;
    *out++ = ';';
    from = i + 1;
  }
  return app::putHtmlEscaped(out, text.substr(from), true);
}

std::string tableHtml(std::string_view text, const xbase::TableCodePage* page) {
  // Allocated for the worst case, 24 bytes for 3, then cut to what was written.
  std::string out(kMaxTableHtmlPerByte * text.size(), '\0');
  out.resize(static_cast<std::size_t>(putTableHtml(out.data(), text, page) - out.data()));
  return out;
}

}  // namespace report
