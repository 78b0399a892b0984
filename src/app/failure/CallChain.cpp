#include "app/failure/CallChain.h"

namespace app {

namespace {
thread_local Routine* innermost = nullptr;
}  // namespace

Routine::Routine(const char* name, int line) : name_(name), line_(line), caller_(innermost) {
  innermost = this;
}

// Guards nest strictly (they are stack objects), so the innermost one is always this.
Routine::~Routine() { innermost = caller_; }

std::vector<Frame> callChain() {
  std::vector<Frame> chain;
  for (const Routine* r = innermost; r != nullptr; r = r->caller_) {
    chain.push_back(Frame{r->name_, r->line_});
  }
  return chain;
}

}  // namespace app
