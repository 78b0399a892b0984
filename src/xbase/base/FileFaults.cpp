#include "xbase/base/FileFaults.h"

#include <atomic>
#include <exception>

#include "xbase/base/Os.h"

namespace xbase {

namespace {

// Counted from several threads when tags are built together.
struct State {
  std::atomic<bool> armed{false};
  std::atomic<FileFaults::Mode> mode{FileFaults::Mode::Die};
  std::atomic<std::uint64_t> nth{0};
  std::atomic<std::uint64_t> count{0};
  std::atomic<bool> inProcess{false};
  std::atomic<bool> dead{false};

  void set(bool a, FileFaults::Mode m, std::uint64_t n) {
    armed = false;
    mode = m;
    nth = n;
    count = 0;
    dead = false;
    armed = a;
  }
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void FileFaults::arm(Mode mode, std::uint64_t nth) { state().set(true, mode, nth); }

void FileFaults::disarm() { state().set(false, Mode::Die, 0); }

std::uint64_t FileFaults::count() { return state().count; }

FileFaults::Action FileFaults::next() {
  State& s = state();
  const std::uint64_t count = ++s.count;
  if (!s.armed || count < s.nth) return Action::Proceed;
  if (s.mode == Mode::Full) return Action::Fail;
  if (count != s.nth) return Action::Proceed;
  return s.mode == Mode::Die ? Action::Die : Action::Fail;
}

void FileFaults::die() {
  if (!state().inProcess) os::killSelf();
  state().dead = true;
  if (std::uncaught_exceptions() == 0) throw Died{};
}

void FileFaults::setInProcess(bool inProcess) { state().inProcess = inProcess; }

bool FileFaults::dead() { return state().dead; }

}  // namespace xbase
