// Ports: what the viewer's logic asks of the desktop, as interfaces without Qt.
//
// The program's implementations live in ui/ (Qt message boxes, input box, QDesktopServices);
// tests substitute recorders. Texts are Windows-1252 bytes; implementations convert them at
// the widget boundary. A question about a table's text takes that text apart, with the
// characters its bytes stand for (a table in another code page, xbase/text/TableCodePage.h).
#pragma once

#include <array>
#include <string>

namespace app {

// Message boxes and the input box. All are modal.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void information(const std::string& text, const std::string& title) = 0;
  virtual void stop(const std::string& text, const std::string& title) = 0;
  virtual bool question(const std::string& text, const std::string& title) = 0;  // Yes = true
  // The question before + tableText + after, tableText's bytes standing for characters (null:
  // Windows-1252, as the rest).
  virtual bool questionAbout(const std::string& before, const std::string& tableText,
                             const std::array<char32_t, 256>* characters, const std::string& after,
                             const std::string& title) {
    (void)characters;
    return question(before + tableText + after, title);
  }
  // Accept returns the typed text; cancel returns the empty text.
  virtual std::string input(const std::string& prompt, const std::string& title,
                            const std::string& initial) = 0;
};

// Opening a document with its associated program, and an address with the URL handler.
// Results are not reported: the viewer ignores them.
class Shell {
 public:
  virtual ~Shell() = default;
  // A document the program has just written (a listing).
  virtual void openDocument(const std::string& path) = 0;
  // A document the program found and did not write (the tournaments page); a failure is told
  // without claiming the program saved it.
  virtual void openFoundDocument(const std::string& path) { openDocument(path); }
  virtual void openUrl(const std::string& url) = 0;
};

}  // namespace app
