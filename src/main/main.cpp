// rankdesk: the Elo list viewer. `rankdesk listing ...`, `rankdesk stats ...`, `rankdesk --help`
// and `--version` run without any window. RANKDESK_AUTOCONFIRM=1 is a test aid (see
// AutoConfirmDialogs.h): the language window's Ok is pressed at once and message boxes go to
// stderr.
#include <QCoreApplication>
#include <QFile>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/i18n/Catalogue.h"
#include "main/Application.h"
#include "main/AutoConfirmDialogs.h"
#include "main/DisplayGuard.h"
#include "main/InstalledFiles.h"
#include "main/ListingCommand.h"
#include "main/Program.h"
#include "main/StatsCommand.h"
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
  if (report::isStatsCommand(argc, argv)) {
    return report::runStatsCommand(argc, argv, std::cout, std::cerr);
  }
  if (report::isListingCommand(argc, argv)) {
    return report::runListingCommand(argc, argv, std::cout, std::cerr);
  }

  std::optional<app::startup::DisplayGuard> noDisplay(std::in_place);
  app::startup::Application application(argc, argv);
  noDisplay.reset();

  const bool unattended = app::startup::autoConfirmRequested();
  ui::QtDialogs qtDialogs;
  app::startup::AutoConfirmDialogs autoDialogs(std::cerr);
  app::Dialogs& dialogs = unattended ? static_cast<app::Dialogs&>(autoDialogs) : qtDialogs;
  ui::QtShell shell(dialogs);

  app::startup::ProgramPorts ports;
  ports.dialogs = &dialogs;
  ports.shell = &shell;
  ports.logFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  ports.pressOk = unattended;
  app::startup::Program program(std::move(ports));
  return program.MAIN();
}
