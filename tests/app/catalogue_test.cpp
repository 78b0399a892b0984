/*
 * Checks how a translation catalogue is read from bytes, how a key is looked up in it, and which
 * catalogue the process translates with. The parse tests build byte strings with the writer's
 * encoders, add hand-made damage and compare what Catalogue::parse returns. The lookup tests
 * encode keys in a chosen order, because a key's position decides whether the search reaches it.
 * CatalogueFileTest writes real files and goes through setLanguage, whose catalogue stays in force
 * for the process from one call to the next. Rows of its step tables therefore depend on the rows
 * before them, and the fixture clears that state around each test.
 */
#include "app/i18n/Catalogue.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "CatalogueWriter.h"
#include "support/TempFolder.h"
#include "xbase/base/FailureCodes.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<CatalogueEntry>;
using OptText = std::optional<std::string>;

// Only the signature and the entry count vary here; the other header texts keep their defaults.
// The count is not checked against what follows, so a case can announce more or fewer entries than
// it appends.
std::string header(std::int32_t count, std::string_view signature = kCatalogueSignature) {
  CatalogueHeaderTexts texts;
  texts.signature = std::string(signature);
  return encodeCatalogueHeader(texts, count);
}
// Five signature bytes: the literal's first four and a zero.
std::string_view sig(const char (&s)[5]) { return std::string_view(s, 5); }
// Gives the eight-character length, the characters and a closing zero. The length counts that
// zero, so "a" becomes a length of 2 followed by two bytes.
std::string text(const std::string& s) { return encodeCatalogueText(s); }
// A length of 0 with no bytes after it, which is not the same as an empty text: that has length 1
// and its zero.
const std::string kAbsent = encodeLengthField(0);

// Translations are compared as optionals, so an absent translation differs from an empty one, a
// difference the parse cases rely on.
bool sameEntries(const Entries& a, const Entries& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].translation != b[i].translation) return false;
  }
  return true;
}

std::string describe(const Entries& entries) {
  std::string out;
  for (const auto& e : entries) out += "[" + e.key + "=" + e.translation.value_or("<none>") + "]";
  return out;
}

