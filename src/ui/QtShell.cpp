#include "ui/QtShell.h"

#include <QDesktopServices>
#include <QUrl>

#include "ui/WindowRules.h"

namespace ui {

void QtShell::openDocument(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(qs(path)));
}

void QtShell::openUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(qs(url), QUrl::TolerantMode));
}

}  // namespace ui
