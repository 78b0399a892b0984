// Index tags through the work area: the player tags built and reused the way the viewer opens
// its tables, walks and seeks compared with a plain sort by the key expression, writes that
// move records, and the other engine's index files walked beside their tables' own keys.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>

#include "support/CdxModel.h"
#include "support/Fixtures.h"
#include "support/Portable.h"
#include "xbase/area/Workspace.h"
#include "xbase/text/CodePage.h"
#include "xbase/text/Text.h"

namespace {

using namespace cdxtest;
using xbase::Value;
using xbase::WorkArea;
using xbase::Workspace;
namespace fs = std::filesystem;

// The tests write these fields by position: 0 is Lic, 1 Jug, 2 ELO and 3 N_Par. Inserting or
// reordering fields here means changing those calls too. Club is left blank.
const std::vector<xbase::FieldInfo> kPlayerFields = {{"Lic", 'C', 8, 0},
                                                     {"Jug", 'C', 30, 0},
                                                     {"ELO", 'N', 4, 0},
                                                     {"N_Par", 'N', 3, 0},
                                                     {"Club", 'C', 4, 0}};

struct PlayerTag {
  const char* name;
  const char* expr;
};
// Subtracting turns an ascending tag into a highest-first list: Elo 2499 gives key 2501 and comes
// before Elo 1200 with key 3800. rowsFor repeats these expressions in C++, so a change here needs
// the same change there.
const PlayerTag kPlayerTags[] = {
    {"jug", "upper(Jug)"}, {"lic", "lic"}, {"elo", "5000-elo"}, {"npar", "999-N_Par"}};

// Follows whatever order the caller has set, and moves the area to the end of file.
std::vector<std::uint32_t> walk(WorkArea& a) {
  std::vector<std::uint32_t> out;
  for (a.goTop(); !a.eof(); a.skip(1)) out.push_back(a.recNo());
  return out;
}

std::vector<std::uint32_t> walkBack(WorkArea& a) {
  std::vector<std::uint32_t> out;
  a.goBottom();
  // With nothing to list, goBottom() ends at eof, where there is no record to push.
  if (a.eof()) return out;
  for (;;) {
    out.push_back(a.recNo());
    a.skip(-1);
    // Tested straight after the skip, before recNo() is read again, so the first record is not
    // listed twice.
    if (a.bof()) break;
  }
  // Turned round so that the result compares directly with the one from walk().
  std::reverse(out.begin(), out.end());
  return out;
}

// The plain model: the visible records sorted by the tag's key, equal keys by record number.
struct Row {
  // One of the two keys counts, depending on the tag; for the numeric tags this one holds the
  // licence and is ignored.
  std::string key;  // character keys
  double number;    // numeric keys
  std::uint32_t recNo;
};

// Reads the records by number, so the current order does not affect the result, but it leaves the
// area on the last record. Callers have to position it again afterwards.
std::vector<Row> rowsFor(WorkArea& a, const std::string& tag) {
  std::vector<Row> rows;
  for (std::uint32_t r = 1; r <= a.recCount(); ++r) {
    a.goTo(r);
    if (a.deleted()) continue;
    const std::string jug = a.field("Jug").text();
    const std::string lic = a.field("Lic").text();
    Row row{tag == "jug" ? xbase::upper(jug) : lic, 0, r};
    if (tag == "elo") row.number = 5000 - a.field("ELO").number();
    if (tag == "npar") row.number = 999 - a.field("N_Par").number();
    rows.push_back(row);
  }
  const bool numeric = tag == "elo" || tag == "npar";
  std::stable_sort(rows.begin(), rows.end(), [numeric](const Row& x, const Row& y) {
    // Rows were added by rising record number and the sort is stable, so equal keys keep that
    // order. Character keys go through collate() because plain byte order would put accented
    // letters after Z.
    return numeric ? x.number < y.number : xbase::collate(x.key, y.key) < 0;
  });
  return rows;
}

std::vector<std::uint32_t> recNosOf(const std::vector<Row>& rows) {
  std::vector<std::uint32_t> out;
  for (const Row& r : rows) out.push_back(r.recNo);
  return out;
}

class PlayerIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Workspace::createTable(table_, kPlayerFields);
    Workspace ws;
    WorkArea* a = ws.use(table_, "listaelo");
    // A fixed seed gives the same table on every run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 900; ++i) {
      a->appendBlank();
      // Mixes upper and lower case prefixes among plain numbers, because the lic tag has no
      // upper() around its key. Record 1 (i = 0) divides by both 37 and 41 and takes "K".
      std::string lic = i % 37 == 0 ? "K" : i % 41 == 0 ? "k" : "";
      lic += std::to_string(20000 + rng() % 9000);
      a->writeField(0, Value::character(lic));
      a->writeField(1, Value::character(randomName(rng)));
      a->writeField(2, Value::number(1200 + rng() % 1300, 4));
      // Sixty possible values over 900 records force many equal keys, which puts the order by
      // record number to the test.
      a->writeField(3, Value::number(rng() % 60, 3));
      // Marks i = 7, 57, ... 857, which is 18 records, leaving 882 visible.
      if (i % 50 == 7) a->setDeleted(true);
    }
  }

  // The sequence the viewer runs when it opens the player table.
  WorkArea* openPlayers(Workspace& ws) {
    WorkArea* a = ws.use(table_, "listaelo");
    if (Workspace::fileExists(index_)) {
      // By now use() has opened this index along with the marked table, so attaching it again has
      // to be accepted.
      a->attachIndex(index_);
    } else {
      bool first = true;
      for (const PlayerTag& t : kPlayerTags) {
        // The first call names the file; the later ones pass an empty name, which adds the tag to
        // the index already open.
        a->createTag(first ? index_ : std::string(), t.name, t.expr);
        first = false;
      }
    }
    a->setOrder("jug");
    return a;
  }

  // Leaves the area at eof with the last tag, npar, as its order; a caller that needs another
  // order must set it again.
  void expectOrdersAgree(WorkArea& a) {
    for (const PlayerTag& t : kPlayerTags) {
      SCOPED_TRACE(t.name);
      // Taken before setOrder() and the walks, since building the model moves the record pointer.
      const auto want = recNosOf(rowsFor(a, t.name));
      a.setOrder(t.name);
      EXPECT_EQ(walk(a), want);
      EXPECT_EQ(walkBack(a), want);
      EXPECT_EQ(a.keyCount(), a.recCount());  // deleted records stay in the tag
    }
  }

  // Must stay declared before the two paths: members are initialised in this order, and both call
  // dir_.file().
  TempFolder dir_;
  std::string table_ = dir_.file("listaelo.dbf");
  std::string index_ = dir_.file("listaelo.cdx");
};

