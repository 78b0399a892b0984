// QtShell: opening documents and web addresses with the desktop's own handlers.
//
// A document is handed to the desktop's launcher (xdg-open unless another is given; on Windows
// the shell itself, through QDesktopServices) by its absolute path, and the program does not
// wait for it. When the launcher is missing, cannot
// be started, or ends saying it could not open the document, an information box says so and
// gives the file's full path; the file itself stays where it is. That verdict may come after
// openDocument has returned, from the event loop. A document the program found (the
// tournaments page) and a web address go to the same launcher; when it fails, the box says
// that the page or address could not be opened with the browser.
//
// Borrows the dialogs, which must outlive it. Owns the launcher processes while they run; the
// ones still running when it ends are left to run on their own (a launcher may wait for the
// browser it started), and their verdict is no longer heard.
#pragma once

#include <QObject>
#include <QString>

#include "app/core/Ports.h"

namespace ui {

class QtShell : public QObject, public app::Shell {
 public:
  // launcher: a program name looked up on PATH, or a path to one.
  explicit QtShell(app::Dialogs& dialogs, const QString& launcher = defaultLauncher());

  // xdg-open; on Windows kWindowsShell.
  static QString defaultLauncher();
  // The launcher that stands for Windows' shell (ShellExecute, through QDesktopServices).
  static constexpr const char* kWindowsShell = "windows-shell";
  ~QtShell() override;

  // path: Windows-1252, absolute or relative to the current folder.
  void openDocument(const std::string& path) override;
  void openFoundDocument(const std::string& path) override;
  void openUrl(const std::string& url) override;

  // Launchers started and not yet ended.
  int running() const { return running_; }

 private:
  // Hands argument to the launcher; a failure shows message.
  void launch(const std::string& argument, const std::string& message);

  app::Dialogs& dialogs_;
  QString launcher_;
  int running_ = 0;
};

// The message of a document that no program could open; absolutePath is Windows-1252.
std::string cannotOpenMessage(const std::string& absolutePath);
// The box's text when the browser could not open a found page or a web address.
std::string cannotBrowseMessage(const std::string& target);

}  // namespace ui