TEST(CatalogueWriterTest, EncodesFieldsByteExact) {
  EXPECT_EQ(encodeLengthField(12), "      12");
  EXPECT_EQ(encodeLengthField(-1), "      -1");
  // Eight length characters, two of text and the zero make 11 bytes. The size is passed explicitly
  // because a plain literal would end at its first zero.
  EXPECT_EQ(encodeCatalogueText(std::string("ab")), std::string("       3ab\0", 11));
  EXPECT_EQ(encodeCatalogueText(std::string()), std::string("       1\0", 9));
  EXPECT_EQ(encodeCatalogueText(std::nullopt), "       0");

  CatalogueHeaderTexts texts;
  // 80 characters are more than the 50-byte field at offset 55 can hold: 49 are kept and the
  // fiftieth byte stays zero. The 13 characters of text4 are cut in the same way to 9 in a field
  // of 10.
  texts.language = std::string(80, 'L');
  texts.text4 = "0123456789ABC";
  const std::string h = encodeCatalogueHeader(texts, -1);
  ASSERT_EQ(h.size(), kCatalogueHeaderSize);
  EXPECT_EQ(h.substr(0, 5), std::string("\x03HIT\0", 5));
  EXPECT_EQ(h.substr(55, 50), std::string(49, 'L') + '\0') << "field keeps its zero";
  EXPECT_EQ(h.substr(155, 10), std::string("012345678\0", 10));
  // The count takes the four bytes from offset 168. A count of -1 is all FF and would look the
  // same in either byte order, so the next check uses 0x01020304 to show that the lowest byte
  // comes first.
  EXPECT_EQ(h.substr(168, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(encodeCatalogueHeader({}, 0x01020304).substr(168, 4), "\x04\x03\x02\x01");
}

// An empty Entries as the expected value means that the bytes are accepted and hold nothing, which
// is a different outcome from a rejection.
struct ParseCase {
  const char* name;
  std::string bytes;
  std::optional<Entries> expected;  // nullopt = rejected
};

// Strings with a zero inside are built with an explicit size, which must be adjusted together with
// the literal: "       4a\0b\0" is 8 + 4 = 12 bytes. With a size too small the case would test a
// cut file instead of the rule it is named after.
std::vector<ParseCase> parseCases() {
  const std::string ab = text("a") + text("A");
  const std::string cd = text("c") + text("C");
  const Entries two = {{"a", "A"}, {"c", "C"}};
  // A count of -1 reads to the end of the bytes, while -2 and INT_MIN give an empty catalogue.
  // Under -1, bytes that end right after a key drop that entry, but a cut inside a length or a
  // text rejects everything; under a positive count the cut after the key rejects too. In a length
  // field, blanks are skipped and digits are read up to the first other byte: "   2x9  " gives 2,
  // so 'a' and its zero follow. "   abc  " has no number and counts as absent, leaving an empty
  // key.
  return {
      {"EmptyFile", "", std::nullopt},
      {"HeaderCutShort", header(0).substr(0, 171), std::nullopt},
      {"HeaderOnlyZeroEntries", header(0), Entries{}},
      {"SignatureHit", header(1) + ab, Entries{{"a", "A"}}},
      {"SignatureHil", header(1, sig("\x03HIL")) + ab, Entries{{"a", "A"}}},
      {"SignatureWrongLetter", header(1, sig("\x03HIX")) + ab, std::nullopt},
      {"SignatureWrongFirstByte", header(1, sig("\x02HIT")) + ab, std::nullopt},
      {"SignatureWrongFifthByte", header(1, "\x03HIT ") + ab, std::nullopt},
      {"CountExact", header(2) + ab + cd, two},
      {"CountFewerEntriesThanSaid", header(3) + ab + cd, std::nullopt},
      {"CountBytesAfterLastEntryIgnored", header(1) + ab + "garbage", Entries{{"a", "A"}}},
      {"CountZeroIgnoresEntries", header(0) + ab, Entries{}},
      {"CountMinusTwoIsEmpty", header(-2) + ab, Entries{}},
      {"CountMostNegativeIsEmpty", header(INT_MIN) + ab, Entries{}},
      {"HugeCountFailsAtEnd", header(INT_MAX) + ab, std::nullopt},
      {"ToEndOfFile", header(-1) + ab + cd, two},
      {"ToEndOfFileNoEntries", header(-1), Entries{}},
      {"ToEndOfFileCutAfterKeyDropsEntry", header(-1) + ab + text("c"), Entries{{"a", "A"}}},
      {"ToEndOfFileCutInKeyLength", header(-1) + ab + "     ", std::nullopt},
      {"ToEndOfFileCutInKeyText", header(-1) + ab + "       5cd", std::nullopt},
      {"ToEndOfFileCutInTranslationLength", header(-1) + ab + text("c") + "   ", std::nullopt},
      {"ToEndOfFileCutInTranslationText", header(-1) + ab + text("c") + "       4C", std::nullopt},
      {"CutInTranslationLength", header(1) + text("a") + "  ", std::nullopt},
      {"CutAfterKey", header(1) + text("a"), std::nullopt},
      {"LastByteNotZero", header(1) + "       2ax" + text("A"), std::nullopt},
      {"TranslationLastByteNotZero", header(1) + text("a") + "       2Ax", std::nullopt},
      {"LengthBeyondFile", header(1) + text("a") + "      99A", std::nullopt},
      {"EmbeddedZeroKept", header(1) + std::string("       4a\0b\0", 12) + text("A"),
       Entries{{std::string("a\0b", 3), "A"}}},
      {"AbsentKeyIsEmptyText", header(1) + kAbsent + text("E"), Entries{{"", "E"}}},
      {"AbsentTranslation", header(1) + text("a") + kAbsent, Entries{{"a", std::nullopt}}},
      {"NegativeLengthIsAbsent", header(1) + text("a") + "-0000001", Entries{{"a", std::nullopt}}},
      {"LengthOneIsEmptyTranslation", header(1) + text("a") + std::string("       1\0", 9),
       Entries{{"a", ""}}},
      {"LengthWithPlusSign", header(1) + std::string("      +2a\0", 10) + text("A"),
       Entries{{"a", "A"}}},
      {"LengthWithLeadingZeros", header(1) + std::string("00000002a\0", 10) + text("A"),
       Entries{{"a", "A"}}},
      {"LengthLeftAligned", header(1) + std::string("2       a\0", 10) + text("A"),
       Entries{{"a", "A"}}},
      {"LengthDigitsStopAtOtherByte", header(1) + std::string("   2x9  a\0", 10) + text("A"),
       Entries{{"a", "A"}}},
      {"LengthWithoutDigitsIsAbsent", header(1) + "   abc  " + text("A"), Entries{{"", "A"}}},
      {"LengthAllBlanksIsAbsent", header(1) + "        " + text("A"), Entries{{"", "A"}}},
      {"LengthSignThenBlankIsAbsent", header(1) + "  - 2   " + text("A"), Entries{{"", "A"}}},
      {"LengthTabIsNoBlank", header(1) + "\t      2" + text("A"), Entries{{"", "A"}}},
  };
}

TEST(CatalogueParseTest, AppliesEveryFileRule) {
  for (const ParseCase& c : parseCases()) {
    SCOPED_TRACE(c.name);
    const auto parsed = Catalogue::parse(c.bytes);
    if (!c.expected) {
      // The streamed text is evaluated only when the expectation fails, that is, when a value
      // exists after all. On a proper rejection the missing value is never dereferenced.
      EXPECT_FALSE(parsed) << describe(parsed->entries());
      // A rejection has to carry a reason, whichever rule caused it; its wording is left open
      // here.
      EXPECT_FALSE(parsed.reason().empty());
      continue;
    }
    // ASSERT leaves the whole test and not just this round, since the next line needs a value.
    // Cases after a failing one do not run.
    ASSERT_TRUE(parsed) << parsed.reason();
    EXPECT_TRUE(sameEntries(parsed->entries(), *c.expected)) << describe(parsed->entries());
  }
}

TEST(CatalogueParseTest, WriterOutputReadsBack) {
  // The octal escape in "C\363d.ZKF" ends after three digits. A hexadecimal escape would go on and
  // take the following 'd' as another digit.
  Entries entries = {{"\xBF", ""},
                     {"C\363d.ZKF", "ZKF kod."},
                     {"&Jugadores", "&Jokalariak"},
                     {"", "empty key"},
                     {"untranslated", std::nullopt}};
  // Parsing accepts entries in any order, but the find calls below need them sorted. Both the
  // bytes and the comparison use the sorted list, so positions agree.
  sortCatalogueEntries(entries);
  const auto parsed = Catalogue::parse(encodeCatalogue(entries));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(sameEntries(parsed->entries(), entries)) << describe(parsed->entries());
  // Tests whether an index was returned, not its value: the entry at index 0 counts as found.
  for (const auto& e : entries) EXPECT_TRUE(parsed->find(e.key)) << e.key;
}

// Keeps the keys in the order given, without sorting, so that a test can build badly ordered
// tables. Each translation is the key's own index, which makes failure output easy to follow.
Catalogue catalogueOf(const std::vector<std::string>& keys) {
  Entries entries;
  for (std::size_t i = 0; i < keys.size(); ++i) entries.push_back({keys[i], std::to_string(i)});
  auto parsed = Catalogue::parse(encodeCatalogue(entries));
  // ASSERT cannot be used in a function that returns a value, so a failure is recorded here and an
  // empty catalogue is returned for the caller to go on with.
  EXPECT_TRUE(parsed) << parsed.reason();
  return parsed ? std::move(parsed).value() : Catalogue{};
}

// The expected results are those of a halving search that starts in the middle. For {"a", "c",
// "b"} and "b" it meets "c" at index 1, turns to the lower half and never sees index 2. For a, b,
// b, c, d, e, f it meets "c" at index 3 and then "b" at index 1, so the first of the two
// duplicates is returned. A change of the midpoint or of the narrowing can alter which duplicate
// wins.
TEST(CatalogueLookupTest, ProbeSequenceDecidesWhatIsFound) {
  const struct {
    const char* name;
    std::vector<std::string> keys;  // in file order
    std::string text;
    // Index in file order; nullopt means not found, so 0 is a genuine hit.
    std::optional<std::size_t> found;
  } cases[] = {
      {"EmptyTable", {}, "a", std::nullopt},
      {"OneEntryHit", {"a"}, "a", 0},
      {"OneEntryMiss", {"a"}, "b", std::nullopt},
      {"TwoEntriesHighProbed", {"a", "b"}, "b", 1},
      {"TwoEntriesMiss", {"a", "b"}, "c", std::nullopt},
      {"LastOfFourViaHigh", {"a", "b", "c", "d"}, "d", 3},
      {"BadOrderHidesKey", {"a", "c", "b"}, "b", std::nullopt},
      {"BadOrderFirstStillFound", {"a", "c", "b"}, "a", 0},
      {"DuplicatesMiddleProbeWins", {"k", "k", "k"}, "k", 1},
      {"DuplicatesReachedAfterNarrowing", {"a", "b", "b", "c", "d", "e", "f"}, "b", 1},
      {"PrefixComesFirst", {"ab", "abc", "abd"}, "ab", 0},
      {"PrefixLongerFound", {"ab", "abc", "abd"}, "abc", 1},
      // High bytes sort after ASCII: a table in signed-byte order loses them.
      {"UnsignedOrderFindsHighByte", {"a", "b", "\xF3"}, "\xF3", 2},
      {"SignedOrderLosesHighByte", {"\xF3", "a", "b"}, "\xF3", std::nullopt},
      {"LengthCounts", {"a", "b"}, std::string("a\0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The two sides are compared as optionals, which checks a hit's exact index and a miss with
    // the same line.
    EXPECT_EQ(catalogueOf(c.keys).find(c.text), c.found);
  }
}

// Runs through table sizes from 1 to 40, so odd and even ranges are halved in many ways and errors
// at either end of the table show up.
TEST(CatalogueLookupTest, OrderedTablesFindEveryKeyAndNothingElse) {
  for (int n = 1; n <= 40; ++n) {
    std::vector<std::string> keys;
    // Keys are two character codes apart: '0', '2', '4' and so on. With 40 keys the last is 48 +
    // 78 = 126 and the missing neighbour after it is 127, still within ASCII. A larger n would
    // pass 127 and bring in the ordering of high bytes.
    for (int i = 0; i < n; ++i) keys.push_back(std::string(1, static_cast<char>('0' + 2 * i)));
    const Catalogue cat = catalogueOf(keys);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(cat.find(keys[static_cast<std::size_t>(i)]), static_cast<std::size_t>(i))
          << "n=" << n;
      // The code between two keys, or just above the last one, must not be found. This checks
      // misses in every gap of the table.
      EXPECT_FALSE(cat.find(std::string(1, static_cast<char>('0' + 2 * i + 1)))) << "n=" << n;
    }
    // The empty text sorts before every key, so this is the miss below the first entry.
    EXPECT_FALSE(cat.find("")) << "n=" << n;
  }
}

// An absent translation ("Cat") shows the text itself, while a present but empty one ("\xBF")
// shows nothing. Keys match exactly: a missing '&', another letter case or a trailing blank each
// leave the text untranslated. The empty text is an ordinary key and gets its own translation.
TEST(CatalogueLookupTest, TranslateShowsTranslationOrText) {
  Entries entries = {{"", "title"},
                     {"&Jugadores", "&Jokalariak"},
                     {"Cat", std::nullopt},
                     {"Jugador", "Jokalaria"},
                     {"\xBF", ""}};
  sortCatalogueEntries(entries);
  const auto cat = Catalogue::parse(encodeCatalogue(entries));
  ASSERT_TRUE(cat);
  const struct {
    std::string in, out;
  } cases[] = {
      {"&Jugadores", "&Jokalariak"},
      {"Jugadores", "Jugadores"},
      {"&jugadores", "&jugadores"},
      {"Cat", "Cat"},
      {"\xBF", ""},
      {"", "title"},
      {"Jugador ", "Jugador "},
  };
  for (const auto& c : cases) EXPECT_EQ(cat->translate(c.in), c.out) << c.in;
}

// Catalogue files in a temporary folder's "i18n" subfolder; resets the process catalogue.
class CatalogueFileTest : public ::testing::Test {
 protected:
  // The catalogue in force belongs to the process, not to the fixture, so a test must not start
  // with what an earlier one selected. Choosing "en_US" needs no file and leaves no catalogue in
  // force.
  void SetUp() override {
    fs::create_directory(base_ / "i18n");
    setLanguage("en_US");
  }
  // Runs even when an ASSERT ended the test early, so later tests do not inherit its catalogue.
  void TearDown() override { setLanguage("en_US"); }
  void writeCatalogue(const std::string& code, const std::string& bytes) const {
    // The stream is a temporary, so the file is closed at the end of the statement and is complete
    // before a test selects it. Binary mode keeps line-feed bytes unchanged on Windows.
    std::ofstream(base_ / "i18n" / (code + ".hit"), std::ios::binary) << bytes;
  }
  // Takes the entries by value because it sorts them; callers may list them in any order and the
  // lookup still works.
  void writeCatalogue(const std::string& code, Entries entries) const {
    sortCatalogueEntries(entries);
    writeCatalogue(code, encodeCatalogue(entries));
  }
  bool select(const std::string& code) const { return setLanguage(code, base_.string()); }

  testing_support::TempFolder folder_;
  // Initialised from folder_, so it must stay declared after it.
  fs::path base_ = folder_.path();
};

TEST_F(CatalogueFileTest, FileOfCodeUnderI18nFolder) {
  EXPECT_EQ(catalogueFilePath("eu_EU"), (fs::path(".") / "i18n" / "eu_EU.hit").string());
  EXPECT_EQ(catalogueFilePath("eu_EU", "/x"), (fs::path("/x") / "i18n" / "eu_EU.hit").string());
}

TEST_F(CatalogueFileTest, SelectionReplacesOrKeepsCatalogueInForce) {
  writeCatalogue("eu_EU", Entries{{"Jugador", "Jokalaria"}});
  writeCatalogue("xx_XX", Entries{{"Jugador", "Player"}});
  // Announces two entries but holds one, so the file opens and then fails in parsing.
  writeCatalogue("bad", header(2) + text("a") + text("A"));
  writeCatalogue("badsig", header(0, sig("\x03HIX")));

  const struct {
    const char* code;
    bool result;
    const char* shown;  // translate("Jugador") afterwards
  } steps[] = {
      {"sp_SP", false, "Jugador"},    // missing file, nothing in force
      {"eu_EU", true, "Jokalaria"},   //
      {"sp_SP", false, "Jokalaria"},  // missing file keeps the catalogue
      {"bad", false, "Jokalaria"},    // truncated file keeps it
      {"badsig", false, "Jokalaria"},
      {"EN_US", false, "Jokalaria"},  // only the exact code is the
                                      // base language
      {"xx_XX", true, "Player"},
      {"en_US", true, "Jugador"},
      {"en_US", true, "Jugador"},
  };
  // The steps run in order on the same process state: a refused code must still show the word from
  // the last accepted one. Moving a row changes what the rows after it should show.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    EXPECT_EQ(select(s.code), s.result);
    EXPECT_EQ(translate("Jugador"), s.shown);
  }
  // The base language is the absence of a catalogue, not an empty one that is loaded.
  EXPECT_EQ(catalogueInForce(), nullptr);
}

// Copied from Windows, the folder and file may be upper case.
TEST_F(CatalogueFileTest, FoundWhateverTheCaseOfFolderAndFile) {
  // This remove deletes only an empty folder, which it still is at this point. Without it, a
  // case-sensitive file system would hold both spellings, and a case-insensitive one would keep
  // the old name.
  fs::remove(base_ / "i18n");
  fs::create_directory(base_ / "I18N");
  Entries entries{{"Jugador", "Jokalaria"}};
  sortCatalogueEntries(entries);
  std::ofstream(base_ / "I18N" / "EU_EU.HIT", std::ios::binary) << encodeCatalogue(entries);
  ASSERT_TRUE(select("eu_EU"));
  EXPECT_EQ(translate("Jugador"), "Jokalaria");
}

TEST_F(CatalogueFileTest, EmptyCatalogueLoadsAndTranslatesNothing) {
  writeCatalogue("eu_EU", header(0));
  ASSERT_TRUE(select("eu_EU"));
  // A file with zero entries is a valid catalogue and is in force, unlike "en_US", though both
  // leave texts as they are.
  ASSERT_NE(catalogueInForce(), nullptr);
  EXPECT_EQ(translate("&Jugadores"), "&Jugadores");
  EXPECT_EQ(translate(""), "");
}

TEST_F(CatalogueFileTest, OnlyRegularFilesLoad) {
  // A folder that carries the file name the code "folder" leads to, so the path exists but is not
  // a regular file.
  fs::create_directory(base_ / "i18n" / "folder.hit");
  std::vector<const char*> codes = {"folder"};
#ifndef _WIN32
  // A pipe without a writer would block a reader that waits for its end.
  ASSERT_EQ(::mkfifo((base_ / "i18n" / "pipe.hit").c_str(), 0600), 0);
  codes.push_back("pipe");
#endif
  for (const char* code : codes) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(select(code));
    EXPECT_EQ(catalogueInForce(), nullptr);
  }
}

// A catalogue that does not load says why, naming the file.
TEST_F(CatalogueFileTest, LoadTellsWhyItFails) {
  const fs::path folder = base_ / "i18n";
  fs::create_directory(folder / "folder.hit");
  // Five signature bytes including the zero, then five letters: the 10 bytes that the expected
  // reason mentions. The explicit size keeps the zero from ending the string.
  writeCatalogue("short", std::string("\x03HIT\0"
                                      "abcde",
                                      10));
  // Starts as a valid empty catalogue and is then extended to one byte above the limit, so its
  // size is the one thing that can refuse it.
  writeCatalogue("large", header(0));
  // A sparse file: the size alone refuses it, nothing is read.
  fs::resize_file(folder / "large.hit", kMaxCatalogueFileBytes + 1);
  const auto named = [&](const char* file) { return (folder / file).string(); };
  const struct {
    const char* file;
    std::string reason;
  } cases[] = {
      {"missing.hit", "cannot open " + named("missing.hit") + ": " +
                          xbase::osCodeText(xbase::oscode::kFileNotFound)},
      {"folder.hit", "cannot open " + named("folder.hit") + ": " +
                         xbase::osCodeText(xbase::oscode::kAccessDenied)},
      {"short.hit", "header cut short: 10 bytes"},
      {"large.hit", "larger than 67108864 bytes: " + named("large.hit")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Outcome<Catalogue> loaded = Catalogue::load(named(c.file));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loaded.reason(), c.reason);
  }
  writeCatalogue("eu_EU", Entries{{"Jugador", "Jokalaria"}});
  const Outcome<Catalogue> loaded = Catalogue::load(named("eu_EU.hit"));
  ASSERT_TRUE(loaded) << loaded.reason();
  // A successful load leaves the reason empty, so a reason always belongs to a failure in these
  // checks.
  EXPECT_EQ(loaded.reason(), "");
  EXPECT_EQ(loaded->translate("Jugador"), "Jokalaria");
}

// The installed catalogues serve a folder that has none of its own; one of its own, even a bad
// one, always wins.
TEST_F(CatalogueFileTest, InstalledCataloguesServeAFolderWithoutItsOwn) {
  const fs::path installed = base_ / "share" / "rankdesk" / "i18n";
  fs::create_directories(installed);
  Entries entries{{"Jugador", "Jokalaria"}};
  sortCatalogueEntries(entries);
  std::ofstream(installed / "eu_EU.hit", std::ios::binary) << encodeCatalogue(entries);
  std::ofstream(installed / "xx_XX.hit", std::ios::binary) << encodeCatalogue(entries);
  // The folder's own file says "Player" and the installed one "Jokalaria", so the word shown
  // reveals which of the two was loaded.
  writeCatalogue("xx_XX", Entries{{"Jugador", "Player"}});
  writeCatalogue("bad", header(2) + text("a") + text("A"));
  // The installed copy of "bad" is valid. The refusal expected below therefore shows that the
  // search stopped at the folder's own damaged file.
  std::ofstream(installed / "bad.hit", std::ios::binary) << encodeCatalogue(entries);
  setInstalledCatalogueFolder(installed.string());
  const struct {
    const char* code;
    bool result;
    const char* shown;
  } steps[] = {
      {"eu_EU", true, "Jokalaria"},  // none of the folder's own: the installed one
      {"xx_XX", true, "Player"},     // the folder's own
      {"bad", false, "Player"},      // the folder's own, bad: no other is tried
      {"sp_SP", false, "Player"},    // in neither
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.code);
    EXPECT_EQ(select(s.code), s.result);
    EXPECT_EQ(translate("Jugador"), s.shown);
  }
  // The installed folder outlives this test and TearDown does not reset it, so it is cleared here.
  // The last check confirms that "eu_EU" is no longer found through it.
  setInstalledCatalogueFolder("");
  EXPECT_FALSE(select("eu_EU"));
}

