// One writer per record book: a lock on a file of the data directory, taken
// by every operation that reads or writes the class files. The program takes
// it exclusively for each operation of its main menu (and lets it go at the
// menu); --import-roster and --repair take it exclusively for their run,
// --export and --check shared. A second program on the same folder is
// refused at its start by a lock of its own, held for its life.
#pragma once

#include <string>

#include "base/file_system.h"

namespace quorvel {

// The lock file of operations, and the one a running program holds.
inline constexpr const char* kOperationLockFile = "quorvel.lock";
inline constexpr const char* kProgramLockFile = "quorvel.open";

class RecordBookLock {
 public:
  enum Kind { kShared, kExclusive };
  enum Wait { kDoNotWait, kWait };

  // Locks `file` of the data directory (created, for its owner only, when
  // missing). With kDoNotWait, held() says whether the lock was had. A lock
  // file that cannot be opened throws Failure naming it, except for a shared
  // lock, which a reader who may not write the folder goes without.
  RecordBookLock(FileSystem& fs, const char* file, Kind kind, Wait wait);
  ~RecordBookLock();
  RecordBookLock(const RecordBookLock&) = delete;
  RecordBookLock& operator=(const RecordBookLock&) = delete;

  bool held() const { return held_; }

 private:
  FileSystem& fs_;
  int fd_ = -1;
  bool held_ = false;
};

// What a command-line operation says when the record book of `where` is in
// use in another window.
std::string recordBookInUse(const std::string& where);

}  // namespace quorvel
