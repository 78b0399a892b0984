#include "ui/QtShell.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>
#include <vector>

#include "app/i18n/Catalogue.h"
#include "ui/WindowRules.h"

namespace ui {

QtShell::QtShell(app::Dialogs& dialogs, const QString& launcher)
    : dialogs_(dialogs), launcher_(QStandardPaths::findExecutable(launcher)) {
  if (launcher_.isEmpty() && launcher.contains(QLatin1Char('/'))) launcher_ = launcher;
}

namespace {
// Launchers let go of: kept, never destroyed, for the rest of the process.
std::vector<QProcess*>& letGo() {
  static auto* processes = new std::vector<QProcess*>;
  return *processes;
}
}  // namespace

// Destroying a running QProcess kills it; a launcher still waiting for its browser is let go
// instead, to end with the browser.
QtShell::~QtShell() {
  for (QProcess* process : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)) {
    process->disconnect(this);
    process->setParent(nullptr);
    letGo().push_back(process);
  }
}

std::string cannotOpenMessage(const std::string& absolutePath) {
  return app::I18N("No se ha podido abrir el fichero. Est\xE1 guardado en:") + "\n" + absolutePath;
}

void QtShell::cannotOpen(const std::string& absolutePath) {
  dialogs_.information(cannotOpenMessage(absolutePath), "");
}

void QtShell::openDocument(const std::string& path) {
  // A launcher runs in a folder of its own choosing, and a file URL of a relative path
  // resolves nowhere: only an absolute path names the file for every desktop.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::string absolutePath = error ? path : absolute.lexically_normal().string();
  if (launcher_.isEmpty()) {
    cannotOpen(absolutePath);
    return;
  }
  auto* process = new QProcess(this);
  process->setProgram(launcher_);
  process->setArguments({QFile::decodeName(QByteArray::fromStdString(absolutePath))});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  ++running_;
  connect(process, &QProcess::errorOccurred, this,
          [this, process, absolutePath](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;  // finished() follows the others
            --running_;
            process->deleteLater();
            cannotOpen(absolutePath);
          });
  connect(process, &QProcess::finished, this,
          [this, process, absolutePath](int code, QProcess::ExitStatus status) {
            --running_;
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) cannotOpen(absolutePath);
          });
  process->start();
}

void QtShell::openUrl(const std::string& url) {
  QDesktopServices::openUrl(QUrl(qs(url), QUrl::TolerantMode));
}

}  // namespace ui
