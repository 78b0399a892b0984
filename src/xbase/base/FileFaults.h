// FileFaults: a fault-injection point in the engine's file layer, for tests of what a crash or a
// full disk leaves behind.
//
// Every write and every sync the engine makes (OsFile, the journal) first asks next(). Once
// armed, the Nth of them, counted from arm(), either ends the process at once as kill -9 would
// or fails as a full disk does (ENOSPC). A write that dies or fails first writes half of its
// bytes, so that torn writes are tried too. Tests arm it in a child process made by fork() and
// loop N over every position. The state belongs to the process; disarmed, next() only counts.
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
  // Ends the process at once, as kill -9 does.
  [[noreturn]] static void die();
};

}  // namespace xbase
