// TableHtml: a table's text put into an HTML page, in the table's code page.
//
// The pages are Windows-1252 and the texts of Windows-1252 tables go in as they are stored
// (app/core/HtmlText.h escapes them). A table in another code page hands its texts over as
// bytes standing for that code page's characters (xbase/text/TableCodePage.h): the characters
// both code pages hold go in as their bytes, the others as numeric character references
// ("&#1046;" for "Ж"), which every browser shows whatever the page's character set. Stateless.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xbase/text/TableCodePage.h"

namespace report {

// The most bytes one byte of a table's text takes in the page ("&#65533;").
inline constexpr std::size_t kMaxTableHtmlPerByte = 8;

// Writes text (a table's, in page; null: Windows-1252) escaped to out and returns where it
// ends. REQUIRES: out has room for kMaxTableHtmlPerByte * text.size() bytes.
char* putTableHtml(char* out, std::string_view text, const xbase::TableCodePage* page);

// The same text as a string.
std::string tableHtml(std::string_view text, const xbase::TableCodePage* page);

}  // namespace report
