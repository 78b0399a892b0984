/*
 * Tests the compiler of .po translation sources at three levels. compilePo is called directly on
 * texts in memory, for the entries it yields and the line it reports for a fault. The built
 * program is then run through the shell in a temporary folder, for its exit codes, its messages
 * and the file it writes, which app::Catalogue loads back. Last, the Basque catalogue from the
 * build folder is checked against the list of texts the application translates, and its access
 * keys for clashes within a menu or window.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PoFile.h"
#include "app/i18n/Catalogue.h"
#include "app/i18n/CatalogueKeys.h"
#include "support/TempFolder.h"

namespace hitc {
namespace {

namespace fs = std::filesystem;
using app::CatalogueEntry;
using Entries = std::vector<CatalogueEntry>;

const std::string kUtf8Header =
    "msgid \"\"\n"
    "msgstr \"\"\n"
    "\"Language: eu\\n\"\n"
    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\n";

std::string describe(const Entries& entries) {
  std::string out;
  for (const auto& e : entries) out += "[" + e.key + "=" + e.translation.value_or("<none>") + "]";
  return out;
}

// Expected keys and translations are Windows-1252 bytes, ordered by unsigned value: N (0x4E) comes
// before a (0x61), a before ab, and 0xBF last, where signed characters would put it first. In the
// escapes case \x41 is hexadecimal for A and \102 octal for B.
TEST(PoCompileTest, TurnsSourcesIntoSortedWindows1252Entries) {
  const struct {
    const char* name;
    std::string po;
    Entries expected;
  } cases[] = {
      {"HeaderLeftOut",
       kUtf8Header + "msgid \"Jugador\"\nmsgstr \"Jokalaria\"\n",
       {{"Jugador", "Jokalaria"}}},
      {"Utf8ConvertedAndSortedUnsignedPrefixFirst",
       kUtf8Header + "msgid \"Número\"\nmsgstr \"Zenbakia\"\n\n"
                     "msgid \"ab\"\nmsgstr \"2\"\n\n"
                     "msgid \"a\"\nmsgstr \"1\"\n\n"
                     "msgid \"¿\"\nmsgstr \"€\"\n",
       {{"N\xFAmero", "Zenbakia"}, {"a", "1"}, {"ab", "2"}, {"\xBF", "\x80"}}},
      {"MultiLineStrings",
       kUtf8Header +
           "msgid \"\"\n\"Pincha en \"\n  \"las cabeceras\"\nmsgstr \"Egin \"\n\"klik\"\n",
       {{"Pincha en las cabeceras", "Egin klik"}}},
      {"Escapes",
       kUtf8Header + "msgid \"a\\tb\\n\\\"q\\\"\\\\\"\nmsgstr \"\\x41\\102\\r\\?\\'\"\n",
       {{"a\tb\n\"q\"\\", "AB\r?'"}}},
      {"CommentsIgnored",
       kUtf8Header + "# translator\n#. extracted\n#: main.cpp:12\n#| msgid \"old\"\n"
                     "msgid \"x\"\n# between\nmsgstr \"y\"\n",
       {{"x", "y"}}},
      {"UntranslatedFuzzyObsoleteLeftOut",
       kUtf8Header + "msgid \"a\"\nmsgstr \"\"\n\n#, fuzzy\nmsgid \"b\"\nmsgstr \"B\"\n\n"
                     "#~ msgid \"c\"\n#~ msgstr \"C\"\n\n#, c-format\nmsgid \"d\"\nmsgstr \"D\"\n",
       {{"d", "D"}}},
      {"EmptyTranslationFlag",
       kUtf8Header + "#, empty-translation\nmsgid \"¿\"\nmsgstr \"\"\n",
       {{"\xBF", ""}}},
      {"Cp1252Source",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=CP1252\\n\"\n\n"
       "msgid \"C\363d.ZKF\"\nmsgstr \"ZKF kod.\"\n",
       {{"C\363d.ZKF", "ZKF kod."}}},
      {"Windows1252Name",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=windows-1252\\n\"\n\n"
       "msgid \"\xA1"
       "a\"\nmsgstr \"b\"\n",
       {{"\xA1"
         "a",
         "b"}}},
      {"NoHeaderMeansUtf8", "msgid \"ó\"\nmsgstr \"o\"\n", {{"\xF3", "o"}}},
      {"CrLfAndByteOrderMark", "\xEF\xBB\xBFmsgid \"a\"\r\nmsgstr \"b\"\r\n", {{"a", "b"}}},
      {"Empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PoCompileResult r = compilePo(c.po);
    // A failed compilation ends the whole test here, since its entries would mean nothing; the
    // trace names the case.
    ASSERT_TRUE(r.ok) << r.errorLine << ": " << r.error;
    EXPECT_EQ(describe(r.entries), describe(c.expected));
  }
}

TEST(PoCompileTest, ReportsTheLineOfEachFault) {
  const struct {
    const char* name;
    std::string po;
    int line;
  } cases[] = {
      {"NoCp1252Form", kUtf8Header + "msgid \"a\"\nmsgstr \"łódź\"\n", 7},
      {"NoCp1252FormInContinuation", kUtf8Header + "msgid \"a\"\nmsgstr \"\"\n\"fine\"\n\"Ω\"\n",
       9},
      {"MalformedUtf8", kUtf8Header + "msgid \"\xC3(\"\nmsgstr \"x\"\n", 6},
      {"NotTerminated", "msgid \"a\nmsgstr \"b\"\n", 1},
      {"TextAfterString", "msgid \"a\" x\nmsgstr \"b\"\n", 1},
      {"UnknownEscape", "msgid \"a\"\nmsgstr \"\\q\"\n", 2},
      {"Context", "msgctxt \"menu\"\nmsgid \"a\"\nmsgstr \"b\"\n", 1},
      {"Plural", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n", 2},
      {"Duplicate", "msgid \"a\"\nmsgstr \"1\"\n\nmsgid \"a\"\nmsgstr \"2\"\n", 4},
      {"MsgidWithoutMsgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", 3},
      {"MsgidAtEndWithoutMsgstr", "msgid \"a\"\nmsgstr \"b\"\nmsgid \"c\"\n", 3},
      {"MsgstrWithoutMsgid", "msgstr \"b\"\n", 1},
      {"StringWithoutKeyword", "\"b\"\n", 1},
      {"UnknownKeyword", "msgid \"a\"\nmsgtxt \"b\"\n", 2},
      {"UnsupportedCharset",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n", 2},
      {"AsciiWithHighByte",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ASCII\\n\"\n"
       "msgid \"\xF3\"\nmsgstr \"o\"\n",
       3},
      {"EmptyTranslationWithText", "#, empty-translation\nmsgid \"a\"\nmsgstr \"b\"\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PoCompileResult r = compilePo(c.po);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorLine, c.line) << r.error;
    EXPECT_FALSE(r.error.empty());
    // A fault yields no entries at all, not those read before it.
    EXPECT_TRUE(r.entries.empty());
  }
}

// The built program, run in a temporary folder.
class HitcProgramTest : public ::testing::Test {
 protected:
  // The arguments are pasted into a shell command, so callers quote paths with path() and may add
  // redirections of their own. Standard error goes to a file that each run overwrites. Returns the
  // exit code, or -1 when the command could not be started or did not end by exiting.
  int run(const std::string& args) const {
    const std::string command =
        std::string("'") + RANKDESK_HITC + "' " + args + " 2>'" + (dir_ / "stderr").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Holds the messages of the latest run only, so read it before calling run() again.
  std::string stderrText() const {
    std::ifstream in(dir_ / "stderr");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string path(const char* name) const { return "'" + (dir_ / name).string() + "'"; }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // program runs.
  void writePo(const std::string& text) const { std::ofstream(dir_ / "in.po") << text; }

  // Must stay declared before dir_, which is initialised from it; members are initialised in the
  // order of declaration.
  testing_support::TempFolder folder_;
  fs::path dir_ = folder_.path();
};

// The source is UTF-8, but the catalogue is asked in Windows-1252: \363 is the ó of the first key
// and \xBF the inverted question mark. Three entries are expected because the header does not
// become one.
TEST_F(HitcProgramTest, CompiledFileLoadsAndTranslates) {
  writePo(kUtf8Header +
          "msgid \"Cód.ZKF\"\nmsgstr \"ZKF kod.\"\n\nmsgid \"&Salir\"\n"
          "msgstr \"&Irten\"\n\n#, empty-translation\nmsgid \"¿\"\nmsgstr \"\"\n");
  ASSERT_EQ(run(path("in.po") + " -o " + path("out.hit")), 0) << stderrText();
  const auto cat = app::Catalogue::load((dir_ / "out.hit").string());
  ASSERT_TRUE(cat) << cat.reason();
  EXPECT_EQ(cat->entries().size(), 3u);
  EXPECT_EQ(cat->translate("C\363d.ZKF"), "ZKF kod.");
  EXPECT_EQ(cat->translate("&Salir"), "&Irten");
  EXPECT_EQ(cat->translate("\xBF"), "");
}

TEST_F(HitcProgramTest, FaultyInputFailsWithLineAndLeavesNoOutput) {
  writePo(kUtf8Header + "msgid \"a\"\nmsgstr \"ł\"\n");
  EXPECT_EQ(run(path("in.po") + " -o " + path("out.hit")), 1);
  EXPECT_NE(stderrText().find("in.po:7:"), std::string::npos) << stderrText();
  EXPECT_FALSE(fs::exists(dir_ / "out.hit"));
  EXPECT_FALSE(fs::exists(dir_ / "out.hit.tmp"));

  // An input that cannot be read gives 1, like a faulty one; a command line lacking the output or
  // everything gives 2.
  EXPECT_EQ(run(path("missing.po") + " -o " + path("out.hit")), 1);
  EXPECT_EQ(run(path("in.po")), 2);
  EXPECT_EQ(run(""), 2);
}

// The manners of every program: help and version on stdout with 0, a wrong command line on
// stderr with 2, every message beginning with the program's name.
TEST_F(HitcProgramTest, KeepsTheCommandLineManners) {
  // The bytes are the UTF-8 form of ł, so compiling this file fails with 1. That gives the last
  // case a complete command line and a readable file that still ends in an error.
  writePo(kUtf8Header + "msgid \"a\"\nmsgstr \"\xC5\x82\"\n");
  const std::string out = " >'" + (dir_ / "stdout").string() + "'";
  const struct {
    std::string args;
    int code;
    const char* stdoutStart;
  } cases[] = {
      {"--help", 0, "usage: hitc INPUT.po -o OUTPUT.hit\n"},
      {"-h", 0, "usage: hitc"},
      {"--version", 0, "hitc " RANKDESK_VERSION "\n"},
      {"", 2, ""},
      {"--bogus", 2, ""},
      {path("in.po"), 2, ""},
      {path("in.po") + " -o", 2, ""},
      {path("in.po") + " in2.po -o x.hit", 2, ""},
      {path("missing.po") + " -o " + path("out.hit"), 1, ""},
      {path("in.po") + " -o " + path("out.hit"), 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // The redirection of standard output travels with the arguments, so both streams can be read
    // separately afterwards.
    EXPECT_EQ(run(c.args + out), c.code);
    std::ifstream in(dir_ / "stdout");
    const std::string printed{std::istreambuf_iterator<char>(in), {}};
    // Searching backwards from position 0 finds the text only at the very start. An empty expected
    // start matches anything, which is why the failing cases also check below that nothing was
    // printed.
    EXPECT_EQ(printed.rfind(c.stdoutStart, 0), 0u) << printed;
    if (c.code == 0) {
      EXPECT_EQ(stderrText(), "");
    } else {
      EXPECT_EQ(printed, "");
      EXPECT_EQ(stderrText().rfind("hitc: ", 0), 0u) << stderrText();
      // The usage text belongs to a wrong command line only: required with code 2, and required to
      // be absent with code 1.
      EXPECT_EQ(stderrText().find("usage: hitc") != std::string::npos, c.code == 2);
    }
  }
}

// Every text of the viewer must be translated by the Basque catalogue built from i18n/eu_EU.po.
TEST(BasqueCatalogueTest, TranslatesEveryKeyWithUsableAccessKeys) {
  // Read from the build folder, so the catalogue must have been built before this test runs.
  const std::string file = std::string(RANKDESK_BINARY_DIR) + "/i18n/eu_EU.hit";
  const auto cat = app::Catalogue::load(file);
  ASSERT_TRUE(cat) << file << ": " << cat.reason();

  for (std::string_view key : app::kTranslatedTexts) {
    const std::string k(key);
    SCOPED_TRACE(k);
    // find() gives the position of the entry, so a key that is in the file but that the lookup
    // cannot reach fails here too.
    const auto pos = cat->find(k);
    ASSERT_TRUE(pos) << "key missing or unreachable";
    const auto& translation = cat->entries()[*pos].translation;
    ASSERT_TRUE(translation);
    // The one text whose translation must be empty; it skips the check below that requires some
    // text.
    if (k == "\xBF") {
      EXPECT_EQ(*translation, "") << "Basque has no opening question mark";
      continue;
    }
    EXPECT_FALSE(translation->empty());
    EXPECT_EQ(k.find('&') != std::string::npos, translation->find('&') != std::string::npos)
        << "an access key is kept exactly where the Spanish text has one";
  }

  // Access keys within each menu popup and within the main window's search row.
  const std::vector<std::vector<std::string>> groups = {
      {"&Jugadores", "&Listados", "&Torneos", "&?"},
      {"Ver &todos", "Establecer &filtro", "Filtro a&vanzado..."},
      {"Listado &HTML con los jugadores visibles",
       "Listado HTML con los &n primeros jugadores visibles", "&Estad\xEDsticas..."},
      {"Acerca de...", "&Salir"},
      {"&Buscar", "Buscar &Texto", "Buscar &Siguiente"},
      {"Elo &desde", "Elo &hasta",
       "Categor\xED"
       "a de &edad",
       "A\xF1o de &referencia", "&Federaci\xF3n", "Valor de &Cat", "El &nombre contiene"},
      {"&Guardar gr\xE1"
       "ficos como PNG...",
       "&Cerrar"},
  };
  // The set starts afresh for each group, since the same letter may serve in two different menus.
  for (const auto& group : groups) {
    std::set<char> seen;
    for (const auto& key : group) {
      const std::string shown = cat->translate(key);
      const std::size_t amp = shown.find('&');
      // Texts without an access key, such as the one ending in dots beside &Salir, have no letter
      // to compare, nor does an ampersand at the very end.
      if (amp == std::string::npos || amp + 1 >= shown.size()) continue;
      // Case does not tell access keys apart, so &Irten counts as i. The cast to unsigned char is
      // needed because std::tolower is undefined for negative values, which accented letters may
      // have as plain char.
      const char letter =
          static_cast<char>(std::tolower(static_cast<unsigned char>(shown[amp + 1])));
      // insert() reports false in second when the letter is already in the set, which means two
      // texts of the group share it.
      EXPECT_TRUE(seen.insert(letter).second) << "access key '" << letter << "' twice: " << shown;
    }
  }
}

}  // namespace
}  // namespace hitc