TEST_F(PlayerIndexTest, FirstOpenBuildsOneFileWithFourTagsAndMarksTheTable) {
  {
    // The inner scope closes the table before its header is read from disk below.
    Workspace ws;
    WorkArea* a = openPlayers(ws);
    ASSERT_TRUE(Workspace::fileExists(index_));
    EXPECT_EQ(a->order(), "JUG");
    expectOrdersAgree(*a);
  }
  std::ifstream in(table_, std::ios::binary);
  std::vector<char> header(32);
  in.read(header.data(), 32);
  // Byte 28 of a table header holds flags; the lowest bit says that an index file of the same name
  // belongs to the table.
  EXPECT_EQ(header[28] & 0x01, 0x01);

  Workspace ws;
  WorkArea* a = ws.use(table_, "listaelo");
  // Nothing was attached in this workspace: the tags come from use() following the mark in the
  // header.
  const auto tags = a->tags();
  ASSERT_EQ(tags.size(), 4u);
  // Tag names come back in upper case, while key expressions keep the spelling given to
  // createTag().
  std::map<std::string, std::pair<std::string, char>> got;
  for (const auto& t : tags) got[t.name] = {t.keyExpr, t.keyType};
  EXPECT_EQ(got["JUG"], std::make_pair(std::string("upper(Jug)"), 'C'));
  EXPECT_EQ(got["LIC"], std::make_pair(std::string("lic"), 'C'));
  EXPECT_EQ(got["ELO"], std::make_pair(std::string("5000-elo"), 'N'));
  EXPECT_EQ(got["NPAR"], std::make_pair(std::string("999-N_Par"), 'N'));
  // Opening the index selects no tag, so the table starts in record order.
  EXPECT_EQ(a->order(), "");
  expectOrdersAgree(*a);
}

