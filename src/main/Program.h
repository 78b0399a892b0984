// Program: one run of the viewer: its tables, module state and windows, from start to end.
//
// A Program owns the Workspace with the open tables, the ModuleState and the language window;
// it borrows the Dialogs and Shell it is given, which must outlive it. Constructing it
// installs the program's failure handler and makes it the failure sink of the Application
// (the outermost catch of every event handler); destroying it closes what is still open and
// restores both. run() runs the language window's event loop and returns only when the program
// has ended, normally through Exit (code 0) or after a reported failure (code 1); the Program
// then does nothing more. Tests run it in-process with recording ports.
#pragma once

#include <QEventLoop>
#include <QPointer>
#include <functional>
#include <string>

#include "app/core/ModuleState.h"
#include "app/core/Ports.h"
#include "app/failure/ErrorLog.h"
#include "main/Application.h"
#include "main/LanguageWindow.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"

namespace app::startup {

struct ProgramPorts {
  Dialogs* dialogs = nullptr;
  Shell* shell = nullptr;
  std::string logFolder = ".";  // where ErrorLog.htm is kept: the program's folder
  // Where it goes instead when logFolder cannot be written (app/failure/ErrorLogPlace.h); the
  // failure's box then names the log. Empty: the log stays in logFolder.
  std::string stateFolder;
  std::function<LogTime()> clock = LogTime::now;
  std::function<void(int)> onExit;  // told the exit code once, when the program ends
  // A test aid for unattended runs: press the language window's Ok as soon as it is shown.
  bool pressOk = false;
};

class Program {
 public:
  // REQUIRES: a QApplication exists; ports.dialogs and ports.shell set and outliving this.
  explicit Program(ProgramPorts ports);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The entry routine: program-wide settings, the settings file of the current folder, the
  // language window, its event loop. Returns the exit code once the program has ended.
  int run();

  // The language chosen (1 Spanish, 2 Basque, else unchanged): opens the tables, runs frmLista
  // modally over the language window, then closes the tables and ends the program with 0.
  void runInLanguage(int language);

  // Runs fn; a failure raised inside is reported and ends the program. False when it did.
  bool guarded(const std::function<void()>& fn);

  // Log entry, tables closed, "Program Error" box, windows released, tables closed again,
  // end with code 1.
  void reportFailure(const xbase::FailureError& e);

  // Releases every window, closes all tables and ends the event loops with code; later calls
  // do nothing.
  void end(int code);

  bool ended() const { return ended_; }
  int exitCode() const { return exitCode_; }
  xbase::Workspace& workspace() { return ws_; }
  ModuleState& state() { return st_; }
  LanguageWindow* languageWindow() const { return languageWindow_; }

 private:
  void releaseAllWindows();
  void closeTablesQuietly();

  ProgramPorts ports_;
  xbase::Workspace ws_;
  ModuleState st_;
  QPointer<LanguageWindow> languageWindow_;
  QEventLoop* mainLoop_ = nullptr;
  bool ended_ = false;
  int exitCode_ = 0;
  // The last open refused because another program holds the file (OS code 0: none).
  xbase::Failure heldElsewhere_;
  xbase::FailureHandlerScope failureHandler_;
  Application::FailureSink previousSink_;
};

}  // namespace app::startup
