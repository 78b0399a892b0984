// OsFile: the file operations the engine and the program need, on the operating-system layer
// (Os.h), with errors as the Windows-numbered OS codes the failure messages show.
//
// An OsFile owns one system file handle from open() until destruction. A file enlisted in a table's
// Journal hands its writes to the journal while a change is open there, and reads and sizes
// see what the change has written so far; outside a change every write to it is a change of
// its own. Every write and sync passes the fault-injection point (FileFaults.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/base/Os.h"

namespace xbase {

class Journal;

class OsFile {
 public:
  OsFile() = default;
  ~OsFile();
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  // Opens for reading and writing. false with osCode() set on failure.
  bool openReadWrite(const std::string& path);
  bool openReadOnly(const std::string& path);
  // Opens a file for reading; a folder in its place is refused with kAccessDenied on every
  // system, as Windows refuses it, so that it reads as a file that cannot be opened.
  bool openFileReadOnly(const std::string& path);
  // Creates (or truncates) for reading and writing.
  bool create(const std::string& path);
  // Opens for reading and writing, creating it when missing; its bytes stay as they are.
  bool openOrCreate(const std::string& path);
  // A file for reading and writing that no name leads to, in the folder path names (path
  // itself, when the file system cannot make such a file, named only for a moment): it is
  // gone with the descriptor, whatever ends the process.
  bool createScratch(const std::string& path);
  // Takes an exclusive non-blocking lock for the life of the descriptor; another descriptor
  // of the same file, in this process or any other, cannot take it meanwhile.
  bool lockExclusive();
  // A shared lock: others may share it, nobody may take it exclusively meanwhile.
  bool lockShared();
  void close();

  bool isOpen() const { return fd_ != os::kNoHandle; }
  os::Handle handle() const { return fd_; }
  const std::string& path() const { return path_; }
  int osCode() const { return osCode_; }  // of the last failed call
  // REQUIRES: isOpen(). Sizes and reads include what an open change has written.
  std::uint64_t size();
  bool readAt(std::uint64_t offset, void* data, std::size_t n);  // all n bytes or false
  bool writeAt(std::uint64_t offset, const void* data, std::size_t n);

  // Straight to the file, past any journal.
  std::uint64_t diskSize();
  bool readThrough(std::uint64_t offset, void* data, std::size_t n);  // all n bytes or false
  // The file's bytes from its start to its end, or its first limit bytes, into bytes (what it
  // held is replaced); false with osCode() set when a read fails.
  bool readUpTo(std::size_t limit, std::string& bytes);
  bool writeThrough(std::uint64_t offset, const void* data, std::size_t n);
  bool sync();  // the file's data on disk
  bool truncate(std::uint64_t size);
  // Makes room on the disk for the file to grow to end without changing its size; false
  // (OS code 112) when the disk is full. Where the file system cannot tell, true.
  bool reserve(std::uint64_t end);

  // From now on the file's writes go through journal. REQUIRES: the file stays where it is
  // (is not moved) while enlisted.
  void enlist(Journal& journal);
  Journal* journal() const { return journal_; }

 private:
  bool openWith(const std::string& path, os::Open how);

  os::Handle fd_ = os::kNoHandle;
  int osCode_ = 0;
  std::string path_;
  Journal* journal_ = nullptr;
};

// A file (not a folder) exists at path.
bool fileExists(const std::string& path);
// A folder exists at path.
bool folderExists(const std::string& path);
// The file at path may be written by this process.
bool isWritable(const std::string& path);
// Syncs the folder holding path, so that a file created, renamed or removed there stays so.
bool syncFolderOf(const std::string& path);
// Renames from to to, replacing to; false with osCode set.
bool renameFile(const std::string& from, const std::string& to, int& osCode);
bool removeFile(const std::string& path);
bool removeFile(const std::string& path, int& osCode);
// Copies the file from to a new file to (replacing one there); false with osCode set.
bool copyFile(const std::string& from, const std::string& to, int& osCode);

}  // namespace xbase
