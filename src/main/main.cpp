// rankdesk: the Elo list viewer. `rankdesk listing ...` and `rankdesk --help` run the listing
// command without any window. RANKDESK_AUTOCONFIRM=1 is a test aid (see AutoConfirmDialogs.h):
// the language window's Ok is pressed at once and message boxes go to stderr.
#include <QCoreApplication>
#include <QFile>
#include <iostream>
#include <memory>

#include "app/i18n/Catalogue.h"
#include "main/Application.h"
#include "main/AutoConfirmDialogs.h"
#include "main/ListingCommand.h"
#include "main/Program.h"
#include "ui/QtDialogs.h"
#include "ui/QtShell.h"

int main(int argc, char** argv) {
  app::initCatalogueFromEnvironment();
  if (report::isListingCommand(argc, argv)) {
    return report::runListingCommand(argc, argv, std::cout, std::cerr);
  }

  app::startup::Application application(argc, argv);
  const bool unattended = app::startup::autoConfirmRequested();
  ui::QtDialogs qtDialogs;
  app::startup::AutoConfirmDialogs autoDialogs(std::cerr);
  ui::QtShell shell;

  app::startup::ProgramPorts ports;
  ports.dialogs = unattended ? static_cast<app::Dialogs*>(&autoDialogs) : &qtDialogs;
  ports.shell = &shell;
  ports.logFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  ports.pressOk = unattended;
  app::startup::Program program(std::move(ports));
  return program.MAIN();
}
