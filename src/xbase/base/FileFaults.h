// FileFaults: a fault-injection point in the engine's file layer, for tests of what a crash or a
// full disk leaves behind.
//
// Every write and every sync the engine makes (OsFile, the journal) first asks next(). Once
// armed, the Nth of them, counted from arm(), either ends the process at once as kill -9 would
// or fails as a full disk does (ENOSPC). A write that dies or fails first writes half of its
// bytes, so that torn writes are tried too. Tests arm it in a child process made by fork() and
// loop N over every position. The state belongs to the process; disarmed, next() only counts.
//
// Where there is no fork() (Windows), a test runs the operation in its own process with the
// in-process plan: there die() does not end the process but marks it dead and throws Died
// (which no handler of the program's catches), and from then on every write, sync, truncation,
// rename and removal of the file layer is dropped unmade while the stack unwinds, so the disk
// keeps what it held at that moment, as after a real end. disarm() brings it back to life.
#pragma once

#include <cstdint>

namespace xbase {

class FileFaults {
 public:
  // Die: the process ends at the nth. Fail: the nth fails, as one failed write does. Full: the
  // nth and every later one fail, as on a disk that has filled up.
  enum class Mode { Die, Fail, Full };
  enum class Action { Proceed, Die, Fail };

  // From now on the nth operation (1-based) counted by next() dies or fails.
  static void arm(Mode mode, std::uint64_t nth);
  static void disarm();
  // Writes and syncs counted since the last arm() or disarm().
  static std::uint64_t count();

  // Counts one write or sync and says what to do with it.
  static Action next();
  // What die() throws in the in-process plan; deliberately no std::exception.
  struct Died {};
  // Ends the process at once, as kill -9 does; in the in-process plan, marks it dead and
  // throws Died (unless the stack is already unwinding).
  static void die();
  static void setInProcess(bool inProcess);
  // The in-process plan's process has died: the file layer changes nothing on disk.
  static bool dead();
};

}  // namespace xbase
