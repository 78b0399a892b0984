// Conditions decided on the record's bytes (RecordTest) give the tree's answer: each condition
// of a table of cases is compiled twice, once with the byte test and once with the tree alone,
// and both must agree on every record (blank, accented, deleted, past the end), through test()
// and through a filter the area keeps per record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/NullableTable.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/expr/ExprCompiler.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

struct Row {
  std::string lic, jug, club, notes;
  bool deleted = false;
};

// Texts around the constants below: equal, longer, shorter, blank, other case, accented
// (Windows-1252: \xC1 A acute, \xD1 N tilde, \xF1 n tilde), deleted.
const std::vector<Row>& rows() {
  static const std::vector<Row> r = {
      {"A1", "Ana Mari", "C1", "nota"},
      {"K2", "kepa", "C12", ""},
      {"k3", "\xC1lvaro", "C1", "", true},
      {"", "", "", ""},
      {"K",
       "\xD1u\xF1"
       "ez",
       "C2", "C1"},
      {"KA1", "ana", "C", ""},
      {"B7", "Zoe", "c1", ""},
      {"A1",
       "\xF1"
       "and\xFA",
       "C1 ", "x", true},
      {"C1", "Ana Maria Lu", "X", ""},
      {"Z9", "ANA", "C21", ""},
  };
  return r;
}

class ByteConditionTest : public ::testing::Test {
 protected:
  TempFolder dir{TempFolder::inMemory()};
  Workspace ws;
  WorkArea* p = nullptr;
  Variables vars{{"cClave", Value::character("C1 ")},
                 {"cCorta", Value::character("C")},
                 {"nDesde", Value::number(1850)},
                 {"dDesde", Value::date(Date::fromYmd(2010, 1, 1))}};

  void SetUp() override {
    Workspace::createTable(dir.file("listaelo.dbf"), {{"Lic", 'C', 6, 0},
                                                      {"Jug", 'C', 12, 0},
                                                      {"ELO", 'N', 4, 0},
                                                      {"Club", 'C', 3, 0},
                                                      {"Notes", 'M', 10, 0},
                                                      {"Nac", 'D', 8, 0}});
    Workspace::createTable(dir.file("clubs.dbf"), {{"clave", 'C', 3, 0}});
    ws.use(dir.file("clubs"), "clubs");
    ws.require("clubs").appendBlank();
    ws.require("clubs").writeField(0, Value::character("C1"));
    p = ws.use(dir.file("listaelo"), "listaelo");
    ASSERT_NE(p, nullptr);
    // Ratings and birth dates around the constants: equal, either side, none, negative.
    const double elos[] = {2000, 1850, 1849, 0, -5, 1851, 2400, 1850, 10, 9999};
    const int years[] = {2010, 2009, 0, 2011, 2010, 1950, 2010, 0, 2020, 2009};
    std::size_t i = 0;
    for (const Row& r : rows()) {
      p->appendBlank();
      p->writeField(0, Value::character(r.lic));
      p->writeField(1, Value::character(r.jug));
      p->writeField(2, Value::number(elos[i]));
      const int y = years[i];
      p->writeField(5, Value::date(y == 0 ? Date{} : Date::fromYmd(y, 1 + (y % 3 == 0), 1)));
      ++i;
      p->writeField(3, Value::character(r.club));
      p->writeField(4, Value::character(r.notes));
      if (r.deleted) p->setDeleted(true);
    }
  }

  ExpressionPtr compile(const std::string& text, bool byteTests) {
    CompileScope scope;
    scope.home = dynamic_cast<RecordSource*>(p);
    scope.homeAlias = "listaelo";
    scope.area = [this](std::string_view alias) {
      return dynamic_cast<RecordSource*>(ws.area(alias));
    };
    scope.variables = &vars;
    scope.byteTests = byteTests;
    return compileExpression(text, scope);
  }

  // The records the area shows under the filter, first to last.
  std::vector<std::uint32_t> shown(ExpressionPtr filter) {
    p->setFilter(std::move(filter));
    std::vector<std::uint32_t> out;
    for (p->goTop(); !p->eof(); p->skip(1)) out.push_back(p->recNo());
    p->setFilter(nullptr);
    return out;
  }
};

struct Case {
  const char* text;
  bool bytes;  // decided on the bytes
};

