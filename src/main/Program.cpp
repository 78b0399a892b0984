#include "main/Program.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/core/TableAliases.h"
#include "app/failure/CallChain.h"
#include "app/failure/ErrorLogPlace.h"
#include "app/failure/FailureReport.h"
#include "app/i18n/Catalogue.h"
#include "app/i18n/NoticeText.h"
#include "app/settings/SettingsFile.h"
#include "data/GridPort.h"
#include "data/Tables.h"
#include "main/VersionText.h"
#include "ui/Browse.h"
#include "ui/FrmLista.h"
#include "ui/QtTexts.h"
#include "ui/ReturnKey.h"
#include "ui/WindowRules.h"
#include "xbase/base/OsFile.h"

namespace app::startup {

namespace {

// The window beneath a modal window is disabled while it runs and enabled again after. Qt
// passes the disabling on to owned windows, so the modal window itself is enabled again.
class Beneath {
 public:
  Beneath(QWidget* owner, QWidget* modal) : owner_(owner) {
    if (owner_) owner_->setEnabled(false);
    modal->setEnabled(true);
  }
  ~Beneath() {
    if (owner_) owner_->setEnabled(true);
  }
  Beneath(const Beneath&) = delete;
  Beneath& operator=(const Beneath&) = delete;

 private:
  QPointer<QWidget> owner_;
};

// Keeps the engine's notices while it lives, and shows each in an information box when it
// ends, also when a failure ends it: the box comes after the busy cursor, and is never lost.
class NoticesShown {
 public:
  explicit NoticesShown(Dialogs& dialogs)
      : dialogs_(dialogs),
        previous_(
            xbase::setNoticeHandler([this](const xbase::Notice& n) { notices_.push_back(n); })) {}
  ~NoticesShown() {
    xbase::setNoticeHandler(std::move(previous_));
    try {
      for (const xbase::Notice& n : notices_) dialogs_.information(noticeMessage(n), "");
    } catch (...) {
      // Ending on a failure already: that one is the one to report.
    }
  }
  NoticesShown(const NoticesShown&) = delete;
  NoticesShown& operator=(const NoticesShown&) = delete;

 private:
  Dialogs& dialogs_;
  xbase::NoticeHandler previous_;
  std::vector<xbase::Notice> notices_;
};

}  // namespace

Program::Program(ProgramPorts ports)
    : ports_(std::move(ports)),
      failureHandler_(reportingFailureHandler(&heldElsewhere_)),
      previousSink_(
          Application::setFailureSink([this](const xbase::FailureError& e) { reportFailure(e); })) {
}

Program::~Program() {
  delete languageWindow_.data();
  closeTablesQuietly();
  Application::setFailureSink(std::move(previousSink_));
}

int Program::run() {
  RD_ROUTINE("MAIN");
  guarded([&] {
    xbase::Settings& settings = ws_.settings();
    // Date texts are dd-mm-yyyy with the century, and character keys upper-case and collate
    // by the ESWIN code page: the engine's only rules.
    settings.deletedHidden = true;
    // Closing by the user is refused by each window as it is built.
    setLanguage("sp_SP");
    // The run-time texts (failure descriptions) are Spanish already.
    // The table driver is the engine's one: dBase tables with compound index files.
    st_.madeWithText = madeWithText();
    if (xbase::fileExists(kSettingsFileName)) readSettings(st_, *ports_.dialogs, ".");

    ui::applyProgramFont();  // one face and size for every text of every window
    ui::pressFocusedButtonsWithReturn();
    ui::useQtTexts(ui::QtLanguage::kSpanish);  // the language window is Spanish
    languageWindow_ = new LanguageWindow(translate(st_.listTitle),
                                         [this](int n) { guarded([&] { runInLanguage(n); }); });
    languageWindow_->show();
    if (ports_.pressOk) {
      QTimer::singleShot(0, languageWindow_,
                         [this] { guarded([&] { runInLanguage(languageWindow_->value()); }); });
    }
  });
  if (!ended_) {
    QEventLoop loop;
    mainLoop_ = &loop;
    loop.exec();
    mainLoop_ = nullptr;
  }
  return exitCode_;
}

void Program::runInLanguage(int language) {
  app::Routine routine("SELIDIOMA", __LINE__);
  if (language == 1) setLanguage("sp_SP");
  if (language == 2) setLanguage("eu_EU");
  ui::useQtTexts(language == 2 ? ui::QtLanguage::kBasque : ui::QtLanguage::kSpanish);

  routine.at(__LINE__);
  {
    const NoticesShown notices(*ports_.dialogs);  // a journal set aside on opening
    const ui::BusyCursor busy;                    // building missing index files may take a while
    data::openTables(ws_, st_);
  }

  routine.at(__LINE__);
  QPointer<ui::FrmLista> listWindow =
      new ui::FrmLista(ws_, st_, *ports_.dialogs, *ports_.shell, languageWindow_);
  data::GridPort* grid = listWindow->grid();
  grid->setValue(ws_.require(app::kPlayerAlias).recNo());
  routine.at(__LINE__);
  {
    Beneath beneath(languageWindow_, listWindow);
    listWindow->exec();
  }
  delete listWindow.data();
  if (ended_) return;  // a failure inside the list window has ended the program already

  routine.at(__LINE__);
  data::closeTables(ws_);
  end(0);
}

bool Program::guarded(const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const xbase::FailureError& e) {
    reportFailure(e);
    return false;
  }
}

void Program::reportFailure(const xbase::FailureError& e) {
  if (ended_) return;
  const auto* chained = dynamic_cast<const ChainedFailure*>(&e);
  const std::string message =
      failureMessage(e.failure(), chained ? chained->chain() : std::vector<Frame>{});
  const LogPlace place = errorLogPlace(ports_.logFolder, ports_.stateFolder);
  if (place.fallback) makeLogFolder(place.folder);
  const LogOutcome logged =
      appendErrorLog(place.folder, guiVersionText(), message, ports_.clock(), *ports_.dialogs);
  closeTablesQuietly();
  // A table held by another program fails later as an unused work area; the user is told why.
  const bool held = heldElsewhere_.osCode != 0 && e.failure().kind == xbase::FailureKind::NoTable;
  std::string shown = message;
  if (held) shown += "\r\n" + translate("La lista est\xE1 abierta en otro programa.");
  // A log outside the program's folder is where nobody would look: the box says where it is.
  if (place.fallback && logged == LogOutcome::Written) {
    shown += "\r\nError log: " + errorLogPath(place.folder);
  }
  ports_.dialogs->stop(shown, "Program Error");
  // Exit code 1: a run that ended in a failure must not look like a normal end.
  end(1);
}

void Program::end(int code) {
  if (ended_) return;
  ended_ = true;
  exitCode_ = code;
  releaseAllWindows();
  closeTablesQuietly();
  if (mainLoop_) mainLoop_->exit(code);
  if (ports_.onExit) ports_.onExit(code);
}

// Hiding a modal window ends its event loop; the windows are deleted once the handlers still
// running on them have returned. Windows owned by others go with their owners.
void Program::releaseAllWindows() {
  const QWidgetList windows = QApplication::topLevelWidgets();
  for (QWidget* w : windows) {
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
      dialog->done(QDialog::Rejected);
    }
    w->hide();
  }
  for (QWidget* w : windows) {
    if (w->parentWidget() == nullptr) w->deleteLater();
  }
}

// Closing is part of ending; a failure while closing has nobody left to report to.
void Program::closeTablesQuietly() {
  try {
    ws_.closeAll();
  } catch (const xbase::FailureError&) {
  }
}

}  // namespace app::startup
