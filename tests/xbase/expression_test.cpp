// Expressions: compiled once, evaluated on the current record; tables of (text, expected).
#include <gtest/gtest.h>

#include "support/SmallTables.h"
#include "support/TempFolder.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/text/DateText.h"
#include "xbase/text/NumberText.h"

namespace xbase {
namespace {

using testing_support::TempFolder;

// Opens a table of two players and one of clubs in the same workspace and leaves the player table
// on record 1. Most expected values are written from that record: lic A1, elo 2100, club C1 and
// 17-05-2003 in fecha_ult. gtest builds a new fixture for each test, so a test may move p freely.
class ExpressionTest : public ::testing::Test {
 protected:
  TempFolder dir;
  Workspace ws;
  WorkArea* p = nullptr;
  // The blank after C1 matters: a non-exact comparison covers the right text's length, so club =
  // cClave compares three bytes and would refuse C12, which a plain C1 accepts as its beginning.
  Variables vars{{"cClave", Value::character("C1 ")}, {"nTope", Value::number(2000)}};

  void SetUp() override {
    testing::makePlayers(dir.file("listaelo.dbf"),
                         {{"A1", "Ana Mari", 2100, "C1"}, {"K2", "kepa", 1900, "C12"}});
    testing::makeClubs(dir.file("clubs.dbf"), {{"C1", "Uno"}});
    ws.use(dir.file("clubs"), "clubs");
    p = ws.use(dir.file("listaelo"), "listaelo");
    ASSERT_NE(p, nullptr);
    p->goTo(1);
    // writeField changes the current record, so goTo(1) has to come first; the rows given above
    // set neither of these two fields.
    p->writeField(p->fieldIndex("fecha_ult"), Value::date(Date::fromYmd(2003, 5, 17)));
    p->writeField(p->fieldIndex("sexo"), Value::character("m"));
  }

