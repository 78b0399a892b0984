// Os: the one operating-system layer. Every call the program makes to the system for files,
// folders, locks, mappings, local time and the end of the process goes through here; the rest
// of src/ and tools/ includes no system header (scripts/check-layers enforces it).
//
// Two implementations, chosen at build time: OsPosix.cpp (Linux) and OsWin32.cpp (Windows).
// Paths are UTF-8 everywhere; the Windows one hands UTF-16 to the system. Failures come back
// as the Windows-numbered OS codes the messages show (FailureCodes.h, oscode), from errno and
// from GetLastError alike.
//
// The rules that hold on both:
// - A file opened here may be read, written, renamed and removed by others (as on POSIX); an
//   exclusive lock (lockExclusive) is what keeps a second program away, and it refuses with
//   kSharingViolation (32).
// - replaceFile renames over an existing file. On Windows the target must not be open or
//   mapped anywhere in the process: callers unmap and close first.
// - Where the system has no folder sync (Windows), renames are made durable by the rename
//   itself (write-through), and syncFolder succeeds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace xbase::os {

// A system file handle (a descriptor or a HANDLE); kNoHandle when none.
using Handle = std::intptr_t;
constexpr Handle kNoHandle = -1;

// The characters that end a folder's name in a path.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// Windows renames over no file that is open or mapped: a replace closes the target first.
#ifdef _WIN32
constexpr bool kReplaceNeedsClosedTarget = true;
#else
constexpr bool kReplaceNeedsClosedTarget = false;
#endif

enum class Open {
  ReadOnly,
  ReadWrite,
  Create,        // read and write; created, or emptied when it exists
  OpenOrCreate,  // read and write; created when missing, kept as it is otherwise
};

// Each returns kNoHandle (or false) with the OS code in osCode on failure.
Handle open(const std::string& path, Open how, int& osCode);
// A file for reading and writing in folder that no name leads to; it is gone when closed,
// whatever ends the process. kNoHandle with osCode 0 when the file system cannot make one.
Handle openScratch(const std::string& folder, int& osCode);
void close(Handle h);

// Reads up to n bytes at offset; the count read (0 at the end), or -1 with osCode.
long long readAt(Handle h, std::uint64_t offset, void* data, std::size_t n, int& osCode);
// Writes up to n bytes at offset; the count written, or -1 with osCode.
long long writeAt(Handle h, std::uint64_t offset, const void* data, std::size_t n, int& osCode);
// Writes all n bytes at the end of the file.
bool append(Handle h, const void* data, std::size_t n, int& osCode);
bool syncData(Handle h, int& osCode);
bool size(Handle h, std::uint64_t& bytes, int& osCode);
bool truncate(Handle h, std::uint64_t bytes, int& osCode);
// Makes room on the disk for the file to grow to end, its size unchanged. false (kDiskFull)
// only when the disk is full; where the file system cannot tell, true.
bool reserve(Handle h, std::uint64_t from, std::uint64_t end, int& osCode);
// Non-blocking locks held for the life of the handle; a lock taken by another handle of the
// same file, in this process or any other, refuses with kSharingViolation. Advisory: they stop
// other lockers, not readers.
bool lockExclusive(Handle h, int& osCode);
bool lockShared(Handle h, int& osCode);

// A read-only view of a file's first bytes. On POSIX it may reach past the end of the file
// (the bytes appended later appear in it); on Windows it ends at the file's end, and length()
// says how far it reaches.
class MappedView {
 public:
  MappedView() = default;
  ~MappedView() { reset(); }
  MappedView(MappedView&& other) noexcept;
  MappedView& operator=(MappedView&& other) noexcept;
  MappedView(const MappedView&) = delete;
  MappedView& operator=(const MappedView&) = delete;

  // Maps up to length bytes of h; false with osCode when the system refuses.
  bool map(Handle h, std::uint64_t length, int& osCode);
  void reset();
  const std::uint8_t* data() const { return data_; }
  std::uint64_t length() const { return length_; }

 private:
  const std::uint8_t* data_ = nullptr;
  std::uint64_t length_ = 0;
  [[maybe_unused]] std::intptr_t section_ = 0;  // Windows' mapping object
};

enum class Kind { None, File, Folder };
Kind kindOf(const std::string& path);
// The process may write the file at path (its permissions and attributes allow it).
bool writable(const std::string& path);
// The names in folder ("" is the current folder), without "." and "..". false when it cannot
// be read.
bool listFolder(const std::string& folder, std::vector<std::string>& names);
// Renames from to to, replacing to when it exists, durably (see above).
bool replaceFile(const std::string& from, const std::string& to, int& osCode);
bool removeFile(const std::string& path, int& osCode);
// Makes the entries of folder durable (a no-op where renames are already so).
bool syncFolder(const std::string& folder);

// The OS code of this system's own error number (errno, or GetLastError's value). When path is
// given, a missing file whose folder is missing too gives kPathNotFound.
int osCodeOf(int systemError, const std::string& path = {});

// std::fopen with a UTF-8 path.
std::FILE* openStream(const std::string& path, const char* mode);

// The OS code of an errno value of the C library (the same numbers on both systems' C
// libraries, as far as they have them).
int osCodeOfErrno(int err, const std::string& path = {});

// A UTF-8 path as std::filesystem wants it on this system, and back.
std::filesystem::path fsPath(const std::string& utf8);
std::string utf8Path(const std::filesystem::path& path);

// The program's arguments in UTF-8 (on Windows from the wide command line, whatever the
// console's code page).
std::vector<std::string> arguments(int argc, char** argv);

// Points main's argv at the arguments in UTF-8 for as long as it lives.
class Utf8Arguments {
 public:
  Utf8Arguments(int& argc, char**& argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};
// Standard output and error carry the program's bytes as they are: on Windows in binary mode
// (no carriage return added) and, on a console, shown as UTF-8.
void useRawStandardStreams();
// The folder of the running program; empty when the system does not tell.
std::string programFolder();
// The user's own folder for a program's local data (Windows' local application data, the XDG
// state home elsewhere); empty when the environment names none.
std::string localDataFolder();

// The frame the system draws around a top-level window's client area, in pixels, as its own
// window rectangle has it (Windows: the window rectangle around the client rectangle, resize
// borders included). False where the window manager, not the system, frames windows (X11):
// the toolkit learns that frame from the window manager.
struct WindowFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
};
bool windowFrame(std::uintptr_t nativeWindow, WindowFrame& frame);

// The calendar time of t in the local time zone.
std::tm localTime(std::time_t t);

// Ends the process at once, as kill -9 (or TerminateProcess) does.
[[noreturn]] void killSelf();

}  // namespace xbase::os
