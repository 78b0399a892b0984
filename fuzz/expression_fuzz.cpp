// Random text compiled as an expression over a small table and evaluated on every record and
// past the end; a condition decided on the record's bytes must answer as its tree does.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzScratch.h"
#include "xbase/area/Workspace.h"
#include "xbase/base/Failure.h"
#include "xbase/expr/ExprCompiler.h"

namespace {

// Records 1 to 3 get ELO 1900, 2000 and 2100, so a comparison with nTope (2000) meets a lower, an
// equal and a higher value. LIC, RATE and OK keep what appendBlank left in them.
struct Fixture {
  xbase::Workspace ws;
  xbase::WorkArea* area = nullptr;
  xbase::Variables vars{{"cClave", xbase::Value::character("C1 ")},
                        {"nTope", xbase::Value::number(2000)}};

  Fixture() {
    const std::string path = (fuzzing::scratchFolder() / "p.dbf").string();
    xbase::Workspace::createTable(path, {{"LIC", 'C', 6, 0},
                                         {"JUG", 'C', 12, 0},
                                         {"ELO", 'N', 4, 0},
                                         {"RATE", 'N', 6, 2},
                                         {"FECHA", 'D', 8, 0},
                                         {"OK", 'L', 1, 0},
                                         {"NOTA", 'M', 10, 0}});
    area = ws.use(path, "listaelo");
    const char* names[] = {"Ana", "kepa \xD1", ""};
    for (int i = 0; i < 3; ++i) {
      area->appendBlank();
      area->writeField(1, xbase::Value::character(names[i]));
      area->writeField(2, xbase::Value::number(1900 + 100 * i));
      // Gives 2000-02-29, 2001-02-28 and 2002-02-27; the day falls with i because only the first
      // year is a leap year.
      area->writeField(4, xbase::Value::date(xbase::Date::fromYmd(2000 + i, 2, 29 - i)));
      area->writeField(6, xbase::Value::character(names[i]));
    }
    // The area still stands on the record appended last, so only record 3 is marked deleted.
    area->setDeleted(true);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and shared by all later ones; it stands outside the try, so a failure
  // while building it is not swallowed.
  static Fixture fixture;
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    xbase::ExpressionPtr e = fixture.area->compile(text, fixture.vars);
    if (!e) return 0;
    xbase::ExpressionPtr tree;
    // The same text is compiled again with byteTests off, giving a plain tree to compare with. The
    // first compile accepted the text, so a null result here aborts.
    if (e->byteTest() != nullptr) {
      xbase::CompileScope scope;
      scope.home = dynamic_cast<xbase::RecordSource*>(fixture.area);
      scope.homeAlias = "listaelo";
      scope.area = [](std::string_view alias) {
        return dynamic_cast<xbase::RecordSource*>(fixture.ws.area(alias));
      };
      scope.variables = &fixture.vars;
      scope.byteTests = false;
      tree = xbase::compileExpression(text, scope);
      if (!tree) std::abort();
    }
    // With three records r runs from 1 to 4, and 4 is the position past the end.
    for (std::uint32_t r = 1; r <= fixture.area->recCount() + 1; ++r) {
      fixture.area->goTo(r);
      const xbase::Value v = e->evaluate();
      if (v.type() != e->type()) std::abort();
      if (tree && e->test() != tree->test()) std::abort();
    }
  } catch (const xbase::FailureError&) {
  }
  return 0;
}