  // The value of text on record 1 as a comparable text: C as is, N as its number text,
  // D as dd-mm-yyyy, L as .T./.F.
  std::string shown(const std::string& text) {
    ExpressionPtr e = p->compile(text, vars);
    EXPECT_NE(e, nullptr) << text;
    if (!e) return "<null>";
    const Value v = e->evaluate();
    // The type promised at compile time must be the type delivered, so each row of the Values
    // table checks this too.
    EXPECT_EQ(v.type(), e->type()) << text;
    switch (v.type()) {
      case ValueType::Character:
        return v.text();
      case ValueType::Number:
        return numberText(v);
      case ValueType::Date:
        return dateText(v.date());
      case ValueType::Logical:
        return v.logical() ? ".T." : ".F.";
    }
    return {};
  }
};

// Runs each text through shown() on record 1. The precedence rows are chosen so that a wrong
// grouping changes the answer: .T. .or. .F. .and. .F. is .T., but grouped from left to right it
// would be .F.
TEST_F(ExpressionTest, Values) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Blanks are part of the result: jug is 12 bytes wide, so Ana Mari ends in four of them, and
  // 5000-elo fills ten places. Some rows guard against a misreading: in elo>1.and.lic='B' the dot
  // after 1 belongs to .and., and the letter 0xD1 sorts between N and O although its byte is above
  // both. str(2.45,6) gives 2 because it is rounded once; going through 2.5 would give 3.
  const Case cases[] = {
      // fields, aliases, case
      {"jug", "Ana Mari    "},
      {"JUG", "Ana Mari    "},
      {"listaelo->Jug", "Ana Mari    "},
      {"LISTAELO->JUG", "Ana Mari    "},
      {"listaelo.jug", "Ana Mari    "},
      {"elo", "2100"},
      {"clubs->club", "Uno       "},
      {"M->nTope", "      2000"},
      // memory variables in any letter case, as fields are
      {"NTOPE", "      2000"},
      {"ntope", "      2000"},
      {"m->NTOPE", "      2000"},
      {"MEMVAR->ntope", "      2000"},
      {"club = CCLAVE", ".T."},
      // literals and arithmetic
      {"'a' + \"b\"", "ab"},
      {"5000-elo", "      2900"},
      {"999-elo", "     -1101"},
      {"2*3+1", "         7"},
      {"-(2-5)", "         3"},
      {"7/2", "         3.50"},
      // a zero divisor gives 0, never an infinity or a failure in the middle of a key
      {"1/0", "         0.00"},
      {"elo/0", "         0.00"},
      {"-elo/(elo-elo)", "         0.00"},
      {"str(1/0,4)", "   0"},
      {"'ab  ' - 'cd'", "abcd  "},
      {"fecha_ult + 1", "18-05-2003"},
      {"fecha_ult - ctod('01-05-2003')", "        16"},
      // comparisons, non-exact and exact
      {"jug = 'Ana'", ".T."},
      {"'Ana' = jug", ".F."},
      {"jug = ''", ".T."},
      {"lic <> 'K'", ".T."},
      {"jug == 'Ana'", ".F."},
      {"jug == 'Ana Mari    '", ".T."},
      {"lic # 'A'", ".F."},
      {"lic != 'B'", ".T."},
      {"club = cClave", ".T."},
      {"club = 'C12'", ".F."},
      {"cClave = 'C1'", ".T."},
      {"jug > 'Ana'", ".F."},
      {"jug >= 'Ana'", ".T."},
      {"'B' > 'A'", ".T."},
      {"'\xD1' > 'N'", ".T."},
      {"'\xD1' < 'O'", ".T."},
      {"elo >= nTope", ".T."},
      {"elo < 2100", ".F."},
      {"fecha_ult >= ctod('01-01-2003')", ".T."},
      {"fecha_ult > ctod('01-01-2004')", ".F."},
      // ordering of texts under the non-exact rules: compared over the right text's length,
      // so a text is not greater than its own beginning, and a shorter text is less
      {"'AB' < 'ABC'", ".T."},
      {"'AB' <= 'ABC'", ".T."},
      {"'AB' >= 'ABC'", ".F."},
      {"'ABC' > 'AB'", ".F."},
      {"'ABC' >= 'AB'", ".T."},
      {"'ABC' < 'AB'", ".F."},
      {"'ABC' <= 'AB'", ".T."},
      {"'' < 'A'", ".T."},
      {"'A' > ''", ".F."},
      {"'ABD' > 'ABC'", ".T."},
      {"'Mar' $ jug", ".T."},
      {"'' $ jug", ".F."},
      {".T. = .T.", ".T."},
      // logic
      {".not. .F.", ".T."},
      {"!(elo > 1)", ".F."},
      {"elo > 1 .and. lic = 'A'", ".T."},
      {"elo > 9999 .or. lic = 'A'", ".T."},
      {"elo>1.and.lic='B'", ".F."},
      {".t. .AND. .f.", ".F."},
      {".Y.", ".T."},
      {".n.", ".F."},
      {".Y. .and. .N.", ".F."},
      // .not. binds tighter than .and., .and. tighter than .or.
      {".T. .or. .F. .and. .F.", ".T."},
      {".F. .and. .F. .or. .T.", ".T."},
      {".F. .and. .T. .or. .T. .and. .F.", ".F."},
      {".not. .T. .or. .T.", ".T."},
      {".not. .F. .and. .F.", ".F."},
      {"elo > 9999 .and. lic = 'A' .or. jug = 'Ana'", ".T."},
      // functions
      {"upper(jug)", "ANA MARI    "},
      {"lower('AB\xD1')", "ab\xF1"},
      {"left(lic,1)", "A"},
      {"right(trim(jug),4)", "Mari"},
      {"substr(jug,5,3)", "Mar"},
      {"substr(jug,5)", "Mari    "},
      {"substr(jug,50)", ""},
      // a negative start counts from the end, before the start reads as 1, 0 reads as 1
      {"substr('ABCDE',-1,2)", "E"},
      {"substr('ABCDE',-3)", "CDE"},
      {"substr('ABCDE',-9,2)", "AB"},
      {"substr('ABCDE',0,2)", "AB"},
      {"substr('ABCDE',2,-1)", ""},
      {"left('ABC',-1)", ""},
      {"trim(jug)", "Ana Mari"},
      {"rtrim('  a ')", "  a"},
      {"ltrim('  a ')", "a "},
      {"alltrim('  a ')", "a"},
      {"str(elo)", "2100"},
      {"str(elo,6)", "  2100"},
      {"str(2.5,5,1)", "  2.5"},
      // a width without decimals: rounded to a whole number, a half away from zero
      {"str(2.5,4)", "   3"},
      {"str(-2.5,4)", "  -3"},
      {"str(2.45,6)", "     2"},
      {"str(7/2,6)", "     4"},
      {"str(1234.56,3)", "***"},
      {"str(7)", "         7"},
      {"val('12.5x')", "        12.5"},
      {"dtos(fecha_ult)", "20030517"},
      {"dtoc(fecha_ult)", "17-05-2003"},
      {"ctod('31-02-2003')", "  -  -    "},
      {"iif(elo > 2000, 'alto', 'bajo')", "alto"},
      {"recno()", "      1"},
      {"deleted()", ".F."},
      {"empty(club)", ".F."},
      {"empty('  ')", ".T."},
      {"empty(0)", ".T."},
      {"len(jug)", "        12"},
      {"upper(listaelo->sexo)='M'", ".T."},
      {"listaelo->lic<>'K' .and. listaelo->fecha_ult>=ctod('01-01-2003')", ".T."},
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.expected) << c.text;
}

TEST_F(ExpressionTest, EvaluatesOnTheCurrentRecordAndPastTheEnd) {
  // Compiled once, while record 1 is current: the fields are read at evaluate(), so the same
  // expression gives KEPA after goTo(2).
  ExpressionPtr e = p->compile("upper(jug)");
  p->goTo(2);
  EXPECT_EQ(e->evaluate().text(), "KEPA        ");
  // There is no record 0, so the fields read as blank: jug as 12 spaces and elo as 0, which makes
  // 5000-elo give 5000.
  p->goTo(0);
  EXPECT_EQ(e->evaluate().text(), std::string(12, ' '));
  EXPECT_EQ(p->compile("5000-elo")->evaluate().number(), 5000);
}

// What index builds ask of every record: a text or a number without building a Value, the
// same as evaluate() gives, and nothing for another type.
TEST_F(ExpressionTest, TextAndNumberWithoutAValueAgreeWithEvaluate) {
  for (const std::uint32_t r : {1u, 2u, 3u}) {  // 3: past the end, blank
    p->goTo(r);
    // Over the three records the iif row takes both branches: 2100 on record 1, -1900 on record 2,
    // and zero on the blank one.
    for (const char* text :
         {"5000-elo", "val(lic)", "iif(elo > 2000, elo, -elo)", "elo / 3", "recno()"}) {
      SCOPED_TRACE(std::string(text) + " on record " + std::to_string(r));
      const ExpressionPtr e = p->compile(text);
      // None of these expressions gives -1, so a numberOf that returned true without storing a
      // result would show in the comparison.
      double n = -1;
      ASSERT_TRUE(e->numberOf(n));
      EXPECT_EQ(n, e->evaluate().number());
      std::string_view t;
      EXPECT_FALSE(e->textOf(t));
    }
    const ExpressionPtr name = p->compile("upper(jug)");
    std::string_view t;
    ASSERT_TRUE(name->textOf(t));
    EXPECT_EQ(std::string(t), name->evaluate().text());
    double n = 0;
    EXPECT_FALSE(name->numberOf(n));
    EXPECT_FALSE(p->compile("fecha_ult")->numberOf(n));
  }
}

TEST_F(ExpressionTest, VariablesAreBoundByValue) {
  Variables v{{"x", Value::character("A")}};
  ExpressionPtr e = p->compile("lic = x", v);
  // The compiled expression already holds A, so this change does not reach it. lic is A1 and
  // begins with A; a variable read at evaluation would compare with K and fail.
  v["x"] = Value::character("K");
  EXPECT_TRUE(e->test());
}

TEST_F(ExpressionTest, ResultTypeIsKnownWhenCompiled) {
  struct Case {
    const char* text;
    ValueType type;
  };
  // type() is asked without evaluate(), so it must follow from the expression itself: elo > 1 is
  // Logical although both its sides are numbers, and the iif takes the type its branches share.
  const Case cases[] = {{"jug", ValueType::Character},
                        {"5000-elo", ValueType::Number},
                        {"fecha_ult", ValueType::Date},
                        {"elo > 1", ValueType::Logical},
                        {"iif(.t., fecha_ult, ctod(''))", ValueType::Date}};
  for (const Case& c : cases) EXPECT_EQ(p->compile(c.text)->type(), c.type) << c.text;
}

TEST_F(ExpressionTest, FailuresNameTheOffendingText) {
  struct Case {
    const char* text;
    FailureKind kind;
    const char* operation;
  };
  // For an unknown function the operation is the name alone: nofunc(1) reports nofunc. The kinds
  // draw a fine line: left(jug,) leaves an argument empty and is Syntax, while left(jug) is well
  // formed but one argument short and is DataType, as are iif branches of two types.
  const Case cases[] = {
      {"", FailureKind::Syntax, ""},
      {"elo >", FailureKind::Syntax, "elo >"},
      {"(elo", FailureKind::Syntax, "(elo"},
      {"'abc", FailureKind::Syntax, "'abc"},
      {"elo elo", FailureKind::Syntax, "elo elo"},
      {"a . b", FailureKind::Syntax, "a . b"},
      {"left(jug,)", FailureKind::Syntax, "left(jug,)"},
      {"nombre", FailureKind::NoVariable, "nombre"},
      {"otra->jug", FailureKind::NoVariable, "otra->jug"},
      {"clubs->nada", FailureKind::NoVariable, "clubs->nada"},
      {"nofunc(1)", FailureKind::NoVariable, "nofunc"},
      {"jug + 1", FailureKind::DataType, "jug + 1"},
      {"elo = 'a'", FailureKind::DataType, "elo = 'a'"},
      {".not. elo", FailureKind::DataType, ".not. elo"},
      {"upper(elo)", FailureKind::DataType, "upper(elo)"},
      {"left(jug)", FailureKind::DataType, "left(jug)"},
      {"iif(.t., 1, 'a')", FailureKind::DataType, "iif(.t., 1, 'a')"},
      {"elo .and. .t.", FailureKind::DataType, "elo .and. .t."},
  };
  for (const Case& c : cases) {
    try {
      p->compile(c.text);
      ADD_FAILURE() << "not raised: " << c.text;
    } catch (const FailureError& e) {
      EXPECT_EQ(e.failure().kind, c.kind) << c.text;
      EXPECT_EQ(e.failure().operation, c.operation) << c.text;
      EXPECT_EQ(e.failure().subsystem, "BASE") << c.text;
    }
  }
}

TEST_F(ExpressionTest, DeepNestingIsRefusedNotOverflowed) {
  // Balanced, so apart from its depth this is a valid expression, and the refusal comes from the
  // nesting. A parser recursing without a limit could use up the stack, which ends the whole test
  // program instead of failing one test.
  const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
  EXPECT_THROW(p->compile(deep), FailureError);
  // Minus signs nest without any parenthesis, so the limit has to cover unary operators too.
  EXPECT_THROW(p->compile(std::string(100000, '-') + "1"), FailureError);
}

TEST_F(ExpressionTest, QuietHandlerMakesCompileReturnNull) {
  // A handler that returns lets compile go on to a null result instead of throwing. The scope
  // object must stay alive across the call.
  const FailureHandlerScope quiet([](const Failure&) {});
  EXPECT_EQ(p->compile("elo >"), nullptr);
}

TEST_F(ExpressionTest, TestOfANonLogicalValueIsATypeFailure) {
  // elo compiles, being a valid number; the failure comes when it is used as a condition.
  // setFilter refuses jug at once, before any movement.
  EXPECT_THROW(p->compile("elo")->test(), FailureError);
  EXPECT_THROW(p->setFilter(p->compile("jug")), FailureError);
}

}  // namespace
}  // namespace xbase
