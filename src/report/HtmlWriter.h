// HtmlWriter: writes one small HTML document into a file, in a fixed frame: openHtmlDocument
// creates the file and writes the head and two headings, writeHtmlText appends texts,
// closeHtmlDocument closes it.
//
// The writer owns each document it opened, from openHtmlDocument to closeHtmlDocument, and holds an
// exclusive advisory lock (flock) on it all that time, so that no other opener can use the file
// meanwhile. Texts are written byte for byte: no escaping, no conversion, no line-end translation.
// Output is buffered and reaches the file at the latest in closeHtmlDocument.
//
// Failures are not returned (every routine returns normally) but remembered: htmlFailed() and
// htmlError() tell the caller about the last document, until the next openHtmlDocument. A handle
// the writer does not hold open (-1, or one already ended) is never written through.
// Single-threaded: the one user-interface thread calls these.
#pragma once

#include <string>
#include <string_view>

namespace report {

constexpr int kNoDocument = -1;

// The fixed style block of the head, "<style>" through "</style>": 309 bytes.
// Do not change: the page's appearance.
constexpr std::string_view kHtmlStyle =
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;"
    "color: #000000;}h1{font-family: sans-serif;font-size: 150%;color: #0000cc;"
    "font-weight: bold;background-color: #f0f0f0;}h2{font-family: sans-serif;"
    "font-size: 100%;color: #0000cc;font-weight: bold;background-color: #f0f0f0;}</style>";

// Creates (or empties and reuses) `file`, writes the head with `title`, the first heading
// (`title` again) and the second heading `heading`. Returns the document handle, or -1 when
// the file cannot be created or another opener holds it; an existing file held elsewhere is
// left untouched.
int openHtmlDocument(const std::string& file, const std::string& title, const std::string& heading);

// Appends `text` without its trailing blanks (byte 32 only); nothing when none remains.
// Always true. REQUIRES: h came from openHtmlDocument (a handle not open is ignored).
bool writeHtmlText(int h, std::string_view text);

// Writes "</BODY></HTML>" and closes the document. Always true.
// REQUIRES: h came from openHtmlDocument (a handle not open is ignored).
bool closeHtmlDocument(int h);

// Whether creating, writing or closing the document `h` failed; for h = -1, whether the last
// openHtmlDocument failed. False for a handle the last openHtmlDocument did not return.
bool htmlFailed(int h);

// The reason of the first failure of `h` as htmlFailed() defines it, or "" when none.
std::string htmlError(int h);

// The OS code of that failure (FailureCodes.h, oscode), or 0.
int htmlErrorCode(int h);

}  // namespace report