TEST_F(PlayerIndexTest, SeeksFindTheFirstKeyNotLessThanTheValue) {
  Workspace ws;
  WorkArea* a = openPlayers(ws);
  const auto rows = rowsFor(*a, "jug");
  // The probes cover prefixes, accented bytes, values past the last name and the empty string,
  // which matches the first row. The long name is split because the E after \xD1 would otherwise
  // be read as another hex digit.
  const char* probes[] = {"NU",
                          "NU\xD1",
                          "\xC1",
                          "A ",
                          "Z",
                          "ZZZZ",
                          "",
                          "agirre",
                          "IB\xC1\xD1"
                          "EZ ARRIETA"};
  for (const char* probe : probes) {
    for (bool soft : {false, true}) {
      SCOPED_TRACE(std::string(probe) + (soft ? " soft" : " hard"));
      const std::string v = probe;
      // Keys are cut to the probe's length, so "NU" is compared with the first two characters. The
      // first row not below the probe is where a seek should land, on the lowest record number
      // among equal keys.
      auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
        return xbase::collate(r.key.substr(0, v.size()), v) >= 0;
      });
      // A collation result of zero or more does not make a match; the leading bytes must be
      // identical.
      const bool found = it != rows.end() && it->key.compare(0, v.size(), v) == 0;
      a->setOrder("jug");
      const auto result = a->seek(Value::character(v), soft);
      EXPECT_EQ(a->found(), found);
      if (found) {
        EXPECT_EQ(result, xbase::SeekResult::Found);
        EXPECT_EQ(a->recNo(), it->recNo);
      } else if (soft && it != rows.end()) {
        // A soft seek that misses stops on the next greater key.
        EXPECT_EQ(result, xbase::SeekResult::After);
        EXPECT_EQ(a->recNo(), it->recNo);
      } else {
        // Reached by hard misses, and by soft ones when no key is greater than the probe.
        EXPECT_EQ(result, xbase::SeekResult::End);
        EXPECT_TRUE(a->eof());
      }
    }
  }
  const auto elo = rowsFor(*a, "elo");
  a->setOrder("elo");
  // A seek stops at the first of several equal keys, so row 10 must not share its Elo with row 9.
  // That rests on the seeded data; check it when changing the seed, the names or the Elo range.
  EXPECT_EQ(a->seek(Value::number(elo[10].number), false), xbase::SeekResult::Found);
  EXPECT_EQ(a->recNo(), elo[10].recNo);
}

TEST_F(PlayerIndexTest, WritesMoveRecordsInEveryTagAndPersist) {
  {
    Workspace ws;
    WorkArea* a = openPlayers(ws);
    std::mt19937 rng(9);
    for (int i = 0; i < 120; ++i) {
      // Record numbers start at 1, so the remainder is shifted by one to stay within 1 to
      // recCount().
      a->goTo(1 + rng() % a->recCount());
      switch (i % 4) {
        case 0:
          a->writeField(1, Value::character(randomName(rng)));
          break;
        case 1:
          a->writeField(2, Value::number(1000 + rng() % 1800, 4));
          break;
        case 2:
          // Licences are written without padding and compare as text, so "10000" comes before "9".
          a->writeField(0, Value::character(std::to_string(rng() % 99999)));
          break;
        case 3:
          // Toggling leaves the keys alone: the record vanishes from the walks or returns to them,
          // while keyCount() stays the same.
          a->setDeleted(!a->deleted());
          break;
      }
    }
    for (int i = 0; i < 30; ++i) {
      // The other key fields stay blank, so these thirty records share one key in each of the
      // remaining tags and must follow record order there.
      a->appendBlank();
      a->writeField(1, Value::character(randomName(rng)));
    }
    expectOrdersAgree(*a);
  }
  Workspace ws;
  // The index file exists now, so this open attaches it and checks what was saved, without
  // rebuilding.
  WorkArea* a = openPlayers(ws);
  expectOrdersAgree(*a);
}

