/*
 * Opens the lock file and takes a flock on it that lasts until the object is destroyed. A caller
 * that does not wait must check held(), since a busy lock is not reported by an exception.
 */
#include "records/record_book_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/failure.h"

namespace quorvel {

RecordBookLock::RecordBookLock(FileSystem& fs, const char* file, Kind kind, Wait wait) : fs_(fs) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  fd_ = fs_.open(file, kFlags, 0);
  if (fd_ < 0 && errno == ENOENT) fd_ = fs_.open(file, kFlags | O_CREAT, 0600);  // the first time
  if (fd_ < 0 && kind == kShared) fd_ = fs_.open(file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd_ < 0) {
    // In a folder closed to writing, a missing lock file ends as ENOENT, because the last attempt
    // does not create it.
    if (kind == kShared && (errno == EACCES || errno == EROFS || errno == ENOENT)) {
      held_ = true;  // only reads follow, by one who cannot write the folder
      return;
    }
    failFileErrno(file, "cannot open");
  }
  const int operation = (kind == kShared ? LOCK_SH : LOCK_EX) | (wait == kWait ? 0 : LOCK_NB);
  while (fs_.flock(fd_, operation) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return;
    // The close may change errno, which must still describe the lock failure when it is reported.
    const int saved = errno;
    fs_.close(fd_);
    fd_ = -1;
    errno = saved;
    failFileErrno(file, "cannot lock");
  }
  held_ = true;
}

RecordBookLock::~RecordBookLock() {
  if (fd_ >= 0) fs_.close(fd_);  // the close lets the lock go
}

std::string recordBookInUse(const std::string& where) {
  return "the record book in " + where +
         " is in use in another window; try again when that window shows the main menu";
}

}  // namespace quorvel
