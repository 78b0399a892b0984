// FailureReport: what the program says about a raised failure, and the handler that raises it.
//
// reportingFailureHandler() is the one failure handler of the program: it lets the quiet
// failure pass and throws every other one as a ChainedFailure, which carries the call chain
// copied at the moment of raising (the frames are gone once the stack has unwound). The
// outermost catch turns it into the message text below and the error log entry. Plain values;
// no Qt, no windows.
#pragma once

#include <string>
#include <vector>

#include "app/failure/CallChain.h"
#include "xbase/base/Failure.h"

namespace app {

class ChainedFailure : public xbase::FailureError {
 public:
  ChainedFailure(xbase::Failure f, std::vector<Frame> chain);
  const std::vector<Frame>& chain() const { return chain_; }

 private:
  std::vector<Frame> chain_;
};

// Passes xbase::isQuiet() failures, noting the last one in *passed when given (which must
// outlive the handler); throws ChainedFailure with callChain() for the others.
xbase::FailureHandler reportingFailureHandler(xbase::Failure* passed = nullptr);

// The message of a failure: its first line, CR LF CR LF, then "Called from NAME(line)" CR LF
// for each frame, innermost first.
std::string failureMessage(const xbase::Failure& f, const std::vector<Frame>& chain);

// The first line alone: "Error DBFCDX/1001  Error de apertura: ./listaelo.dbf (DOS Error 2)".
// A corruption adds where in the file it is: "...: listaelo.cdx; page 0xc00 offset 12: ... in
// tag JUG".
// A subsystem that is empty reads "???", a subcode of 0 reads "???".
std::string failureHeadline(const xbase::Failure& f);

}  // namespace app