TEST_F(PlayerIndexTest, KeyNamingAMissingFieldFailsWithNoVariable) {
  Workspace ws;
  WorkArea* a = openPlayers(ws);
  xbase::Failure f = failureOf([&] { a->createTag("", "bad", "upper(Nope)"); });
  EXPECT_EQ(f.kind, xbase::FailureKind::NoVariable);

  // An index file made for a table with another field, attached to this one.
  const std::string other = dir_.file("other.dbf");
  Workspace::createTable(other, {{"Nope", 'C', 5, 0}});
  {
    Workspace ws2;
    // The inner scope closes this workspace, so the index is complete on disk before the other
    // table attaches it.
    ws2.use(other, "other")->createTag(dir_.file("other.cdx"), "nope", "Nope");
  }
  // The tag's key names a field that the player table lacks, so attaching must fail just as
  // creating such a tag does.
  f = failureOf([&] { a->attachIndex(dir_.file("other.cdx")); });
  EXPECT_EQ(f.kind, xbase::FailureKind::NoVariable);
}

TEST(ForeignIndexTest, EveryTagWalksInTheOrderOfItsTablesKeys) {
  RANKDESK_FIXTURE_DIR(from, "foreign");
  TempFolder dir;
  for (const auto& e : fs::directory_iterator(from)) {
    // Index files are copied along here, and subfolders are left out.
    if (e.is_regular_file()) {
      testing_support::copyFileOver(e.path(), fs::path(dir.path()) / e.path().filename());
    }
  }
  int walked = 0;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    if (e.path().extension() != ".CDX") continue;
    const fs::path dbf = fs::path(e.path()).replace_extension(".DBF");
    SCOPED_TRACE(dbf.filename().string());
    Workspace ws;
    // The model below takes in deleted records, so the walk has to show them as well.
    ws.settings().deletedHidden = false;
    WorkArea* a = ws.use(dbf.string(), "t");
    ASSERT_NE(a, nullptr);
    for (const xbase::TagInfo& t : a->tags()) {
      SCOPED_TRACE(t.name);
      // Numbers and dates are stored as binary keys, the rest as text. keyOf() turns an evaluated
      // expression into the stored form, so the model sorts by the same bytes as the file.
      const xbase::CdxKeyRules rules(t.keyType == 'N' || t.keyType == 'D'
                                         ? xbase::CdxKeyKind::Binary
                                         : xbase::CdxKeyKind::Character,
                                     t.keyLength);
      auto key = a->compile(t.keyExpr);
      // A tag without a FOR expression gets a null condition, which lets every record in.
      auto cond = t.forExpr.empty() ? nullptr : a->compile(t.forExpr);
      std::vector<Entry> model;
      for (std::uint32_t r = 1; r <= a->recCount(); ++r) {
        a->goTo(r);
        if (!cond || cond->test()) model.push_back({rules.keyOf(key->evaluate()), r});
      }
      std::stable_sort(model.begin(), model.end(),
                       [](const Entry& x, const Entry& y) { return x.key < y.key; });
      // The unique and descending settings are read from the tag's own header in the file.
      auto file = xbase::CdxFile::open(e.path().string(), false, nullptr);
      const xbase::CdxTagHeader& header = file->tag(t.name)->header();
      std::vector<std::uint32_t> want;
      for (std::size_t i = 0; i < model.size(); ++i) {
        // A unique tag keeps the first record of each run of equal keys: keys 5, 5, 7 from records
        // 2, 9, 4 leave 2 and 4.
        if (!header.unique() || i == 0 || model[i - 1].key != model[i].key)
          want.push_back(model[i].recNo);
      }
      // Reversing the whole list also reverses ties, so equal keys in a descending tag are
      // expected by falling record number.
      if (header.descending) std::reverse(want.begin(), want.end());
      a->setOrder(t.name);
      auto got = walk(*a);
      // This record was changed after its index was last written: its entries are stale.
      if (dbf.filename() == "EXAMPLE.DBF") {
        // Removes record number 4, not the fourth element, from both lists; the remaining records
        // must still agree.
        std::erase(got, 4u);
        std::erase(want, 4u);
      }
      EXPECT_EQ(got, want);
      ++walked;
    }
  }
  // Without this the test would pass if no index file had been found.
  EXPECT_GE(walked, 40);
}

}  // namespace

