// rankdesk: the Elo list viewer. Its commands (`rankdesk listing ...`, `rankdesk stats ...`),
// `--help`, `--version` and `--sample DIR` run without any window (main/HeadlessCommands.h).
// RANKDESK_AUTOCONFIRM=1 is a test aid (see AutoConfirmDialogs.h): the language window's Ok is
// pressed at once and message boxes go to stderr.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/failure/ErrorLogPlace.h"
#include "app/i18n/Catalogue.h"
#include "main/Application.h"
#include "main/AutoConfirmDialogs.h"
#include "main/CommandLine.h"
#include "main/DisplayGuard.h"
#include "main/HeadlessCommands.h"
#include "main/InstalledFiles.h"
#include "main/Program.h"
#include "ui/QtDialogs.h"
#include "ui/QtShell.h"
#include "xbase/base/Os.h"

int main(int argc, char** argv) {
  xbase::os::useRawStandardStreams();
  const xbase::os::Utf8Arguments utf8(argc, argv);
  // Installed, the program brings its catalogues; a folder's own i18n still comes first.
  if (const std::filesystem::path self = app::startup::runningProgram(); !self.empty()) {
    app::setInstalledCatalogueFolder(app::startup::installedCatalogueFolder(self));
  }
  app::initCatalogueFromEnvironment();
  // Anything on the command line but -C is a command or a mistake: never the viewer.
  const cli::TopLevel top = cli::runTopLevel(argc, argv, std::cout, std::cerr);
  if (!top.startViewer) return top.exitCode;
  cli::WorkingFolder folder;  // the viewer's folder until the end
  if (const app::Outcome<> entered = folder.enter(top.folders); !entered) {
    cli::tell(std::cerr) << entered.reason() << '\n';
    return cli::kExitFailure;
  }

  std::optional<app::startup::DisplayGuard> noDisplay(std::in_place);
  // Qt sees the program's name only: every argument has been read as ours.
  int qtArgc = 1;
  app::startup::Application application(qtArgc, argv);
  noDisplay.reset();

  const bool unattended = app::startup::autoConfirmRequested();
  ui::QtDialogs qtDialogs;
  app::startup::AutoConfirmDialogs autoDialogs(std::cerr);
  app::Dialogs& dialogs = unattended ? static_cast<app::Dialogs&>(autoDialogs) : qtDialogs;
  ui::QtShell shell(dialogs);

  app::startup::ProgramPorts ports;
  ports.dialogs = &dialogs;
  ports.shell = &shell;
#ifdef _WIN32
  // Windows: names in UTF-8 with the system's separators; the fallback is the user's local
  // application data folder.
  ports.logFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
  if (const std::string local = xbase::os::localDataFolder(); !local.empty()) {
    ports.stateFolder = local + "\\Rankdesk";
  }
#else
  ports.logFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  ports.stateFolder = app::userStateFolder([](const char* name) { return std::getenv(name); });
#endif
  ports.pressOk = unattended;
  app::startup::Program program(std::move(ports));
  return program.run();
}