// The values are passed as arguments, so the test does not touch the real environment. A LANG that
// is set and not empty decides alone: "fr_FR" has no file, and the valid "xx_XX" in LC_ALL is not
// tried.
TEST_F(CatalogueFileTest, StartUpLanguageFromEnvironment) {
  writeCatalogue("eu_EU", Entries{{"Jugador", "Jokalaria"}});
  writeCatalogue("xx_XX", Entries{{"Jugador", "Player"}});
  const struct {
    const char* name;
    const char* lang;
    const char* lcAll;
    const char* shown;
  } cases[] = {
      {"LangOnly", "eu_EU", nullptr, "Jokalaria"},
      {"LangBeatsLcAll", "eu_EU", "xx_XX", "Jokalaria"},
      {"LcAllWhenLangUnset", nullptr, "xx_XX", "Player"},
      {"LcAllWhenLangEmpty", "", "xx_XX", "Player"},
      {"LangWithoutFileGivesNone", "fr_FR", "xx_XX", "Jugador"},
      {"BaseLanguage", "en_US", "xx_XX", "Jugador"},
      {"Neither", nullptr, nullptr, "Jugador"},
      {"UsualLocaleNameHasNoFile", "eu_EU.UTF-8", nullptr, "Jugador"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the rows that expect the plain text could pass merely because nothing had been
    // loaded. Unlike a failed setLanguage, start-up drops the old catalogue when its code has no
    // file.
    select("xx_XX");  // something in force before, which the start-up rule replaces
    initCatalogueFromEnvironment(c.lang, c.lcAll, base_.string());
    EXPECT_EQ(translate("Jugador"), c.shown);
  }
}

}  // namespace
}  // namespace app