namespace {

TEST(ForeignIndexTest, StaleIndexesBesideTheirTablesWorkOrFailNamingTheFile) {
  RANKDESK_FIXTURE_DIR(from, "foreign/odd");
  TempFolder dir;
  for (const auto& e : fs::directory_iterator(from))
    testing_support::copyFileOver(e.path(), fs::path(dir.path()) / e.path().filename());
  for (const char* name : {"INVENT", "TEST"}) {
    SCOPED_TRACE(name);
    const std::string dbf = (fs::path(dir.path()) / (std::string(name) + ".DBF")).string();
    const std::string cdx = (fs::path(dir.path()) / (std::string(name) + ".CDX")).string();
    // The workspace lives inside the lambda, so a failure while opening, walking, seeking or
    // writing is captured alike.
    const xbase::Failure f = failureOf([&] {
      Workspace ws;
      WorkArea* a = ws.use(dbf, "t");
      for (const xbase::TagInfo& t : a->tags()) {
        a->setOrder(t.name);
        walk(*a);
        walkBack(*a);
        a->seek(Value::character("A"), true);
        // Puts the field's own value back, which runs the write path without altering the data.
        // The soft seek may end at eof, where there is no record to write.
        if (!a->eof()) a->writeField(0, a->field(0));
      }
    });
    // A subsystem of "none" stands for no failure. Otherwise the failure has to name the index
    // file and not the table.
    if (f.subsystem != "none") {
      EXPECT_EQ(f.fileName, cdx) << f.operation;
    }
  }
}

}  // namespace

namespace {

TEST(ClubIndexTest, EmptyTableGetsEmptyTagsThatGrowWithAppends) {
  TempFolder dir;
  const std::string table = dir.file("clubs.dbf");
  Workspace::createTable(table, {{"clave", 'C', 6, 0}, {"club", 'C', 20, 0}});
  Workspace ws;
  WorkArea* a = ws.use(table, "clubs");
  a->createTag(dir.file("clubs.cdx"), "clave", "clave");
  a->createTag("", "club", "club");
  // The last tag created has no keys yet, so the walk must end at once and even a soft seek has
  // nowhere to stop.
  EXPECT_TRUE(walk(*a).empty());
  EXPECT_EQ(a->seek(Value::character("A"), true), xbase::SeekResult::End);
  const char* names[] = {"ZUMAIA", "ARRASATE",
                         "\xC1"
                         "LAVA",
                         "BILBO"};
  for (const char* name : names) {
    // The append enters the record with a blank club; the write then has to move its key to the
    // right place.
    a->appendBlank();
    a->writeField(1, Value::character(name));
  }
  a->setOrder("club");
  // The name starting with byte 0xC1 sorts after ARRASATE and before BILBO. By plain byte value it
  // would come last, giving 2, 4, 1, 3.
  EXPECT_EQ(walk(*a), (std::vector<std::uint32_t>{2, 3, 4, 1}));
  EXPECT_EQ(a->seek(Value::character("B"), false), xbase::SeekResult::Found);
  EXPECT_EQ(a->recNo(), 4u);
}

}  // namespace

