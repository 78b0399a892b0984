// Journal: makes every change to a table and its memo and index files all-or-nothing, through a
// journal file beside the table (the table's file name with "-journal"). Format and recovery:
// doc/journal.md.
//
// A change runs from begin() to commit(). Meanwhile the writes of the files enlisted here
// (OsFile::enlist) are only kept in memory, and reads of those files see them. commit() appends
// them as one checksummed frame to the journal file and syncs it, which is the moment the change
// is durable; then it writes them into the files, without syncing those. Killed after that
// sync, the next recover() writes the frame again; killed before, the files were never touched.
// A checkpoint (every few megabytes of journal, before an index file is replaced, and at close)
// syncs the files and empties the journal. abandon() drops a change that has not committed.
//
// A journal belongs to its table: it names the table and its fields, names each file relative
// to the table, and holds checksums of what the files held before its changes. recover() plays
// it back only when the files hold nothing but those bytes or what its own changes wrote;
// otherwise it is set aside under a new name and the user is told (Notices.h).
//
// Owned by the table (DbfTable), one per open table, for as long as the table is open; enlisted
// files leave it when they close. Failures are raised (Failure.h) and thrown.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "xbase/base/Notices.h"
#include "xbase/base/OsFile.h"

namespace xbase {

class Journal {
 public:
  explicit Journal(const std::string& tablePath);
  ~Journal();  // close(), quietly
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  static std::string pathFor(const std::string& tablePath);
  const std::string& path() const { return path_; }

  // Writes again every whole frame of a journal left behind by a run that ended early, syncs
  // the files and removes the journal; a journal written for another table or for files that
  // have changed since is renamed instead (NAME-journal.stale-YYYYMMDD-HHMMSS) and notified.
  // identity: what identifies the table's structure, as setIdentity() is given it. Raises
  // "Error de escritura" naming a file it cannot write or rename. REQUIRES: the table is
  // locked and its files are not read yet.
  void recover(const std::string& identity);
  // What the journal records as the table's identity from now on.
  void setIdentity(std::string identity) { identity_ = std::move(identity); }

  void begin();  // changes nest; the outermost commit() ends them
  bool inChange() const { return depth_ > 0; }
  // Ends a change. Raises and throws "Error de escritura" (OS code 112 for a full disk) when
  // the change cannot be made durable (the change is then abandoned) or cannot be written into
  // the files after it was (the change then stays in the journal for the next open).
  void commit();
  void abandon();  // drops what the open change has written
  // Syncs the enlisted files and empties the journal. Raises and throws on failure.
  void checkpoint();
  // Checkpoints and removes the journal file; quiet. After a change that committed but could
  // not be written into the files, the journal stays for the next open.
  void close();

  // For OsFile.
  void enlist(OsFile& file);
  void forget(OsFile& file);
  void stage(OsFile& file, std::uint64_t offset, const void* data, std::size_t n);
  // Copies what the open change wrote over [offset, offset + n) of file into data.
  void overlay(const OsFile& file, std::uint64_t offset, void* data, std::size_t n) const;
  // The end of the furthest byte the open change wrote into file; 0 when none.
  std::uint64_t stagedEnd(const OsFile& file) const;

 private:
  struct Staged {
    OsFile* file;
    std::uint64_t offset;
    std::string bytes;
  };
  struct Member {
    OsFile* file;
    bool besideTable;  // named as the table's name with another extension
    std::string name;  // that extension, else the path relative to the table's folder
    bool unsynced = false;
    // Since the journal was last empty: the file's number in it (-1: not written yet), its
    // size before the first change, and the byte ranges changed (start -> end).
    int id = -1;
    std::uint64_t sizeBefore = 0;
    std::map<std::uint64_t, std::uint64_t> touched;
  };

  Member* member(const OsFile& file);
  std::string frameBody();
  void setAside(JournalMismatch why, const std::string& file);
  bool checkpointQuietly(std::string* failedFile = nullptr, int* osCode = nullptr);
  [[noreturn]] void fail(const std::string& fileName, int osCode);

  std::string path_;
  std::string tableFolder_;
  std::string tableName_;  // the table's file name
  std::string tableStem_;  // without its extension
  std::string identity_;
  OsFile log_;
  std::uint64_t logEnd_ = 0;  // bytes of whole frames (0: empty, no header yet)
  std::uint32_t salt_ = 0;
  bool logInFolder_ = false;  // the journal's folder entry has been synced
  int depth_ = 0;
  bool broken_ = false;
  int nextId_ = 0;
  // The ranges the frame being built changes first; merged into touched when it is durable.
  struct Added {
    Member* member;
    std::uint64_t from, to;
  };
  std::vector<Added> added_;
  std::vector<Member*> numbered_;  // members numbered by the frame being built
  std::vector<Member> members_;
  std::vector<Staged> staged_;
};

}  // namespace xbase
