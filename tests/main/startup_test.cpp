/*
 * Starts the program inside the test process, steers it from queued timers and simulated clicks,
 * and checks the exit code, the dialogs raised, the error log and the state of the tables.
 * Settings, tables and catalogue go into a temporary working folder before the start, because the
 * program is given relative paths. The fixture's run() enters the program's event loop and returns
 * when the program has ended; pressOk() goes on from the language window into the modal list
 * window. Recording ports stand in for dialogs, shell, clock and exit, so nothing waits for a
 * person. The last test launches the built executable as a separate process instead.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ListGenerator.h"
#include "app/failure/CallChain.h"
#include "app/i18n/Catalogue.h"
#include "data/GridPort.h"
#include "main/Program.h"
#include "main/VersionText.h"
#include "support/FileBytes.h"
#include "support/TempFolder.h"
#include "ui/WindowRules.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Notices.h"

namespace app::startup {
namespace {

namespace fs = std::filesystem;

// One dialog call as the program made it. Tests compare these in order, so the position in the
// list shows which message came first.
struct Box {
  std::string kind, title, text;
  std::set<std::string> windowsUp;  // visible windows when the box was shown
};

// Answers at once instead of opening a box, so a message never blocks the event loop: question()
// says no and input() returns an empty string.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<Box> boxes;
  void information(const std::string& text, const std::string& title) override {
    record("information", text, title);
  }
  void stop(const std::string& text, const std::string& title) override {
    record("stop", text, title);
  }
  bool question(const std::string& text, const std::string& title) override {
    record("question", text, title);
    return false;
  }
  std::string input(const std::string& prompt, const std::string& title,
                    const std::string&) override {
    record("input", prompt, title);
    return {};
  }

 private:
  // Takes the text before the title, as the port's methods do, while Box stores the title first;
  // the initialiser below swaps them. Windows are noted by object name, so several unnamed ones
  // merge into one empty entry.
  void record(const char* kind, const std::string& text, const std::string& title) {
    Box box{kind, title, text, {}};
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) box.windowsUp.insert(w->objectName().toStdString());
    }
    boxes.push_back(box);
  }
};

// Swallows requests to open documents and addresses, so a test run starts no outside application.
class NullShell : public Shell {
 public:
  void openDocument(const std::string&) override {}
  void openUrl(const std::string&) override {}
};

using ::rankdesk::testing::fileBytes;

void writeFile(const fs::path& path, const std::string& bytes) {
  // A bare name such as rankdesk.ini has no parent path, and there is then no folder to make.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  // Binary mode keeps line ends and zero bytes as given. The temporary stream closes at the end of
  // the statement, so the file is complete before the program reads it.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The search moves on by one character after a hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
  return n;
}

// Players in record order; the first visible one in name order is record 2 ("AAAA" carries a
// K licence and is never visible).
void writeTables(const fs::path& dir) {
  fs::create_directories(dir);
  const std::string players = (dir / "listaelo.dbf").string();
  xbase::Workspace::createTable(players, genlist::playerFields());
  xbase::Workspace ws;
  xbase::WorkArea* area = ws.use(players, "listaelo");
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_NE(area, nullptr);
  const char* const rows[][2] = {
      {"00001", "ZUBIA, JON"}, {"00002", "ARANA, MIREN"}, {"K0003", "AAAA"}};
  for (const auto& row : rows) {
    area->appendBlank();
    area->writeField(area->fieldIndex("LIC"), xbase::Value::character(row[0]));
    area->writeField(area->fieldIndex("JUG"), xbase::Value::character(row[1]));
    // C1 is the key given to the single record of the clubs table below.
    area->writeField(area->fieldIndex("CLUB"), xbase::Value::character("C1"));
  }
  const std::string clubs = (dir / "clubs.dbf").string();
  xbase::Workspace::createTable(clubs, {{"CLAVE", 'C', 6, 0}, {"CLUB", 'C', 40, 0}});
  xbase::WorkArea* club = ws.use(clubs, "clubs");
  ASSERT_NE(club, nullptr);
  club->appendBlank();
  // Fields are addressed by position here: 0 is CLAVE and 1 is CLUB, in the order of the
  // createTable list above.
  club->writeField(0, xbase::Value::character("C1"));
  club->writeField(1, xbase::Value::character("XAKE KLUBA"));
  // The tables must be released before the program starts; a table still held by another workspace
  // makes the start fail, as a later test shows.
  ws.closeAll();
}

// Packs one string as an eight-character, right-aligned decimal length, the text and a closing
// zero byte. The length includes that zero: "&Jugadores" has 10 characters, so its field is six
// spaces and "11".
std::string catalogueText(const std::string& text) {
  std::string length = std::to_string(text.size() + 1);
  return std::string(8 - length.size(), ' ') + length + text + '\0';
}

// A catalogue file with the given (key, translation) pairs, keys in ascending byte order.
std::string catalogue(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The header is 172 bytes, zero except for the signature at the start and the entry count in the
  // last four bytes.
  std::string bytes(172, '\0');
  // The explicit length 5 keeps the trailing zero byte, which a plain C string would drop.
  // Replacing five bytes with five leaves the header size unchanged.
  bytes.replace(0, 5, std::string("\x03HIT\x00", 5));
  const auto n = static_cast<std::uint32_t>(entries.size());
  // Writes the count low byte first at offsets 168 to 171: two entries give 02 00 00 00.
  for (int i = 0; i < 4; ++i) bytes[168 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  for (const auto& [key, translation] : entries) {
    bytes += catalogueText(key) + catalogueText(translation);
  }
  return bytes;
}

// Looks up a descendant by object name at any depth. A missing one is recorded as a failure and
// null is returned, since EXPECT does not stop the caller.
template <typename T>
T* child(QWidget* parent, const char* name) {
  T* w = parent ? parent->findChild<T*>(name) : nullptr;
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Gives each test a fresh folder with "work" as the current directory and "bin" as the program's
// log folder. A test that starts the program more than once must empty exits_ itself, because
// run() insists on exactly one entry.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "bin");
    previousDir_ = fs::current_path();
    fs::current_path(dir_ / "work");
  }
  void TearDown() override {
    // Windows given up with deleteLater() are destroyed only when these events are delivered, and
    // no event loop is running any more to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The language is process-wide, so a test that chose Basque would otherwise pass it on to the
    // next one.
    setLanguage("en_US");
    // Leaves the temporary folder before folder_ is destroyed, and gives the next test a current
    // directory that still exists.
    fs::current_path(previousDir_);
  }

  // The LISTA key names the section L1, which holds the data folder and the list title. A relative
  // folder is taken from the current directory.
  void writeSettings(const std::string& folder) {
    writeFile("rankdesk.ini",
              "[LISTA]\nLISTA=L1\n[L1]\nPATHFICHS=" + folder + "\nTITLISTA=Lista Elo ZKF\n");
  }

  // Runs the program; atStart runs inside the language window's event loop, inList (when given)
  // inside frmLista's, after the test has pressed Ok.
  void run(const std::function<void(LanguageWindow*)>& atStart) {
    ProgramPorts ports;
    ports.dialogs = &dialogs_;
    ports.shell = &shell_;
    ports.logFolder = (dir_ / "bin").string();
    ports.stateFolder = stateFolder_;
    // A fixed time makes the log entry predictable: it must read 07-03-2005 and 09:05:01.
    ports.clock = [] { return LogTime{2005, 3, 7, 9, 5, 1}; };
    ports.onExit = [this](int code) { exits_.push_back(code); };
    program_ = std::make_unique<Program>(std::move(ports));
    // Queued before run() starts, so it fires once the event loop is turning. When atStart presses
    // Ok and the list opens, the click returns only after the modal list has closed.
    QTimer::singleShot(0, [this, atStart] {
      atStart(program_->languageWindow());
      // Without this forced end, a program that stays open would keep run() from returning and
      // hang the whole test binary.
      if (!program_->ended()) {
        ADD_FAILURE() << "the program did not end";
        program_->end(-1);
      }
    });
    const int code = program_->run();
    // Also protects front() below from an empty list.
    ASSERT_EQ(exits_.size(), 1u) << "told of the end once";
    EXPECT_EQ(code, exits_.front());
  }

  // Presses Ok as a user would; inList runs once frmLista is up.
  void pressOk(LanguageWindow* frmIdioma, std::function<void(QWidget*)> inList = {}) {
    // The list handler must be queued before the click, because the click does not return while
    // the list is up. Without a handler nothing closes the list, so callers leave it out only
    // where the list is not expected to open.
    if (inList) {
      // The language window is the timer's context object, so the callback is dropped if that
      // window is destroyed first.
      QTimer::singleShot(0, frmIdioma, [this, inList] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->objectName(), "frmLista");
        inList(modal);
        // The handler may already have ended the program, for instance through a raised failure;
        // triggering the exit action as well would ask for a second end.
        if (program_->ended()) return;
        auto* exit = modal->findChild<QAction*>("mnuSalir");
        ASSERT_NE(exit, nullptr);
        exit->trigger();
      });
    }
    QTest::mouseClick(child<QPushButton>(frmIdioma, "btnIdioma"), Qt::LeftButton);
  }

  // Order matters in these members: dir_ is initialised from folder_, and program_ comes last so
  // that it is destroyed before the dialogs and shell it holds pointers to.
  testing_support::TempFolder folder_;
  fs::path dir_ = folder_.path();
  fs::path previousDir_;
  RecordingDialogs dialogs_;
  NullShell shell_;
  std::vector<int> exits_;
  std::string stateFolder_;  // none: the log stays in the program's folder
  std::unique_ptr<Program> program_;
};

// Needs settings for the title but no tables, since it ends the program without pressing Ok.
TEST_F(StartupTest, LanguageWindowAsDefined) {
  writeSettings(".");
  run([&](LanguageWindow* w) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "FrmIdioma");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Lista Elo ZKF");
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(w->frameGeometry().size(), QSize(250, 200)) << "outer size";
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    const QRect screen = w->screen()->availableGeometry();
    // Allows two pixels in all, because the centre of a rectangle is rounded to whole pixels.
    EXPECT_LE((w->frameGeometry().center() - screen.center()).manhattanLength(), 2) << "centred";

    struct Control {
      const char* name;
      QRect geometry;  // inside the window
      const char* text;
    };
    const Control controls[] = {
        {"lblIdioma", {50, 10, 200, 24}, "Idioma / Hizkuntza"},
        {"rdgIdioma_1", {50, 40, 100, 25}, "Castellano"},
        {"rdgIdioma_2", {50, 65, 100, 25}, "Euskera"},
        {"btnIdioma", {50, 120, 120, 25}, "Ok"},
    };
    for (const Control& c : controls) {
      QWidget* control = child<QWidget>(w, c.name);
      if (control == nullptr) continue;
      // Position is mapped to the window, since a control may sit inside a group and pos() would
      // then be relative to that group.
      EXPECT_EQ(QRect(control->mapTo(w, QPoint(0, 0)), control->size()), c.geometry) << c.name;
      // Reading "text" as a property serves label, radio button and push button alike, without a
      // cast for each class.
      const QVariant text = control->property("text");
      EXPECT_EQ(text.toString(), c.text) << c.name;
      EXPECT_EQ(control->font().family(), "MS Sans Serif") << c.name;
      EXPECT_EQ(control->font().pointSize(), ui::kDrawnPointSize) << c.name;
      if (auto* label = qobject_cast<QLabel*>(control)) {
        EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop) << c.name;
      }
    }
    EXPECT_TRUE(child<QRadioButton>(w, "rdgIdioma_1")->isChecked());
    EXPECT_EQ(w->value(), 1);
    EXPECT_EQ(child<QWidget>(w, "rdgIdioma")->toolTip(), "Seleccione idioma / Aukeratu hizkuntza ");
    program_->end(0);
  });
  EXPECT_EQ(exits_, std::vector<int>{0});
}

// Ends before Ok is pressed, so these values must be in place as soon as the language window is
// up.
TEST_F(StartupTest, ProgramWideSettingsAreInForce) {
  run([&](LanguageWindow*) {
    const xbase::Settings& s = program_->workspace().settings();
    EXPECT_TRUE(s.deletedHidden);
    EXPECT_EQ(program_->state().madeWithText,
              compilerVersionText() + " & Qt " + std::string(qVersion()));
    program_->end(0);
  });
}

TEST_F(StartupTest, CloseBoxOfTheLanguageWindowIsRefused) {
  run([&](LanguageWindow* w) {
    QString seen;
    // Queued before close(), which returns only after the refusal box has been answered; queued
    // later, it would never run. If no box appears, seen stays empty and the comparison below
    // fails.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = box->text();
      box->accept();
    });
    w->close();
    EXPECT_EQ(seen, "Close not allowed");
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(program_->ended());
    program_->end(0);
  });
}

// One row of the language test. Where settings is false no rankdesk.ini is written, the tables lie
// in the current directory and the titles are empty.
struct LanguageCase {
  const char* what;
  bool settings;
  int option;
  const char* languageTitle;
  const char* listTitle;
  const char* menuCaption;
};

TEST_F(StartupTest, OkOpensTheListInTheChosenLanguageAndExitEndsWithZero) {
  const LanguageCase cases[] = {
      {"Spanish", true, 1, "Lista Elo ZKF", "Lista Elo ZKF", "&Jugadores"},
      {"Basque", true, 2, "Lista Elo ZKF", "ZKF Elo Zerrenda", "&Jokalariak"},
      {"no settings file", false, 1, "", "", "&Jugadores"},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.what);
    exits_.clear();
    // Each case starts without index files or settings from the one before. This deletes the
    // current directory itself, so the process has to enter the newly made folder before using
    // relative paths.
    fs::remove_all(dir_ / "work");
    fs::create_directories(dir_ / "work");
    fs::current_path(dir_ / "work");
    // The keys stand in byte order: "&" (0x26) comes before "L" (0x4C).
    writeFile("i18n/eu_EU.hit",
              catalogue({{"&Jugadores", "&Jokalariak"}, {"Lista Elo ZKF", "ZKF Elo Zerrenda"}}));
    if (c.settings) writeSettings("datos");
    writeTables(c.settings ? "datos" : ".");

    // Shows that the handler ran at all; if the list never opened, the checks inside it would be
    // skipped silently.
    bool listSeen = false;
    run([&](LanguageWindow* w) {
      EXPECT_EQ(w->windowTitle(), c.languageTitle);
      // Option 1 is already checked at the start, so only option 2 needs a click.
      if (c.option == 2) QTest::mouseClick(child<QRadioButton>(w, "rdgIdioma_2"), Qt::LeftButton);
      pressOk(w, [&](QWidget* frmLista) {
        listSeen = true;
        EXPECT_EQ(frmLista->windowTitle(), c.listTitle);
        EXPECT_FALSE(w->isEnabled()) << "the language window is disabled beneath";
        EXPECT_TRUE(frmLista->isEnabled());
        EXPECT_EQ(w->windowTitle(), c.languageTitle) << "the language window keeps its texts";
        std::set<QString> captions;
        for (QMenu* m : frmLista->findChildren<QMenu*>()) captions.insert(m->title());
        for (QAction* a : frmLista->findChildren<QAction*>()) captions.insert(a->text());
        EXPECT_TRUE(captions.count(c.menuCaption)) << c.menuCaption;
        // The grid is found as a QObject and cast across to its port interface; a missing child
        // gives null here too.
        auto* grid = dynamic_cast<data::GridPort*>(frmLista->findChild<QObject*>("Browse_1"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->value(), 2u) << "first visible player in name order";
      });
    });
    EXPECT_TRUE(listSeen);
    EXPECT_EQ(exits_, std::vector<int>{0});
    EXPECT_EQ(program_->workspace().area("listaelo"), nullptr) << "tables closed";
    EXPECT_EQ(program_->workspace().area("clubs"), nullptr);
    EXPECT_TRUE(fs::exists(fs::path(c.settings ? "datos" : ".") / "listaelo.cdx"));
    // A normal start shows no dialogs, so each recorded one is reported with its text.
    for (const Box& box : dialogs_.boxes) ADD_FAILURE() << box.title << ": " << box.text;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(program_->languageWindow(), nullptr) << "windows released";
    program_.reset();
    setLanguage("en_US");
  }
}

// A journal left beside the player table that cannot be played back (one of an earlier
// version): the list opens, and an information box in the chosen language says, once, what was
// set aside.
TEST_F(StartupTest, AJournalSetAsideOnOpeningIsToldInTheInterfaceLanguage) {
  // Built only to obtain the message template, which serves as the catalogue key for the Basque
  // text.
  xbase::Notice older;
  older.why = xbase::JournalMismatch::OlderFormat;
  const std::string key = xbase::noticeTemplate(older);
  for (const int option : {1, 2}) {
    SCOPED_TRACE(option);
    exits_.clear();
    dialogs_.boxes.clear();
    fs::remove_all(dir_ / "work");
    fs::create_directories(dir_ / "work");
    fs::current_path(dir_ / "work");
    writeFile("i18n/eu_EU.hit", catalogue({{key, "%1: egunkaria aparte, %2"}}));
    writeSettings("datos");
    writeTables("datos");
    // Written after writeTables(), which opens the same table and could otherwise meet the journal
    // first.
    writeFile("datos/listaelo.dbf-journal", std::string("RDJRNL01") + std::string(40, 'x'));
    run([&](LanguageWindow* w) {
      if (option == 2) QTest::mouseClick(child<QRadioButton>(w, "rdgIdioma_2"), Qt::LeftButton);
      // The empty handler is not the same as none: it makes pressOk() queue the step that checks
      // for the list and triggers its exit action.
      pressOk(w, [&](QWidget*) {});
    });
    EXPECT_EQ(exits_, std::vector<int>{0});
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    const Box& box = dialogs_.boxes.front();
    EXPECT_EQ(box.kind, "information");
    EXPECT_EQ(box.windowsUp.count("frmLista"), 0u) << "told before the list opens";
    // Cuts the text from the name of the set-aside file onwards. If the name is absent, substr()
    // throws and the test fails.
    const std::string kept = box.text.substr(box.text.find("listaelo.dbf-journal.stale-"));
    if (option == 1) {
      EXPECT_EQ(box.text.rfind("El diario de cambios de ", 0), 0u) << box.text;
    } else {
      EXPECT_NE(box.text.find(": egunkaria aparte, "), std::string::npos) << box.text;
    }
    EXPECT_NE(box.text.find("listaelo.dbf"), std::string::npos);
    // The file name ends at the first semicolon or space; with neither, the rest of the text is
    // taken as the name.
    EXPECT_TRUE(fs::exists(fs::path("datos") / kept.substr(0, kept.find_first_of("; "))))
        << box.text;
    EXPECT_FALSE(fs::exists("datos/listaelo.dbf-journal"));
    program_.reset();
    setLanguage("en_US");
  }
}

// Expected first line when no settings name a data folder and the current one has no tables. The
// in-process tests and the real executable are held to the same text.
const char kMissingTable[] = "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)";

TEST_F(StartupTest, MissingTablesAreReportedLoggedAndEndWithOne) {
  run([&](LanguageWindow* w) { pressOk(w); });
  EXPECT_EQ(exits_, std::vector<int>{1});
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  const Box& box = dialogs_.boxes[0];
  EXPECT_EQ(box.kind, "stop");
  EXPECT_EQ(box.title, "Program Error");
  EXPECT_EQ(box.text.substr(0, box.text.find("\r\n")), kMissingTable);
  // A blank line separates the message from the call chain, which runs from the failing routine
  // outwards to MAIN.
  const auto abrir = box.text.find("\r\n\r\nCalled from ABRIRFICHEROS(");
  const auto sel = box.text.find("\r\nCalled from SELIDIOMA(");
  const auto main = box.text.find("\r\nCalled from MAIN(");
  EXPECT_NE(abrir, std::string::npos);
  EXPECT_LT(abrir, sel);
  EXPECT_LT(sel, main);
  // Searching from main + 2 skips the line break that begins the match; the next one must be the
  // last two characters of the text.
  EXPECT_EQ(box.text.find("\r\n", main + 2), box.text.size() - 2) << "the entry routine is last";
  EXPECT_FALSE(box.windowsUp.count("frmLista")) << "no main window is shown";

  const std::string log = fileBytes(dir_ / "bin" / "ErrorLog.htm");
  EXPECT_EQ(count(log, "<p class=\"updated\">Date:07-03-2005  Time: 09:05:01<BR>"), 1);
  EXPECT_EQ(count(log, std::string(kMissingTable) + "</p><BR>\r\n"), 1);
  EXPECT_EQ(count(log, "<HR>\r\n"), 2) << "head rule and one entry";
  EXPECT_EQ(program_->workspace().area("listaelo"), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(program_->languageWindow(), nullptr) << "windows released";
}

// An installed program's folder cannot be written: the log goes to the user's state folder,
// made when missing, and the failure's box names it.
TEST_F(StartupTest, UnwritableProgramFolderLogsInTheStateFolder) {
  // Removing the folder makes the log impossible to create there without relying on permissions,
  // which would not stop a privileged user.
  fs::remove_all(dir_ / "bin");
  // Neither level of this path exists yet, so both have to be made.
  stateFolder_ = (dir_ / "state" / "rankdesk").string();
  run([&](LanguageWindow* w) { pressOk(w); });
  EXPECT_EQ(exits_, std::vector<int>{1});
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  const std::string log = stateFolder_ + "/ErrorLog.htm";
  EXPECT_EQ(dialogs_.boxes[0].title, "Program Error");
  const std::string& text = dialogs_.boxes[0].text;
  EXPECT_EQ(text.substr(0, text.find("\r\n")), kMissingTable);
  // Here the text ends with the log's path and no line break, so what follows the last break is
  // the whole final line.
  EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "Error log: " + log);
  EXPECT_EQ(count(fileBytes(log), std::string(kMissingTable) + "</p><BR>\r\n"), 1);
  // Read, write and search for the owner, nothing for group or others.
  EXPECT_EQ(fs::status(stateFolder_).permissions(), fs::perms::owner_all);

  // Where the state folder cannot be made either, the box says so as before.
  exits_.clear();
  dialogs_.boxes.clear();
  fs::remove_all(dir_ / "state");
  // An ordinary file named "state" stops any folder from being made below it.
  std::ofstream(dir_ / "state") << "a file where the folder would go";
  run([&](LanguageWindow* w) { pressOk(w); });
  // The trouble with the log comes first, then the failure that was to be logged.
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[0].text, "Can`t open errorlog file " + log);
  EXPECT_EQ(dialogs_.boxes[1].text.find("Error log:"), std::string::npos);
}

TEST_F(StartupTest, AListOpenInAnotherProgramSaysSoInTheBoxAndTheLogStaysAsIs) {
  writeTables(".");
  // A second workspace in the same process plays the other program; it has to stay open until
  // run() has returned.
  xbase::Workspace other;  // the other program, holding the player table
  ASSERT_NE(other.use("listaelo.dbf", "listaelo"), nullptr);
  run([&](LanguageWindow* w) { pressOk(w); });
  other.closeAll();
  EXPECT_EQ(exits_, std::vector<int>{1});
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  const std::string& text = dialogs_.boxes[0].text;
  EXPECT_EQ(text.rfind("Error DBCMD/", 0), 0u) << text;
  EXPECT_NE(text.find("Area de trabajo no usada: listaelo"), std::string::npos) << text;
  // The byte E1 is the accented a in a single-byte code page, not UTF-8, so the comparison is made
  // on raw bytes.
  const std::string line = "\r\nLa lista est\xE1 abierta en otro programa.";
  // Keeps the unsigned subtraction below from wrapping round when the text is shorter than
  // expected.
  ASSERT_GT(text.size(), line.size());
  EXPECT_EQ(text.substr(text.size() - line.size()), line);
  const std::string log = fileBytes(dir_ / "bin" / "ErrorLog.htm");
  EXPECT_NE(log.find("Area de trabajo no usada: listaelo"), std::string::npos);
  EXPECT_EQ(log.find("otro programa"), std::string::npos) << "the entry stays as described";
}

// With stateFolder_ left empty there is no second place for the log, so its own error box precedes
// the failure box.
TEST_F(StartupTest, UnwritableProgramFolderIsSaidBeforeTheFailure) {
  fs::remove_all(dir_ / "bin");
  run([&](LanguageWindow* w) { pressOk(w); });
  EXPECT_EQ(exits_, std::vector<int>{1});
  ASSERT_EQ(dialogs_.boxes.size(), 2u);
  EXPECT_EQ(dialogs_.boxes[0].kind + "|" + dialogs_.boxes[0].title + "|" + dialogs_.boxes[0].text,
            "stop|Error|Can`t open errorlog file " + (dir_ / "bin" / "ErrorLog.htm").string());
  EXPECT_EQ(dialogs_.boxes[1].title, "Program Error");
}

// A handler of a window that raises a failure: the outermost catch reports it.
class RaisingObject : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    // Enters BUSCAR in the call chain, which is why the box must name it as the innermost caller.
    RD_ROUTINE("BUSCAR");
    xbase::Failure f;
    // These fields make up the message's first line: "Error DBCMD/2020  Area de trabajo no
    // indexada: DBSEEK".
    f.subsystem = "DBCMD";
    f.kind = xbase::FailureKind::NoIndex;
    f.subcode = 2020;
    f.description = "Area de trabajo no indexada";
    f.operation = "DBSEEK";
    xbase::raise(f);
    return true;
  }
};

TEST_F(StartupTest, FailureInsideTheListWindowEndsTheProgramWithOne) {
  writeTables(".");
  bool afterRaise = false;
  run([&](LanguageWindow* w) {
    pressOk(w, [&](QWidget*) {
      RaisingObject raiser;
      QEvent event(QEvent::User);
      QCoreApplication::sendEvent(&raiser, &event);
      // Reached only if the failure is caught beneath sendEvent() and does not unwind through the
      // test's own handler; by then the program must already count as ended.
      afterRaise = true;
      EXPECT_TRUE(program_->ended());
    });
  });
  EXPECT_TRUE(afterRaise);
  EXPECT_EQ(exits_, std::vector<int>{1}) << "the normal end does not follow";
  ASSERT_EQ(dialogs_.boxes.size(), 1u);
  const std::string& text = dialogs_.boxes[0].text;
  EXPECT_EQ(text.substr(0, text.find("\r\n\r\nCalled from BUSCAR(")),
            "Error DBCMD/2020  Area de trabajo no indexada: DBSEEK");
  EXPECT_NE(text.find("\r\nCalled from SELIDIOMA("), std::string::npos);
  EXPECT_NE(text.find("\r\nCalled from MAIN("), std::string::npos);
  EXPECT_EQ(program_->workspace().area("listaelo"), nullptr);
}

// Uses no fixture, because the child process gets its own working directory and environment. The
// empty work folder leads to the same missing-table message as above.
TEST(StartupProcess, MissingTablesEndTheRealProgramWithOne) {
  const fs::path binary = RANKDESK_PROGRAM;
  if (!fs::exists(binary)) GTEST_SKIP() << "the rankdesk program is not built";
  const testing_support::TempFolder folder;
  const fs::path dir = folder.path();
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "work");
  // A copy of the program, so that its error log lands in the test's folder.
  fs::copy_file(binary, dir / "bin/rankdesk");

  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Lets Qt run without a display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("RANKDESK_AUTOCONFIRM", "1");
  env.remove("LANG");
  env.remove("LC_ALL");
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(QString::fromStdString((dir / "work").string()));
  process.start(QString::fromStdString((dir / "bin/rankdesk").string()), {});
  // Waits without a time limit, so a program that never ends would hold the test here.
  ASSERT_TRUE(process.waitForFinished(-1));
  const std::string err = process.readAllStandardError().toStdString();
  // The exit code means something only after a normal exit, so a crash is told apart first.
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1) << err;
  EXPECT_NE(err.find(std::string("Program Error: ") + kMissingTable), std::string::npos) << err;
  const std::string log = fileBytes(dir / "bin/ErrorLog.htm");
  EXPECT_EQ(count(log, std::string(kMissingTable) + "</p><BR>\r\n"), 1);
}

}  // namespace
}  // namespace app::startup
