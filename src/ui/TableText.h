// TableText: a table's texts at the widget boundary, in the table's code page.
//
// The engine hands a table's texts over as one byte per character, the bytes standing for the
// characters of the table's code page (xbase/text/TableCodePage.h; null: Windows-1252, the
// program's own texts, which qs() and cp() convert). These convert such a text to a QString and
// back; an edit takes tableText(), which refuses a character the code page cannot hold, while
// searches take the lossy cp(), whose '?' finds nothing that is not there. Stateless.
#pragma once

#include <QString>
#include <optional>
#include <string>

#include "xbase/base/Failure.h"
#include "xbase/text/TableCodePage.h"

namespace ui {

QString qs(const std::string& text, const xbase::TableCodePage* page);
// The typed text as the table's bytes; a character the code page cannot hold becomes '?'.
std::string cp(const QString& text, const xbase::TableCodePage* page);
// The typed text as the table's bytes, or nullopt with *refused set to the first character
// the code page cannot hold. With a null page: cp(text), as the program has always taken it.
std::optional<std::string> tableText(const QString& text, const xbase::TableCodePage* page,
                                     char32_t* refused);

// Raises the refusal of character c in field (xbase::notInCodePage) for a table in page.
// REQUIRES: page != nullptr.
[[noreturn]] void refuseCharacter(char32_t c, const std::string& field,
                                  const xbase::TableCodePage& page);

}  // namespace ui
