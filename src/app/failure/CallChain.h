// CallChain: the chain of the system's routines that are running, for failure messages.
//
// Every routine the error log names opens a Routine guard at its start, under the routine's
// name as the log shows it ("MAIN", "SELIDIOMA", "ABRIRFICHEROS", "CLICAB", ...): those names
// live on only as these strings; the C++ functions have names that say what they do
// (data::openTables opens "ABRIRFICHEROS"). The guard pushes a frame on the calling thread's chain
// and pops it when the routine ends, by return or by exception. The frames live on the stack
// inside their guards, so the chain costs no allocation. callChain() copies the chain, which
// is how the failure handler keeps it before the stack unwinds.
#pragma once

#include <string>
#include <vector>

namespace app {

// One line of a failure message's call chain: "Called from " + name + "(" + line + ")".
struct Frame {
  std::string name;
  int line = 0;

  friend bool operator==(const Frame&, const Frame&) = default;
};

class Routine {
 public:
  // REQUIRES: name outlives the guard (a string literal).
  Routine(const char* name, int line);
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  // Moves the frame's line to the statement about to run, so a failure names it.
  void at(int line) { line_ = line; }

 private:
  friend std::vector<Frame> callChain();
  const char* name_;
  int line_;
  Routine* caller_;
};

// The running routines of this thread, innermost first, entry routine last.
std::vector<Frame> callChain();

}  // namespace app

// Opens the frame of the routine NAME at the line of the macro.
#define RD_ROUTINE(NAME) ::app::Routine rdRoutineFrame_(NAME, __LINE__)