const Case kCases[] = {
    // = and <> as textEquals has them: the field begins with the constant
    {"club='C1'", true},
    {"club='C1 '", true},
    {"club='C1  '", true},  // longer than the field: never
    {"club=''", true},      // always
    {"club='c'", true},
    {"club<>'C1'", true},
    {"club<>''", true},
    {"listaelo->lic<>'K'", true},
    {"lic#'K'", true},
    {"lic!='K'", true},
    {"listaelo->club=cClave", true},
    {"club=M->cCorta", true},
    {"field->jug='Ana'", true},
    {"listaelo.jug='\xC1'", true},
    // the constant on the left: it begins with the field
    {"'C1'=club", true},
    {"'C1 X'=club", true},
    {"'C1 X'<>club", true},
    {"''=club", true},
    {"'A'=lic", true},
    // == compares the whole texts
    {"club=='C1'", true},
    {"club=='C1 '", true},
    {"'C12'==club", true},
    {"club==''", true},
    // order by the code page's collation, $
    {"club<'C2'", true},
    {"club<='C1'", true},
    {"jug>'\xD1'", true},
    {"jug>='a'", true},
    {"'B'<lic", true},
    {"jug<''", true},
    // a constant longer than the field: compared over the right text's length
    {"club<'C1  X'", true},
    {"club>='C1  X'", true},
    {"'C1 X'>club", true},
    {"'C1 X'<=club", true},
    // variables in another letter case
    {"club=M->CCLAVE", true},
    {"club=ccorta", true},
    {"'C'$club", true},
    {"club$'C12 C2'", true},
    {"lic$jug", true},
    // two fields, two constants beside a field
    {"lic=club", true},
    {"club<>lic", true},
    {"club==lic", true},
    {"'a'='b'.or.club='C'", true},
    // .and., .or., .not. in any nesting
    {"lic<>'K'.and.club='C1'", true},
    {"lic<>'K'.and.listaelo->club=cClave", true},
    {".not.club='C1'", true},
    {"!lic='K'", true},
    {".not.(lic='K'.or.club=='C1 ')", true},
    {"club='C1'.or.(.not.jug='A'.and.lic='K')", true},
    {"(lic='A'.or.lic='K').and..not.(club='C'.and.jug>'M')", true},
    {".not..not.club<>'C2'", true},
    // the tree alone: memos, calls, other types, other areas, nothing read
    {"notes='nota'", false},
    {"notes=club", false},
    {"upper(lic)='K'", false},
    {"right(lic,1)='1'", false},
    {"left(lic,1)<>'K'", true},
    {"left(lic,1)<>\"K\"", true},
    {"left(lic,2)='KA'", true},
    {"left(lic,0)='K'", true},
    {"left(lic,-3)=''", false},  // -3 is worked out, not a constant
    {"left(lic,99)=='A1'", true},
    {"left(jug,3)=='Ana'", true},
    {"'AN'$upper(left(jug,3))", true},
    {"'AN'$left(upper(jug),2)", true},
    {"left('KX',1)=lic", true},
    {"left(lic,elo)='K'", false},
    {"elo>1000", true},
    {"elo>=nDesde", true},
    {"nDesde<elo", true},
    {"elo=1850", true},
    {"elo<>1850", true},
    {"elo<=0", true},
    {"elo==nDesde", true},
    {"-elo<0", false},
    {"nac>=dDesde", true},
    {"nac<dDesde.or.nac=dDesde", true},
    {"nac<>dDesde", true},
    {"dDesde>=nac", true},
    {"lic<>'K'.and.elo>=nDesde.and.nac<=dDesde", true},
    {"'ANA'$upper(jug)", true},
    {"'A'$upper(jug)", true},
    {"'\xC1L'$upper(jug)", true},
    {"'\xD1'$upper(jug)", true},
    {"'NA M'$upper(listaelo->jug)", true},
    {"'NA MARIA LU'$upper(jug)", true},  // up to the field's last byte
    {"'ana mari'$lower(jug)", true},
    {"'ANA MARIA LU  '$upper(jug)", true},
    {"'ANA MARIA LUX'$upper(jug)", true},  // longer than the field: never
    {"'ana'$upper(jug)", true},            // a lower-case text is never found upper-cased
    {"upper('ana')$upper(jug)", true},
    {"''$upper(jug)", false},
    {"upper(jug)$'ANA MARI    '", false},
    {"upper(jug)='ANA'", false},
    {"'K'$upper(lic).and.'1'$club", true},
    {"deleted()", false},
    {".t.", false},
    {"'a'='a'", false},
    {"lic<>'K'.and.elo>0", true},
    {"club=clubs->clave", false},
    // another area's fields alone, read in that area's loaded record
    {"clubs->clave='C1'", true},
};