namespace {

// Numeric keys below zero: the tag orders them before the positive ones, seeks find them, and
// each stored key decodes to the value it was made from.
TEST(NumericIndexTest, NegativeKeysOrderSeekAndReadBackAsTheirValues) {
  TempFolder dir;
  const std::string table = dir.file("t.dbf");
  const std::string index = dir.file("t.cdx");
  Workspace::createTable(table, {{"N", 'N', 9, 2}});
  // -5.5 appears twice, as records 2 and 9, to check ties among negative keys. Sorted by value the
  // records run 4, 2, 9, 6, 8, 3, 5, 1, 7.
  const std::vector<double> values = {3, -5.5, 0, -100.25, 2.75, -0.5, 12345.67, -0.01, -5.5};
  std::vector<std::uint32_t> byValue(values.size());
  std::iota(byValue.begin(), byValue.end(), 1u);
  std::stable_sort(byValue.begin(), byValue.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return values[x - 1] < values[y - 1]; });
  // Starting from byValue is fine because its ties already run by record number and the stable
  // sort keeps them: 7, 1, 5, 3, 8, 6, 2, 9, 4.
  std::vector<std::uint32_t> byNegated = byValue;  // "5000-n" is negative for n above 5000
  std::stable_sort(byNegated.begin(), byNegated.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return values[x - 1] > values[y - 1]; });
  {
    Workspace ws;
    WorkArea* a = ws.use(table, "t");
    for (double v : values) {
      a->appendBlank();
      a->writeField(0, Value::number(v, 9, 2));
    }
    a->createTag(index, "n", "n");
    a->createTag("", "neg", "5000-n");
    a->setOrder("n");
    EXPECT_EQ(walk(*a), byValue);
    EXPECT_EQ(walkBack(*a), byValue);
    EXPECT_EQ(a->seek(Value::number(-5.5), false), xbase::SeekResult::Found);
    EXPECT_EQ(a->recNo(), 2u);
    // There is no -6, so the soft seek goes up to -5.5, at the first of its two records.
    EXPECT_EQ(a->seek(Value::number(-6), true), xbase::SeekResult::After);
    EXPECT_EQ(a->recNo(), 2u);
    // The next key above -0.1 is -0.01 in record 8, not zero.
    EXPECT_EQ(a->seek(Value::number(-0.1), true), xbase::SeekResult::After);
    EXPECT_EQ(a->recNo(), 8u);
    EXPECT_EQ(a->seek(Value::number(-1000), false), xbase::SeekResult::End);
    a->setOrder("neg");
    EXPECT_EQ(walk(*a), byNegated);
    // Record 7 has the key -7345.67, the one negative key in this tag.
    EXPECT_EQ(a->seek(Value::number(5000 - 12345.67), false), xbase::SeekResult::Found);
    EXPECT_EQ(a->recNo(), 7u);
  }
  // The workspace is closed by now, so this reads the keys as they were saved.
  auto file = xbase::CdxFile::open(index, false, nullptr);
  struct Tag {
    const char* name;
    // A reference, so the vectors built above must outlive the table of tags.
    const std::vector<std::uint32_t>& order;
    double (*keyOf)(double);
  };
  const Tag tags[] = {{"N", byValue, [](double n) { return n; }},
                      {"NEG", byNegated, [](double n) { return 5000 - n; }}};
  for (const Tag& t : tags) {
    SCOPED_TRACE(t.name);
    xbase::CdxTag* tag = file->tag(t.name);
    ASSERT_NE(tag, nullptr);
    tag->setKeyKind(xbase::CdxKeyKind::Binary);  // the file does not say; the table's field does
    const std::vector<Entry> stored = walkForward(*tag);
    ASSERT_EQ(stored.size(), values.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ(stored[i].recNo, t.order[i]) << i;
      // Turns the stored bytes back into a number and compares it with the tag's expression
      // applied to the original value, which shows that sign and fraction survive.
      EXPECT_DOUBLE_EQ(xbase::cdxDecodeNumber(stored[i].key), t.keyOf(values[t.order[i] - 1])) << i;
    }
  }
}

