// Each tag is compared in the order its file declares: our tags record the code page's
// collation in their header; a header that says nothing means byte order, whatever the keys
// happen to be; seeks, checks and changes then follow that order. A tag an earlier build of
// ours kept in collation order without recording it is told apart for a rebuild.
#include <gtest/gtest.h>

#include <fstream>

#include "support/CdxModel.h"
#include "support/Fixtures.h"
#include "support/Portable.h"
#include "xbase/area/Workspace.h"
#include "xbase/cdx/CdxFormat.h"
#include "xbase/text/CodePage.h"

namespace {

using namespace cdxtest;
using xbase::CdxKeyOrder;
using F = xbase::CdxFormat;

constexpr int kKeyLength = 24;

const xbase::CollationRank* codePage() { return &xbase::collationRank(); }

enum class Mark { Ours, None };

struct OrderCase {
  const char* name;
  CdxKeyOrder builtIn;
  Mark mark;
  bool accented;  // names with the letters the two orders place differently
  CdxKeyOrder told;
};

class CdxKeyOrderTest : public ::testing::TestWithParam<OrderCase> {
 protected:
  void SetUp() override {
    const OrderCase& c = GetParam();
    std::mt19937 rng(7);
    for (std::uint32_t r = 1; r <= 3000; ++r) {
      std::string name = randomName(rng);
      if (!c.accented) {
        for (char& ch : name) {
          if (static_cast<unsigned char>(ch) >= 0x80) ch = 'E';
        }
      }
      name.resize(kKeyLength, ' ');
      names_.push_back(name);
    }
    Model built(rules(c.builtIn));
    for (std::uint32_t r = 1; r <= names_.size(); ++r) built.add(names_[r - 1], r);
    {
      auto file =
          xbase::CdxFile::create(path_, c.builtIn == CdxKeyOrder::Bytes ? nullptr : codePage());
      header_ =
          file->addTag({"jug", "upper(jug)", "", xbase::CdxKeyKind::Character, kKeyLength, false},
                       built.entries())
              ->headerOffset();
      file->close();
    }
    if (c.mark == Mark::None) {
      // As other engines write it: nothing past the expressions in the pool.
      std::fstream io(path_, std::ios::binary | std::ios::in | std::ios::out);
      io.seekp(header_ + F::kHdrCollation);
      const std::string zeros(F::kCollationSize, '\0');
      io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
  }

  static xbase::CdxKeyRules rules(CdxKeyOrder order) {
    return xbase::CdxKeyRules(xbase::CdxKeyKind::Character, kKeyLength,
                              order == CdxKeyOrder::Bytes ? nullptr : codePage());
  }

  TempFolder dir_;
  std::string path_ = dir_.file("order.cdx");
  std::uint32_t header_ = 0;
  std::vector<std::string> names_;
};

TEST_P(CdxKeyOrderTest, SeeksFindEveryPrefixTheTagHolds) {
  const OrderCase& c = GetParam();
  auto file = xbase::CdxFile::open(path_, false, codePage());
  xbase::CdxTag* tag = file->tag("JUG");
  EXPECT_EQ(tag->keyOrder(), c.told);
  EXPECT_FALSE(tag->outOfRecordedOrder());
  EXPECT_EQ(tag->verify(), "");
  const std::vector<Entry> walk = walkForward(*tag);
  ASSERT_EQ(walk.size(), names_.size());
  xbase::CdxCursor cursor(*tag);
  std::size_t misses = 0;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    for (std::size_t n : {1, 2, 4, 9}) {
      const std::string prefix = walk[i].key.substr(0, n);
      // In either order the keys beginning with a prefix stand together.
      std::size_t first = i;
      while (first > 0 && walk[first - 1].key.compare(0, n, prefix) == 0) --first;
      if (!cursor.seek(prefix) || cursor.recNo() != walk[first].recNo) ++misses;
    }
  }
  EXPECT_EQ(misses, 0u);
}

TEST_P(CdxKeyOrderTest, ChangesKeepTheTagsOwnOrder) {
  const OrderCase& c = GetParam();
  auto file = xbase::CdxFile::open(path_, true, codePage());
  xbase::CdxTag* tag = file->tag("JUG");
  Model model(rules(c.told));
  for (std::uint32_t r = 1; r <= names_.size(); ++r) model.add(names_[r - 1], r);
  std::mt19937 rng(11);
  for (std::uint32_t r = 1; r <= 400; ++r) {
    const std::uint32_t victim = r * 7;
    ASSERT_TRUE(tag->remove(Model::bytes(names_[victim - 1]), victim));
    model.remove(names_[victim - 1], victim);
    std::string name = randomName(rng);
    name.resize(kKeyLength, ' ');
    tag->insert(Model::bytes(name), 5000 + r);
    model.add(name, 5000 + r);
  }
  EXPECT_EQ(tag->verify(), "");
  EXPECT_EQ(walkForward(*tag), model.sorted());
}

const OrderCase kOrders[] = {
    {"OursRecorded", CdxKeyOrder::Collation, Mark::Ours, true, CdxKeyOrder::Collation},
    {"ByteOrderRecorded", CdxKeyOrder::Bytes, Mark::Ours, true, CdxKeyOrder::Bytes},
    {"ByteOrderUnrecorded", CdxKeyOrder::Bytes, Mark::None, true, CdxKeyOrder::Bytes},
    // Plain letters allow either order: the empty header decides, and accented keys inserted
    // later go to their byte places.
    {"PlainLettersUnrecorded", CdxKeyOrder::Bytes, Mark::None, false, CdxKeyOrder::Bytes},
    {"PlainLettersCollationUnrecorded", CdxKeyOrder::Collation, Mark::None, false,
     CdxKeyOrder::Bytes},
};

INSTANTIATE_TEST_SUITE_P(Cases, CdxKeyOrderTest, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// A tag an earlier build kept in collation order without recording it: told from its keys by
// the walk the viewer and xbtool check make, never taken as collation-ordered.
TEST(CdxKeyOrderRecordTest, AnUnrecordedCollationOrderIsToldApartForARebuild) {
  TempFolder dir;
  const std::string path = dir.file("earlier.cdx");
  const xbase::CdxKeyRules collation(xbase::CdxKeyKind::Character, 10, codePage());
  Model model(collation);
  const char* names[] = {"ABAD",
                         "\xC1LVAREZ",
                         "BAEZ",
                         "NU\xD1"
                         "EZ",
                         "\xD1"
                         "ANDU",
                         "ORTIZ"};
  std::uint32_t r = 0;
  for (const char* n : names) {
    std::string k(n);
    k.resize(10, ' ');
    model.add(k, ++r);
  }
  std::uint32_t header = 0;
  {
    auto file = xbase::CdxFile::create(path, codePage());
    header = file->addTag({"jug", "upper(jug)", "", xbase::CdxKeyKind::Character, 10, false},
                          model.entries())
                 ->headerOffset();
    file->close();
  }
  {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(header + F::kHdrCollation);
    const std::string zeros(F::kCollationSize, '\0');
    io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
  }
  auto file = xbase::CdxFile::open(path, true, codePage());
  xbase::CdxTag* tag = file->tag("JUG");
  EXPECT_EQ(tag->keyOrder(), CdxKeyOrder::Bytes);
  EXPECT_TRUE(tag->outOfRecordedOrder());
  EXPECT_NE(tag->verify(), "");
}

// Our own tags are told by their header alone: the decision reads no node, so even a damaged
// leaf does not show until a walk reaches it.
TEST(CdxKeyOrderRecordTest, OurTagsAreToldWithoutReadingTheirKeys) {
  TempFolder dir;
  const std::string path = dir.file("ours.cdx");
  Model model(xbase::CdxKeyRules(xbase::CdxKeyKind::Character, 10, codePage()));
  for (std::uint32_t r = 1; r <= 600; ++r) model.add("N" + std::to_string(100000 + r) + "   ", r);
  std::uint32_t leaf = 0;
  {
    auto file = xbase::CdxFile::create(path, codePage());
    xbase::CdxTag* tag =
        file->addTag({"t", "k", "", xbase::CdxKeyKind::Character, 10, false}, model.entries());
    EXPECT_EQ(tag->header().collation, F::kCollationOfCodePage);
    leaf = tag->pages().back();
    file->close();
  }
  {
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(leaf + F::kLeafInfoBytes);
    io.put('\0');
  }
  auto file = xbase::CdxFile::open(path, false, codePage());
  xbase::CdxTag* tag = file->tag("T");
  EXPECT_EQ(tag->header().collation, F::kCollationOfCodePage);
  EXPECT_EQ(failureOf([&] { EXPECT_EQ(tag->keyOrder(), CdxKeyOrder::Collation); }).subsystem,
            "none");
}

// The record sits past the expressions; expressions that reach it leave the header silent.
TEST(CdxKeyOrderRecordTest, LongExpressionsLeaveNoRecord) {
  xbase::CdxTagHeader h;
  h.keyLength = 10;
  h.options = F::kOptCompact | F::kOptCompound;
  h.collation = F::kCollationOfCodePage;
  for (std::size_t length : {10u, 494u, 495u, 509u}) {
    SCOPED_TRACE(length);
    h.keyExpr = std::string(length, 'k');
    xbase::CdxPage first;
    xbase::CdxPage pool;
    h.encode(first, pool);
    std::uint8_t both[F::kHeaderSize];
    std::memcpy(both, first.data(), F::kPageSize);
    std::memcpy(both + F::kPageSize, pool.data(), F::kPageSize);
    xbase::CdxTagHeader back;
    xbase::CdxDecodeError err;
    ASSERT_TRUE(xbase::CdxTagHeader::decode(both, sizeof both, back, err)) << err.what;
    EXPECT_EQ(back.keyExpr, h.keyExpr);
    EXPECT_EQ(back.collation, length + 2 <= 496 ? F::kCollationOfCodePage : "");
  }
}

// Another engine's player index in byte order, with accented names: its header says nothing
// of the order, its keys tell it.
TEST(CdxByteOrderFixtureTest, EveryNamePrefixTheTagHoldsIsFound) {
  RANKDESK_FIXTURE_DIR(from, "foreign/byteorder");
  auto file = xbase::CdxFile::open((from / "listaelo.cdx").string(), false, codePage());
  xbase::CdxTag* tag = file->tag("JUG");
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->header().collation, "");
  EXPECT_EQ(tag->keyOrder(), CdxKeyOrder::Bytes);
  EXPECT_EQ(tag->verify(), "");
  const std::vector<Entry> walk = walkForward(*tag);
  ASSERT_EQ(walk.size(), 2000u);
  xbase::CdxCursor cursor(*tag);
  std::size_t seeks = 0;
  std::size_t misses = 0;
  for (std::size_t i = 0; i < walk.size(); ++i) {
    const std::size_t length = walk[i].key.find_last_not_of(' ') + 1;
    for (std::size_t n = 1; n <= length; ++n) {
      const std::string prefix = walk[i].key.substr(0, n);
      if (i > 0 && walk[i - 1].key.compare(0, n, prefix) == 0) continue;  // not the first
      ++seeks;
      if (!cursor.seek(prefix) || cursor.recNo() != walk[i].recNo) ++misses;
    }
  }
  EXPECT_GT(seeks, 10000u);
  EXPECT_EQ(misses, 0u);
  ASSERT_TRUE(cursor.seek("ZUBI"));
  EXPECT_EQ(cursor.recNo(), 1416u);
  for (const char* name : {"LIC", "ELO", "NPAR"}) {
    SCOPED_TRACE(name);
    xbase::CdxTag* other = file->tag(name);
    ASSERT_NE(other, nullptr);
    if (std::string(name) != "LIC") other->setKeyKind(xbase::CdxKeyKind::Binary);
    EXPECT_EQ(other->verify(), "");
  }
}

// Through the work area, as the viewer reads and edits it: the grid walks the tag's own order,
// a soft seek finds the name, and an edited name lands in its byte-order place.
TEST(CdxByteOrderFixtureTest, TheViewerSeeksAndEditsInTheTagsOrder) {
  RANKDESK_FIXTURE_DIR(from, "foreign/byteorder");
  TempFolder dir;
  for (const char* name : {"listaelo.dbf", "listaelo.cdx"})
    testing_support::copyFileOver(from / name, dir.file(name));
  std::vector<Entry> walk;
  {
    auto file = xbase::CdxFile::open(dir.file("listaelo.cdx"), false, codePage());
    walk = walkForward(*file->tag("JUG"));
  }
  xbase::Workspace ws;
  ws.settings().deletedHidden = false;  // the table has deleted players; the tag holds them
  xbase::WorkArea* a = ws.use(dir.file("listaelo"), "listaelo");
  ASSERT_NE(a, nullptr);
  a->setOrder("jug");
  std::vector<std::uint32_t> shown;
  for (a->goTop(); !a->eof(); a->skip(1)) shown.push_back(a->recNo());
  std::vector<std::uint32_t> stored;
  for (const Entry& e : walk) stored.push_back(e.recNo);
  EXPECT_EQ(shown, stored);
  EXPECT_EQ(a->seek(xbase::Value::character("ZUBI"), true), xbase::SeekResult::Found);
  EXPECT_EQ(a->recNo(), 1416u);

  // A name of plain letters, so that upper-casing reads it the same in both engines.
  std::uint32_t plain = 0;
  for (const Entry& e : walk) {
    if (std::all_of(e.key.begin(), e.key.end(), [](char c) { return (c & 0x80) == 0; })) {
      plain = e.recNo;
      break;
    }
  }
  ASSERT_NE(plain, 0u);
  // And one whose stored key keeps a lower-case accented letter: that engine's upper() changes
  // only a to z, and the key must be found to be replaced.
  std::uint32_t accented = 0;
  for (const Entry& e : walk) {
    if (e.key.find('\xFC') != std::string::npos) {
      accented = e.recNo;
      break;
    }
  }
  ASSERT_NE(accented, 0u);
  a->goTo(accented);
  a->writeField(a->fieldIndex("jug"), xbase::Value::character("Zubieta Nu\xF1"
                                                              "ez, Ane"));
  EXPECT_EQ(a->seek(xbase::Value::character("ZUBIETA NU\xF1"
                                            "EZ"),
                    false),
            xbase::SeekResult::Found);
  EXPECT_EQ(a->recNo(), accented);
  a->goTo(plain);
  a->writeField(a->fieldIndex("jug"), xbase::Value::character("\xD1"
                                                              "A\xD1"
                                                              "EZ ZUBIA, ANE"));
  EXPECT_EQ(a->seek(xbase::Value::character("\xD1"
                                            "A\xD1"
                                            "EZ Z"),
                    false),
            xbase::SeekResult::Found);
  EXPECT_EQ(a->recNo(), plain);
  // The licence tag holds plain codes only, which either order allows: its empty header makes
  // it byte order, so an accented code goes after every lower-case one.
  a->writeField(a->fieldIndex("lic"), xbase::Value::character("\xD1"
                                                              "1"));
  ws.closeAll();
  auto file = xbase::CdxFile::open(dir.file("listaelo.cdx"), false, codePage());
  xbase::CdxTag* tag = file->tag("JUG");
  EXPECT_EQ(tag->keyOrder(), CdxKeyOrder::Bytes);
  EXPECT_EQ(tag->verify(), "");
  const std::vector<Entry> after = walkForward(*tag);
  EXPECT_EQ(after.size(), walk.size());
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [&](const Entry& e) { return e.recNo == accented; }),
            1);
  xbase::CdxTag* lic = file->tag("LIC");
  EXPECT_EQ(lic->keyOrder(), CdxKeyOrder::Bytes);
  EXPECT_EQ(lic->verify(), "");
  const std::vector<Entry> codes = walkForward(*lic);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back().recNo, plain);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end(), [](const Entry& x, const Entry& y) {
    return std::lexicographical_compare(
        x.key.begin(), x.key.end(), y.key.begin(), y.key.end(), [](char p, char q) {
          return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
  }));
}

}  // namespace
