// FileFaults: a fault-injection point in the engine's file layer, for tests of what a crash, a
// full disk or a power cut leaves behind.
//
// Every write and every sync the engine makes (OsFile, the journal) first asks next(). Once
// armed, the Nth of them, counted from arm(), either ends the process at once as kill -9 would,
// or fails as a full disk does (ENOSPC), or cuts the power: every byte written since its file
// was last synced and every file name created, renamed or removed since its folder was last
// synced is lost (or, in the torn variant, every other 512-byte block of the unsynced bytes is
// kept), then the process ends. The power cut works on second handles of the files written and
// on copies of the files removed or replaced, made only while it is armed. A write that dies or
// fails first writes the whole 512-byte blocks of its first half, so that torn writes are tried
// too. Tests arm it in a child process made by fork() and loop N over every position (so they
// are POSIX only). The state belongs to the process; disarmed, next() only counts and the hooks
// do nothing.
//
// Where there is no fork() (Windows), a test runs the operation in its own process with the
// in-process plan: there die() does not end the process but marks it dead and throws Died
// (which no handler of the program's catches), and from then on every write, sync, truncation,
// rename and removal of the file layer is dropped unmade while the stack unwinds, so the disk
// keeps what it held at that moment, as after a real end. disarm() brings it back to life.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace xbase {

class FileFaults {
 public:
  // Die: the process ends at the nth. Fail: the nth fails, as one failed write does. Full: the
  // nth and every later one fail, as on a disk that has filled up. PowerCut: before the nth
  // is made, the power goes (see above).
  enum class Mode { Die, Fail, Full, PowerCut };
  // What a power cut does with the blocks written since their file's last sync.
  enum class Loss { Drop, Tear };
  enum class Action { Proceed, Die, Fail };

  // From now on the nth operation (1-based) counted by next() dies or fails.
  static void arm(Mode mode, std::uint64_t nth, Loss loss = Loss::Drop);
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
  // How much of a write of n bytes at offset reaches the file when it dies or fails: the whole
  // 512-byte blocks of the file in its first half.
  static std::size_t tornLength(std::uint64_t offset, std::size_t n);

  // Power cut mode: leaves the files as the power cut would, now (armed as PowerCut only).
  static void cutPower();

  // Hooks of the file layer, for the power cut; each before the operation it names, files by
  // the paths they were opened by.
  static void beforeWrite(const std::string& path, std::uint64_t offset, std::size_t n);
  static void beforeTruncate(const std::string& path, std::uint64_t size);
  static void synced(const std::string& path);  // after a successful sync
  static void beforeCreate(const std::string& path);
  static void beforeRename(const std::string& from, const std::string& to);
  static void beforeRemove(const std::string& path);
  static void folderSynced(const std::string& folder);  // after a successful sync
};

}  // namespace xbase
