/*
 * Checks the text built for a database failure and the call chain that goes with it. One sample
 * failure is altered field by field to show which part of the headline each field fills, and the
 * full message puts the chain below that headline. The chain comes from Routine objects living on
 * the stack, so the tests open scopes, let an exception unwind them and compare what callChain()
 * returns. The handler test joins both halves in one exception.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/failure/CallChain.h"
#include "app/failure/FailureReport.h"

namespace app {
namespace {

// Leaves operation unset, so a case that needs it sets it. Each call returns a fresh object, so
// one case's change does not reach the next.
xbase::Failure openFailure() {
  xbase::Failure f;
  f.severity = 2;
  f.subsystem = "DBFCDX";
  f.kind = xbase::FailureKind::Open;
  f.subcode = 1001;
  f.description = "Error de apertura";
  f.fileName = "./listaelo.dbf";
  f.osCode = 2;
  return f;
}

struct HeadlineCase {
  const char* what;
  void (*change)(xbase::Failure&);
  const char* expected;
};

TEST(FailureHeadline, FieldsInTheirPlaces) {
  const HeadlineCase cases[] = {
      {"open error", [](xbase::Failure&) {},
       "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)"},
      {"warning", [](xbase::Failure& f) { f.severity = 1; },
       "Warning DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)"},
      {"no subsystem", [](xbase::Failure& f) { f.subsystem.clear(); },
       "Error ??"
       "?/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)"},
      {"no subcode", [](xbase::Failure& f) { f.subcode = 0; },
       "Error DBFCDX/???  Error de apertura: ./listaelo.dbf (DOS Error 2)"},
      {"no OS code", [](xbase::Failure& f) { f.osCode = 0; },
       "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf"},
      {"operation when no file",
       [](xbase::Failure& f) {
         f.fileName.clear();
         f.operation = "DBSETORDER";
       },
       "Error DBFCDX/1001  Error de apertura: DBSETORDER (DOS Error 2)"},
      {"file wins over operation", [](xbase::Failure& f) { f.operation = "DBUSEAREA"; },
       "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)"},
      {"neither file nor operation",
       [](xbase::Failure& f) {
         f.fileName.clear();
         f.osCode = 0;
       },
       "Error DBFCDX/1001  Error de apertura"},
  };
  for (const HeadlineCase& c : cases) {
    xbase::Failure f = openFailure();
    c.change(f);
    EXPECT_EQ(failureHeadline(f), c.expected) << c.what;
  }
}

TEST(FailureMessage, HeadlineBlankLineThenChainInnermostFirst) {
  const std::vector<Frame> chain{{"ABRIRFICHEROS", 31}, {"SELIDIOMA", 120}, {"MAIN", 64}};
  EXPECT_EQ(failureMessage(openFailure(), chain),
            "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)\r\n\r\n"
            "Called from ABRIRFICHEROS(31)\r\n"
            "Called from SELIDIOMA(120)\r\n"
            "Called from MAIN(64)\r\n");
}

void inner(std::vector<Frame>& seen) {
  // No line is given here, so the test checks this entry by name alone.
  RD_ROUTINE("INNER");
  seen = callChain();
}

void outer(std::vector<Frame>& seen) {
  Routine frame("OUTER", 7);
  inner(seen);
  // Moves the line from 7 to 9 after the chain was taken; seen still shows 7, so callChain() gives
  // a snapshot.
  frame.at(9);
  throw std::runtime_error("unwinds");
}

TEST(CallChain, NestsAndUnwindsWithTheStack) {
  EXPECT_TRUE(callChain().empty());
  std::vector<Frame> seen;
  {
    Routine entry("MAIN", 1);
    // INNER's frame ends at its return and OUTER's by the throw, which leaves MAIN alone in the
    // chain.
    EXPECT_THROW(outer(seen), std::runtime_error);
    EXPECT_EQ(callChain(), (std::vector<Frame>{{"MAIN", 1}}));
  }
  EXPECT_TRUE(callChain().empty());
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].name, "INNER");
  EXPECT_EQ(seen[1], (Frame{"OUTER", 7}));
  EXPECT_EQ(seen[2], (Frame{"MAIN", 1}));
}

TEST(ReportingFailureHandler, QuietPassesOthersCarryTheChain) {
  const xbase::FailureHandler handler = reportingFailureHandler();
  xbase::Failure quiet = openFailure();
  quiet.osCode = 32;
  quiet.mayDefault = true;
  EXPECT_NO_THROW(handler(quiet));

  Routine entry("MAIN", 5);
  Routine open("ABRIRFICHEROS", 17);
  try {
    handler(openFailure());
    // Reached only when the handler returns; without it a handler that raised nothing would pass.
    FAIL() << "not raised";
  } catch (const ChainedFailure& e) {
    EXPECT_EQ(e.failure().subcode, 1001);
    EXPECT_EQ(e.chain(), (std::vector<Frame>{{"ABRIRFICHEROS", 17}, {"MAIN", 5}}));
  }
}

}  // namespace
}  // namespace app