// A key of -0 (a field written as "-0", a negated zero) is the key of 0: it sorts among the zeros
// by record number and a seek of 0 or of -0 finds it.
TEST(NumericIndexTest, MinusZeroIsTheKeyOfZero) {
  TempFolder dir;
  const std::string table = dir.file("t.dbf");
  Workspace::createTable(table, {{"N", 'N', 5, 0}});
  {
    Workspace ws;
    WorkArea* a = ws.use(table, "t");
    // Closing the workspace puts the blank records on disk, ready to be patched below.
    for (int i = 0; i < 5; ++i) a->appendBlank();
  }
  // The field bytes as another program writes them: "-0" is a valid number text.
  {
    std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
    // These iterators read from the stream's buffer and leave its eof flag unset, so the writes
    // below still work; seekp() makes the switch from reading to writing.
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // Bytes 8 and 9 hold the header length, low byte first, which is where the first record
    // starts.
    const std::size_t header =
        static_cast<std::uint8_t>(bytes[8]) | static_cast<std::uint8_t>(bytes[9]) << 8;
    const char* texts[] = {"    3", "   -0", "    0", "   -2", "    0"};
    for (std::size_t i = 0; i < 5; ++i) {
      // A record takes 6 bytes, a deleted flag and five digits, and the 1 steps over the flag. For
      // i = 2 the field starts at header + 13.
      f.seekp(static_cast<std::streamoff>(header + i * 6 + 1));
      f.write(texts[i], 5);
    }
  }
  Workspace ws;
  WorkArea* a = ws.use(table, "t");
  a->createTag("", "n", "n");
  a->createTag("", "neg", "-n");
  struct Case {
    const char* tag;
    std::vector<std::uint32_t> order;
  };
  // The fields hold 3, -0, 0, -2, 0. In both tags the zeros stay together as records 2, 3, 5,
  // while records 4 and 1 change ends.
  for (const Case& c : {Case{"n", {4, 2, 3, 5, 1}}, Case{"neg", {1, 2, 3, 5, 4}}}) {
    SCOPED_TRACE(c.tag);
    a->setOrder(c.tag);
    EXPECT_EQ(walk(*a), c.order);
    // The two zeros compare equal in C++ but differ in their sign bit, so a key made from the raw
    // bytes would tell them apart.
    for (const double zero : {0.0, -0.0}) {
      EXPECT_EQ(a->seek(Value::number(zero), false), xbase::SeekResult::Found);
      EXPECT_EQ(a->recNo(), 2u);
    }
  }
  a->setOrder("n");
  a->goTo(3);
  a->writeField(0, Value::number(-0.0));
  a->goTo(1);
  a->writeField(0, Value::number(0));
  // Record 3 stays among the zeros and record 1 joins them from the value 3, becoming the first
  // one that a seek finds.
  EXPECT_EQ(walk(*a), (std::vector<std::uint32_t>{4, 1, 2, 3, 5}));
  EXPECT_EQ(a->seek(Value::number(-0.0), false), xbase::SeekResult::Found);
  EXPECT_EQ(a->recNo(), 1u);
}

// Each accepted write reaches the index file at once: a copy of the files taken while the
// table is still open, before any close, opens with every order right.
TEST_F(PlayerIndexTest, IndexFileOnDiskIsCurrentRightAfterEachWrite) {
  Workspace ws;
  WorkArea* a = openPlayers(ws);
  // The copies keep their file names in a folder of their own, so the copied table finds its
  // copied index.
  const std::string snapshot = dir_.file("snapshot");
  fs::create_directory(snapshot);
  struct Step {
    const char* what;
    std::function<void()> write;
  };
  // The new values lie outside the seeded ranges, so keys travel far: Elo 4999 gives key 1, where
  // the seeded ones start at 2501. The steps add up, so later snapshots also contain the earlier
  // changes.
  const Step steps[] = {
      {"a name", [&] { a->writeField(1, Value::character("AAAA FIRST")); }},
      {"an Elo", [&] { a->writeField(2, Value::number(4999, 4)); }},
      {"a licence", [&] { a->writeField(0, Value::character("00000")); }},
      {"a deletion", [&] { a->setDeleted(true); }},
      {"a blank record appended", [&] { a->appendBlank(); }},
      {"an appended player",
       [&] {
         a->appendBlank();
         a->writeField(1, Value::character("ZZZZ LAST"));
         a->writeField(3, Value::number(999 - 1, 3));
       }},
  };
  std::uint32_t recNo = 17;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Edits go to records 17, 117, 217 and 317, none of them deleted by SetUp, so the deletion
    // step really changes a flag. The append steps ignore this position.
    a->goTo(recNo);
    s.write();
    recNo += 100;
    for (const char* name : {"listaelo.dbf", "listaelo.cdx"}) {
      // The original workspace is still open here, so a write held back in memory would be absent
      // from the copy.
      testing_support::copyFileOver(dir_.file(name), fs::path(snapshot) / name);
    }
    Workspace copy;
    WorkArea* b = copy.use(snapshot + "/listaelo.dbf", "listaelo");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->recCount(), a->recCount());
    // Checks the copy and leaves the original area where it was.
    expectOrdersAgree(*b);
  }
}

}  // namespace
