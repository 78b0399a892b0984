#include "main/HeadlessRun.h"

#include <filesystem>
#include <ostream>

#include "app/core/Ports.h"
#include "app/failure/CallChain.h"
#include "app/failure/FailureReport.h"
#include "app/i18n/NoticeText.h"
#include "app/settings/SettingsFile.h"
#include "data/Tables.h"
#include "main/CommandLine.h"
#include "xbase/base/Failure.h"
#include "xbase/base/OsFile.h"

namespace cli {

namespace {

// Settings-file messages have no window to go to.
class StreamDialogs : public app::Dialogs {
 public:
  explicit StreamDialogs(std::ostream& err) : err_(err) {}
  void information(const std::string& text, const std::string&) override {
    tell(err_) << text << '\n';
  }
  void stop(const std::string& text, const std::string&) override { tell(err_) << text << '\n'; }
  bool question(const std::string& text, const std::string&) override {
    tell(err_) << text << '\n';
    return false;
  }
  std::string input(const std::string&, const std::string&, const std::string&) override {
    return {};
  }

 private:
  std::ostream& err_;
};

// Tells the engine's notices (a journal set aside) on err while it lives.
class NoticeScope {
 public:
  explicit NoticeScope(std::ostream& err)
      : previous_(xbase::setNoticeHandler(
            [&err](const xbase::Notice& n) { err << app::noticeMessage(n) << '\n'; })) {}
  ~NoticeScope() { xbase::setNoticeHandler(std::move(previous_)); }
  NoticeScope(const NoticeScope&) = delete;
  NoticeScope& operator=(const NoticeScope&) = delete;

 private:
  xbase::NoticeHandler previous_;
};

// After a failure, closing the tables may fail too (the disk that filled up is still full):
// that one is dropped, so that the first is the one reported.
void closeAfterFailure(xbase::Workspace& workspace) {
  try {
    workspace.closeAll();
  } catch (...) {
  }
}

// The open file of the workspace that path names (the same file, by whatever name); empty when
// none.
std::string openFileNamed(const xbase::Workspace& workspace, const std::string& path) {
  for (const char* alias : {data::kPlayerTable, data::kClubTable}) {
    const xbase::WorkArea* area = workspace.area(alias);
    if (!area) continue;
    for (const std::string& file : area->openFiles()) {
      std::error_code ec;
      if (std::filesystem::equivalent(file, path, ec)) return file;
    }
  }
  return {};
}

int runHere(const char* routine, const char* reader, const std::string& output,
            const app::TerminalText& set, const TableWork& work, std::ostream& out,
            std::ostream& err);

}  // namespace

bool optionGiven(int argc, char** argv, std::string_view option) {
  for (int i = 2; i < argc; ++i) {
    if (argv[i] == option) return true;
  }
  return false;
}

int runOnTables(const char* routine, const char* reader, const std::vector<std::string>& folders,
                const std::string& output, const app::TerminalText& set, const TableWork& work,
                std::ostream& out, std::ostream& err) {
  WorkingFolder place;
  if (const app::Outcome<> entered = place.enter(folders); !entered) {
    tell(err) << set.toCp1252(entered.reason()).value_or(entered.reason()) << '\n';
    return kExitFailure;
  }
  const int code = runHere(routine, reader, output, set, work, out, err);
  if (code != kExitDone && !xbase::fileExists(app::kSettingsFileName)) {
    std::error_code ec;
    const std::string here = std::filesystem::current_path(ec).string();
    tell(err) << "there is no " << app::kSettingsFileName << " in "
              << set.toCp1252(here).value_or(here)
              << " (run in the folder of the list, or name it with -C DIR)\n";
  }
  return code;
}

namespace {

// runOnTables() in the current folder.
int runHere(const char* routine, const char* reader, const std::string& output,
            const app::TerminalText& set, const TableWork& work, std::ostream& out,
            std::ostream& err) {
  app::ModuleState state;
  StreamDialogs dialogs(err);
  app::readSettings(state, dialogs);
  xbase::Workspace workspace;
  const xbase::FailureHandlerScope handler(app::reportingFailureHandler());
  NoticeScope notices(err);
  try {
    app::Routine guard(routine, __LINE__);
    data::openTables(workspace, state);
    // The file written would overwrite a table or index file the command is reading.
    if (const std::string file = openFileNamed(workspace, output); !file.empty()) {
      data::closeTables(workspace);
      tell(err) << "cannot write " << set.toCp1252(output).value_or(output) << ": it is "
                << set.toCp1252(file).value_or(file) << ", one of the files the " << reader
                << " reads\n";
      return kExitFailure;
    }
    guard.at(__LINE__);
    if (const app::Outcome<> done = work(workspace, state); !done) {
      // The output's failure is the one told, not a later one of closing on the same full disk.
      closeAfterFailure(workspace);
      tell(err) << done.reason() << '\n';
      return kExitFailure;
    }
    data::closeTables(workspace);
  } catch (const app::ChainedFailure& failure) {
    closeAfterFailure(workspace);
    tell(err) << app::failureMessage(failure.failure(), failure.chain());
    return kExitFailure;
  } catch (const xbase::FailureError& failure) {
    closeAfterFailure(workspace);
    tell(err) << app::failureHeadline(failure.failure()) << '\n';
    return kExitFailure;
  }
  std::error_code ec;
  const std::filesystem::path written = std::filesystem::absolute(output, ec);
  out << (ec ? output : written.string()) << '\n';
  return kExitDone;
}

}  // namespace

}  // namespace cli