TEST_F(ByteConditionTest, TheBytesGiveTheTreesAnswerOnEveryRecord) {
  const auto records = static_cast<std::uint32_t>(rows().size());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const ExpressionPtr bytes = compile(c.text, true);
    const ExpressionPtr tree = compile(c.text, false);
    ASSERT_NE(bytes, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(bytes->byteTest() != nullptr, c.bytes);
    EXPECT_EQ(tree->byteTest(), nullptr);
    // 0: past the last record, where the blank record is read.
    for (std::uint32_t r = 0; r <= records; ++r) {
      SCOPED_TRACE(r);
      p->goTo(r);
      EXPECT_EQ(bytes->test(), tree->test());
    }
  }
}

TEST_F(ByteConditionTest, AFilterShowsWhatTheTreeShows) {
  for (const bool hidden : {true, false}) {
    ws.settings().deletedHidden = hidden;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.text);
      // Compiled by the area, the filter is kept per record, from the bytes when it can be;
      // compiled apart, it is evaluated on the tree each time.
      const ExpressionPtr kept = p->compile(c.text, vars);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->byteTest() != nullptr, c.bytes);
      EXPECT_EQ(shown(kept), shown(compile(c.text, false)));
    }
  }
}

TEST_F(ByteConditionTest, ACountFromTheBytesIsTheTreesCount) {
  for (const bool hidden : {true, false}) {
    ws.settings().deletedHidden = hidden;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.text);
      std::uint32_t byTree = 0;
      p->scan(*compile(c.text, false), [&](std::uint32_t, bool deleted, const Value& v) {
        if (v.logical() && !(hidden && deleted)) ++byTree;
      });
      EXPECT_EQ(p->countHolding(*compile(c.text, true)), byTree);
      EXPECT_EQ(p->countHolding(*compile(c.text, false)), byTree);
    }
  }
}

// A locate whose condition no visible record meets is told from the bytes without the walk; it
// must end where the walk ends, and any other locate must find what the tree finds.
TEST_F(ByteConditionTest, ALocateEndsWhereTheTreesWalkEnds) {
  const auto records = static_cast<std::uint32_t>(rows().size());
  const std::vector<std::string> filters = {"", "lic<>'K'", "elo>1000"};
  for (const std::string& filter : filters) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(filter + " / " + c.text);
      for (std::uint32_t start = 0; start <= records; ++start) {
        SCOPED_TRACE(start);
        std::vector<std::string> outcomes;
        for (const bool byteTests : {true, false}) {
          p->setFilter(filter.empty() ? nullptr : compile(filter, byteTests));
          p->goTo(start);
          const bool found = p->locate(compile(c.text, byteTests), start != 0);
          outcomes.push_back(std::to_string(found) + " " + std::to_string(p->recNo()) + " " +
                             std::to_string(p->eof()) + " " + std::to_string(p->found()));
        }
        EXPECT_EQ(outcomes[0], outcomes[1]);
      }
    }
  }
  p->setFilter(nullptr);
}

TEST(ByteConditionNullsTest, NullableFieldsAreLeftToTheTree) {
  TempFolder dir;
  const std::string path = dir.file("p.dbf");
  testing::writeNullableTable(path, false);
  Workspace ws;
  WorkArea* a = ws.use(path, "p");
  ASSERT_NE(a, nullptr);
  struct NullCase {
    const char* text;
    bool bytes;
  };
  for (const NullCase& c : {NullCase{"club='C1'", true}, NullCase{"club<>'C2'.or.club='C'", true},
                            NullCase{"name='ANA'", false}, NullCase{"name<>'ANA'", false},
                            NullCase{"club='C1'.and.name=''", false}}) {
    SCOPED_TRACE(c.text);
    CompileScope scope;
    scope.home = dynamic_cast<RecordSource*>(a);
    scope.homeAlias = "p";
    const ExpressionPtr bytes = compileExpression(c.text, scope);
    scope.byteTests = false;
    const ExpressionPtr tree = compileExpression(c.text, scope);
    ASSERT_NE(bytes, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(bytes->byteTest() != nullptr, c.bytes);
    for (std::uint32_t r = 0; r <= a->recCount(); ++r) {
      SCOPED_TRACE(r);
      a->goTo(r);
      EXPECT_EQ(bytes->test(), tree->test());
    }
  }
}

}  // namespace
}  // namespace xbase
