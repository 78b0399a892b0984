// The operating-system layer on Windows: UTF-16 to the system, UTF-8 to the rest.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the headers below need its types.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <utility>

#include "xbase/base/FailureCodes.h"
#include "xbase/base/Os.h"

namespace xbase::os {

namespace {

// kNoHandle is -1, the same value as INVALID_HANDLE_VALUE, so a failed open means the same in both
// forms.
HANDLE win(Handle h) { return reinterpret_cast<HANDLE>(h); }

std::wstring wide(const std::string& utf8) {
  // The conversion call refuses a length of 0, so empty text is answered here.
  if (utf8.empty()) return {};
  // The first call only counts the UTF-16 units, the second fills them in. As the length is
  // passed, no terminator is counted. Malformed UTF-8 does not fail; it becomes replacement
  // characters, so such a path simply names another file.
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The way back from wide, with the same two calls: count, then fill. A surrogate pair, two units,
// becomes four bytes.
std::string narrow(const std::wstring& utf16) {
  if (utf16.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

bool folderOfExists(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  // A bare name lies in the current folder, which is taken to exist.
  if (slash == std::string::npos) return true;
  // For "\x" the separator itself is kept, as the root has no other name; "C:\data\x" gives
  // "C:\data".
  const std::string folder = path.substr(0, slash == 0 ? 1 : slash);
  // "C:\x" is cut to "C:", which to Windows means the current folder of that drive and not its
  // root, so the system is not asked about it.
  if (folder.size() == 2 && folder[1] == ':') return true;  // a drive's root
  return kindOf(folder) == Kind::Folder;
}

int lastCode(const std::string& path = {}) {
  // The error is read before osCodeOf runs, because the folder check in there makes system calls
  // that replace it.
  return osCodeOf(static_cast<int>(::GetLastError()), path);
}

OVERLAPPED at(std::uint64_t offset) {
  // Splits the offset into two halves: 0x123456789 gives Offset 0x23456789 and OffsetHigh 1. The
  // handles are not opened for overlapped work, so the structure only carries the position and the
  // calls finish before they return.
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

// Every handle is opened sharing everything, as POSIX files are; the locks below keep a second
// program away.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The locks lie on one byte far past any end a table, memo or index may reach: byte-range locks
// stop other readers of the bytes they cover, and these must stop only other lockers.
constexpr std::uint64_t kLockByte = 0x7FFFFFFF00000000ull;

bool lock(Handle h, DWORD flags, int& osCode) {
  // Windows lets a lock lie past the end of the file, and the file does not grow by it. All
  // lockers must use this same byte, or they would not meet.
  OVERLAPPED o = at(kLockByte);
  if (::LockFileEx(win(h), flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)) return true;
  osCode = lastCode();
  return false;
}

}  // namespace

int osCodeOf(int err, const std::string& path) {
  switch (static_cast<DWORD>(err)) {
    case ERROR_SUCCESS:
      return oscode::kNone;
    case ERROR_FILE_NOT_FOUND:
      // The folder is looked up only when a path was given: a missing file in a missing folder
      // becomes kPathNotFound.
      return path.empty() || folderOfExists(path) ? oscode::kFileNotFound : oscode::kPathNotFound;
    case ERROR_PATH_NOT_FOUND:
    // A name that the system cannot parse or finds too long is reported like a path that does not
    // exist.
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return oscode::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return oscode::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      return oscode::kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return oscode::kNotEnoughMemory;
    case ERROR_READ_FAULT:
    case ERROR_CRC:
      return oscode::kReadFault;
    case ERROR_SHARING_VIOLATION:
    // LockFileEx reports a lock held elsewhere with this code, so a refused lock looks the same as
    // a refused open.
    case ERROR_LOCK_VIOLATION:
      return oscode::kSharingViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return oscode::kDiskFull;
    default:
      // Every other system error ends here, so one that callers must tell apart needs a case of
      // its own.
      return oscode::kGenFailure;
  }
}

Handle open(const std::string& path, Open how, int& osCode) {
  // The starting values are those of ReadWrite; each other case changes the one that differs.
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (how) {
    case Open::ReadOnly:
      access = GENERIC_READ;
      break;
    case Open::ReadWrite:
      break;
    case Open::Create:
      // CREATE_ALWAYS empties an existing file, while OPEN_ALWAYS below keeps its bytes.
      disposition = CREATE_ALWAYS;
      break;
    case Open::OpenOrCreate:
      disposition = OPEN_ALWAYS;
      break;
  }
  // A read-only file is never opened for writing, whoever runs the program (Windows refuses it
  // itself; Wine, run by root, would not).
  if (how != Open::ReadOnly) {
    const DWORD a = ::GetFileAttributesW(wide(path).c_str());
    // A missing file must pass, since two of the modes create it. INVALID_FILE_ATTRIBUTES has all
    // bits set, so without the first test a missing file would look read-only.
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY)) {
      osCode = oscode::kAccessDenied;
      return kNoHandle;
    }
  }
  const HANDLE h = ::CreateFileW(wide(path).c_str(), access, kShareAll, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  // The last error counts only after a failure: OPEN_ALWAYS sets one even when it succeeds on an
  // existing file.
  if (h == INVALID_HANDLE_VALUE) {
    osCode = lastCode(path);
    return kNoHandle;
  }
  return reinterpret_cast<Handle>(h);
}

Handle openScratch(const std::string& folder, int& osCode) {
  // Windows has no file without a name: one that the system removes when its last handle
  // closes, which a crash closes too.
  static std::atomic<unsigned> serial{0};
  const std::string base = folder.empty() ? std::string(".") : folder;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The process id keeps programs apart and the atomic serial keeps threads apart. In process
    // 1234 the first file for an empty folder name is ".\~rd1234-1.tmp".
    const std::string name = base + "\\~rd" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(++serial) + ".tmp";
    // CREATE_NEW refuses a name that exists, so a file left by someone else is never taken over
    // and then deleted.
    const HANDLE h =
        ::CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<Handle>(h);
    // Only a name already in use is worth another try; a missing folder or a full disk would fail
    // the same way each time.
    if (::GetLastError() != ERROR_FILE_EXISTS) {
      osCode = lastCode(name);
      return kNoHandle;
    }
  }
  osCode = oscode::kAccessDenied;
  return kNoHandle;
}

void close(Handle h) {
  if (h != kNoHandle) ::CloseHandle(win(h));
}

long long readAt(Handle h, std::uint64_t offset, void* data, std::size_t n, int& osCode) {
  OVERLAPPED o = at(offset);
  DWORD got = 0;
  // ReadFile counts in 32 bits. A plain cast would turn a request for 4 GiB into 0 bytes, which
  // callers take for the end of the file; so one call reads at most 1 GiB and the caller loops.
  const DWORD want = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
  if (::ReadFile(win(h), data, want, &got, &o)) return got;
  // With a position given, a read at the end fails with this error; it becomes the 0 that POSIX
  // returns.
  if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
  osCode = lastCode();
  return -1;
}

long long writeAt(Handle h, std::uint64_t offset, const void* data, std::size_t n, int& osCode) {
  OVERLAPPED o = at(offset);
  DWORD put = 0;
  // The same limit as for reads: a write of 3 GiB takes three calls from the caller's loop.
  const DWORD want = n > 0x40000000u ? 0x40000000u : static_cast<DWORD>(n);
  if (!::WriteFile(win(h), data, want, &put, &o)) {
    osCode = lastCode();
    return -1;
  }
  // A write without progress must be an error, or the loops that wait for n to reach 0 would not
  // end.
  if (put == 0 && n > 0) {
    osCode = oscode::kDiskFull;
    return -1;
  }
  return put;
}

bool append(Handle h, const void* data, std::size_t n, int& osCode) {
  std::uint64_t end = 0;
  // The end is read once and each write names its offset, so the handle's own position plays no
  // part. Another writer must not extend the file meanwhile.
  if (!size(h, end, osCode)) return false;
  const auto* p = static_cast<const char*>(data);
  while (n > 0) {
    const long long put = writeAt(h, end, p, n, osCode);
    if (put < 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
    end += static_cast<std::uint64_t>(put);
  }
  return true;
}

bool syncData(Handle h, int& osCode) {
  // FlushFileBuffers wants a handle opened for writing; on a read-only one it is refused with
  // access denied.
  if (::FlushFileBuffers(win(h))) return true;
  osCode = lastCode();
  return false;
}

bool size(Handle h, std::uint64_t& bytes, int& osCode) {
  LARGE_INTEGER s{};
  if (!::GetFileSizeEx(win(h), &s)) {
    osCode = lastCode();
    return false;
  }
  bytes = static_cast<std::uint64_t>(s.QuadPart);
  return true;
}

bool truncate(Handle h, std::uint64_t bytes, int& osCode) {
  FILE_END_OF_FILE_INFO info{};
  // Sets the end directly, without moving the file position. Windows refuses to shorten a file
  // below a part that is still mapped, so views are reset first.
  info.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
  if (::SetFileInformationByHandle(win(h), FileEndOfFileInfo, &info, sizeof info)) return true;
  osCode = lastCode();
  return false;
}

bool reserve(Handle h, std::uint64_t from, std::uint64_t end, int& osCode) {
  // from must be the file's current size: an allocation below the end would cut the file, and this
  // test keeps end above it.
  if (end <= from) return true;
  FILE_ALLOCATION_INFO info{};
  // Windows takes the whole allocation from the file's start, not the growth: from 4096 to 10000
  // asks for 10000, where the POSIX side asks for 5904.
  info.AllocationSize.QuadPart = static_cast<LONGLONG>(end);
  if (::SetFileInformationByHandle(win(h), FileAllocationInfo, &info, sizeof info)) return true;
  const DWORD err = ::GetLastError();
  // Any other refusal means that the file system cannot tell, and the write itself will find out.
  if (err != ERROR_DISK_FULL && err != ERROR_HANDLE_DISK_FULL) return true;
  osCode = oscode::kDiskFull;
  return false;
}

// LockFileEx is content with read access, so a file opened read-only can be locked exclusively
// too.
bool lockExclusive(Handle h, int& osCode) { return lock(h, LOCKFILE_EXCLUSIVE_LOCK, osCode); }

bool lockShared(Handle h, int& osCode) { return lock(h, 0, osCode); }

MappedView::MappedView(MappedView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      length_(std::exchange(other.length_, 0)),
      section_(std::exchange(other.section_, 0)) {}

MappedView& MappedView::operator=(MappedView&& other) noexcept {
  if (this != &other) {
    // The old view and its section go first, or they would stay mapped with nothing left to
    // release them.
    reset();
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
    section_ = std::exchange(other.section_, 0);
  }
  return *this;
}

bool MappedView::map(Handle h, std::uint64_t length, int& osCode) {
  // A read-only section cannot reach past the file's end: the view ends there.
  std::uint64_t fileSize = 0;
  if (!size(h, fileSize, osCode)) return false;
  // A file of 1000 bytes asked for 4096 gives a view of 1000. To see bytes appended later, the
  // caller maps again.
  if (length > fileSize) length = fileSize;
  // Windows makes no section over an empty file, so this is refused here with a definite code.
  if (length == 0) {
    osCode = oscode::kAccessDenied;
    return false;
  }
  // The two zeros make the section as large as the file is now.
  const HANDLE section = ::CreateFileMappingW(win(h), nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (section == nullptr) {
    osCode = lastCode();
    return false;
  }
  void* p = ::MapViewOfFile(section, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(length));
  if (p == nullptr) {
    // The code is taken before CloseHandle, which may change the last error.
    osCode = lastCode();
    ::CloseHandle(section);
    return false;
  }
  // Only now is the old view dropped; a failure above leaves it in place.
  reset();
  data_ = static_cast<const std::uint8_t*>(p);
  length_ = length;
  section_ = reinterpret_cast<std::intptr_t>(section);
  return true;
}

void MappedView::reset() {
  if (data_ != nullptr) ::UnmapViewOfFile(data_);
  // View and section each keep the file mapped for the system, so both must go before the file can
  // be replaced.
  if (section_ != 0) ::CloseHandle(reinterpret_cast<HANDLE>(section_));
  data_ = nullptr;
  length_ = 0;
  section_ = 0;
}

Kind kindOf(const std::string& path) {
  if (path.empty()) return Kind::None;
  const DWORD a = ::GetFileAttributesW(wide(path).c_str());
  // Any failure counts as None, a refused look-up as well as a missing file.
  if (a == INVALID_FILE_ATTRIBUTES) return Kind::None;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? Kind::Folder : Kind::File;
}

bool writable(const std::string& path) {
  const DWORD a = ::GetFileAttributesW(wide(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_READONLY)) return false;
  // CreateFileW opens no folder without a special flag, so the trial below would fail for every
  // folder.
  if (a & FILE_ATTRIBUTE_DIRECTORY) return true;
  // The attributes say nothing about access rights, so a real open for writing tries them.
  // OPEN_EXISTING leaves the content untouched.
  const HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only a denial counts as not writable. Another failure, such as a program that shares the file
  // with nobody, says nothing about permissions.
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError() != ERROR_ACCESS_DENIED;
  ::CloseHandle(h);
  return true;
}

bool listFolder(const std::string& folder, std::vector<std::string>& names) {
  const std::string pattern = (folder.empty() ? std::string(".") : folder) + "\\*";
  WIN32_FIND_DATAW found;
  const HANDLE find = ::FindFirstFileW(wide(pattern).c_str(), &found);
  // No match still means that the folder could be read: the root of an empty drive has not even a
  // "." entry.
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string entry = narrow(found.cFileName);
    if (entry != "." && entry != "..") names.push_back(entry);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  return true;
}

bool replaceFile(const std::string& from, const std::string& to, int& osCode) {
  // Write-through: the rename is on disk when the call returns, as a folder sync makes it on
  // POSIX.
  if (::MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // Judged by the target's path, so a missing target folder gives kPathNotFound. A move to another
  // volume fails too, since copying is not allowed for.
  osCode = lastCode(to);
  return false;
}

bool removeFile(const std::string& path, int& osCode) {
  // Handles opened here share deletion, so this succeeds while the file is open, and its bytes
  // stay reachable through the handle.
  if (::DeleteFileW(wide(path).c_str())) return true;
  osCode = lastCode(path);
  return false;
}

bool syncFolder(const std::string&) { return true; }

std::FILE* openStream(const std::string& path, const char* mode) {
  // The mode has to be wide as well, since _wfopen takes both that way.
  return ::_wfopen(wide(path).c_str(), wide(mode).c_str());
}

std::filesystem::path fsPath(const std::string& utf8) { return std::filesystem::path(wide(utf8)); }

std::string utf8Path(const std::filesystem::path& path) { return narrow(path.wstring()); }

std::vector<std::string> arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wideArgs = ::CommandLineToArgvW(::GetCommandLineW(), &n);
  // When the counts differ, argv is not the plain command line split up, and the caller's own argv
  // is kept as it is.
  if (wideArgs == nullptr || n != argc) {
    if (wideArgs != nullptr) ::LocalFree(wideArgs);
    return {argv, argv + argc};
  }
  std::vector<std::string> args;
  // Copied out one by one, as the list and its texts are one block that LocalFree releases.
  for (int i = 0; i < n; ++i) args.push_back(narrow(wideArgs[i]));
  ::LocalFree(wideArgs);
  return args;
}

void useRawStandardStreams() {
  // A window program started from a console has no standard handles of its own: it writes to
  // that console.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // Output redirected to a file or pipe has a handle and is left alone. Without a console in the
  // parent the attach fails and the streams stay as they were.
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    (void)!std::freopen("CONOUT$", "w", stdout);
    (void)!std::freopen("CONOUT$", "w", stderr);
  }
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

std::string programFolder() {
  // 32768 units hold the longest path that Windows allows.
  std::wstring buffer(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  // A result as long as the buffer means that the path was cut off, and a cut path would name a
  // wrong folder.
  if (n == 0 || n >= buffer.size()) return {};
  buffer.resize(n);
  return utf8Path(std::filesystem::path(buffer).parent_path());
}

bool windowFrame(std::uintptr_t nativeWindow, WindowFrame& frame) {
  const HWND window = reinterpret_cast<HWND>(nativeWindow);
  RECT outer{}, client{};
  POINT origin{0, 0};
  // The client rectangle starts at 0,0 in its own coordinates, so its corner is moved to the
  // screen to be compared with the window's. On failure frame keeps its values.
  if (!::GetWindowRect(window, &outer) || !::GetClientRect(window, &client) ||
      !::ClientToScreen(window, &origin)) {
    return false;
  }
  // Example: window 100,100 to 920,740, client corner at 110,140, client 800 by 590. Left is 10,
  // top 40, right 920 - 910 = 10, bottom 740 - 730 = 10.
  frame.left = origin.x - outer.left;
  frame.top = origin.y - outer.top;
  frame.right = outer.right - (origin.x + client.right);
  frame.bottom = outer.bottom - (origin.y + client.bottom);
  return true;
}

std::string localDataFolder() {
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  // An unset and an empty variable both give the empty string.
  return local != nullptr && *local ? narrow(local) : std::string();
}

std::tm localTime(std::time_t t) {
  // Zeroed, so a time that cannot be converted still gives defined fields.
  std::tm local{};
  ::localtime_s(&local, &t);
  return local;
}

void killSelf() {
  ::TerminateProcess(::GetCurrentProcess(), 137);
  // TerminateProcess is not declared as never returning, so this keeps the promise of
  // [[noreturn]]. 137 is what a POSIX shell shows after kill -9: 128 + 9.
  std::_Exit(137);  // not reached
}

}  // namespace xbase::os
