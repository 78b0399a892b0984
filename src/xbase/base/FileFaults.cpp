#include "xbase/base/FileFaults.h"

#include <signal.h>
#include <unistd.h>

namespace xbase {

namespace {

struct State {
  bool armed = false;
  FileFaults::Mode mode = FileFaults::Mode::Die;
  std::uint64_t nth = 0;
  std::uint64_t count = 0;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void FileFaults::arm(Mode mode, std::uint64_t nth) { state() = State{true, mode, nth, 0}; }

void FileFaults::disarm() { state() = State{}; }

std::uint64_t FileFaults::count() { return state().count; }

FileFaults::Action FileFaults::next() {
  State& s = state();
  ++s.count;
  if (!s.armed || s.count < s.nth) return Action::Proceed;
  if (s.mode == Mode::Full) return Action::Fail;
  if (s.count != s.nth) return Action::Proceed;
  return s.mode == Mode::Die ? Action::Die : Action::Fail;
}

void FileFaults::die() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

}  // namespace xbase
