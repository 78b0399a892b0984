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
  return app::translate("No se ha podido abrir el fichero. Est\xE1 guardado en:") + "\n" +
         absolutePath;
}

std::string cannotBrowseMessage(const std::string& target) {
  std::string text = app::translate("No se pudo abrir %1 con el navegador.");
  const std::size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, target);
  return text;
}

namespace {

std::string absoluteOf(const std::string& path) {
  // A launcher runs in a folder of its own choosing, and a file URL of a relative path
  // resolves nowhere: only an absolute path names the file for every desktop.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

void QtShell::openDocument(const std::string& path) {
  const std::string absolutePath = absoluteOf(path);
  launch(absolutePath, cannotOpenMessage(absolutePath));
}

void QtShell::openFoundDocument(const std::string& path) {
  const std::string absolutePath = absoluteOf(path);
  launch(absolutePath, cannotBrowseMessage(absolutePath));
}

void QtShell::openUrl(const std::string& url) { launch(url, cannotBrowseMessage(url)); }

QString QtShell::defaultLauncher() {
#ifdef _WIN32
  return QString::fromLatin1(kWindowsShell);
#else
  return QStringLiteral("xdg-open");
#endif
}

void QtShell::launch(const std::string& argument, const std::string& message) {
  if (launcher_.isEmpty()) {
    dialogs_.information(message, "");
    return;
  }
  if (launcher_ == QLatin1String(kWindowsShell)) {
    // The shell answers at once whether a program took the document or address.
    const QString text = QString::fromStdString(argument);
    const QUrl url =
        argument.find("://") != std::string::npos ? QUrl(text) : QUrl::fromLocalFile(text);
    if (!QDesktopServices::openUrl(url)) dialogs_.information(message, "");
    return;
  }
  auto* process = new QProcess(this);
  process->setProgram(launcher_);
  process->setArguments({QFile::decodeName(QByteArray::fromStdString(argument))});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  ++running_;
  connect(process, &QProcess::errorOccurred, this,
          [this, process, message](QProcess::ProcessError e) {
            if (e != QProcess::FailedToStart) return;  // finished() follows the others
            --running_;
            process->deleteLater();
            dialogs_.information(message, "");
          });
  connect(process, &QProcess::finished, this,
          [this, process, message](int code, QProcess::ExitStatus status) {
            --running_;
            process->deleteLater();
            if (status != QProcess::NormalExit || code != 0) dialogs_.information(message, "");
          });
  process->start();
}

}  // namespace ui
