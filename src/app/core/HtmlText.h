// HtmlText: texts put into an HTML page as text, never as markup.
//
// The listings escape the texts that come from the tables, and the error log the texts of an
// entry (message, file names, call chain), so that a name holding "<" or "&" cannot change the
// page. Stateless.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Appends text with "&", "<", ">" (and '"' when quotes) as entities; the runs between them go
// in whole.
inline void appendHtmlEscaped(std::string& out, std::string_view text, bool quotes) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&':
        entity = "&amp;";
        break;
      case '<':
        entity = "&lt;";
        break;
      case '>':
        entity = "&gt;";
        break;
      case '"':
        if (!quotes) continue;
        entity = "&quot;";
        break;
      default:
        continue;
    }
    out.append(text.data() + from, i - from);
    out += entity;
    from = i + 1;
  }
  out.append(text.data() + from, text.size() - from);
}

inline std::string htmlEscaped(std::string_view text, bool quotes) {
  std::string out;
  out.reserve(text.size());
  appendHtmlEscaped(out, text, quotes);
  return out;
}

}  // namespace app
