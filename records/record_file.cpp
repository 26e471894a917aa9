/*
 * Stores fixed-length records by position in one file and can swap the whole file for a new one.
 * Reads and writes turn a record number into a byte offset, and a flag remembers whether written
 * bytes still await an fsync, which sync, close and the destructor then make. A replacement is
 * first written and synced under a second name, then renamed over the old file, and last the
 * folder is synced; that order keeps a half-written file from standing under the real name. System
 * calls go through fileSystem(), and their failures are mostly thrown with the text for errno, so
 * errno is saved around cleanup calls.
 */
#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "base/failure.h"
#include "records/file_system.h"

namespace quorvel {
namespace {

// pwrite may store only part of the bytes, so the loop goes on with the rest: if 384 of 640 bytes
// are stored, the next call writes 256 bytes at `at` + 384.
void writeAll(int fd, const std::string& name, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t n = fileSystem().pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // a write that stores nothing: the disk is full
    if (n <= 0) failFileErrno(name, "cannot write");
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
}

// The folder that holds `name`: what precedes its last slash, or ".".
std::string folderOf(const std::string& name) {
  size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Makes a rename in the folder of `name` survive a power cut.
void syncFolder(const std::string& name) {
  const std::string folder = folderOf(name);
  int fd = fileSystem().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) failFileErrno(name, "cannot write");
  // EINVAL is let pass because some file systems cannot sync a folder at all.
  if (fileSystem().fsync(fd) != 0 && errno != EINVAL) {
    int saved = errno;
    fileSystem().close(fd);
    errno = saved;
    failFileErrno(name, "cannot write");
  }
  fileSystem().close(fd);  // a folder opened for reading has nothing to lose
}

}  // namespace

RecordFile::RecordFile(std::string name, size_t length) : name_(std::move(name)), length_(length) {
  open();
}

void RecordFile::open() {
  // Without O_TRUNC an existing file keeps its records.
  fd_ = fileSystem().open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) failFileErrno(name_, "cannot open");
}

RecordFile::~RecordFile() {
  if (fd_ < 0) return;
  // A test's simulated stop at either call has nothing to undo.
  if (unsynced_) {
    // An exception leaving a destructor would end the program. Each call has its own try, so the
    // descriptor is closed even when the sync throws.
    try {
      fileSystem().fsync(fd_);
    } catch (...) {
    }
  }
  try {
    fileSystem().close(fd_);
  } catch (...) {
  }
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : name_(std::move(other.name_)),
      length_(other.length_),
      fd_(other.fd_),
      unsynced_(other.unsynced_) {
  // Two objects must not own one descriptor: with -1 here, the destructor of `other` returns at
  // once.
  other.fd_ = -1;
  other.unsynced_ = false;
}

std::string RecordFile::read(int n) const {
  assert(n >= 1 && fd_ >= 0);
  std::string bytes(length_, '\0');
  size_t done = 0;
  // Records count from 1 and offsets from 0: record 3 of a file with 50-byte records starts at
  // 100.
  off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(length_);
  while (done < length_) {
    ssize_t got =
        fileSystem().pread(fd_, bytes.data() + done, length_ - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failFileErrno(name_, "cannot read");
    if (got == 0) break;  // the end of the file: the rest stays zero bytes
    done += static_cast<size_t>(got);
  }
  return bytes;
}

void RecordFile::write(int n, std::string_view bytes) {
  assert(n >= 1 && fd_ >= 0 && bytes.size() == length_);
  // Set before the write, so that a write failing halfway still leaves its stored part to be
  // synced.
  unsynced_ = true;
  writeAll(fd_, name_, bytes, static_cast<off_t>(n - 1) * static_cast<off_t>(length_));
}

void RecordFile::sync() {
  if (!unsynced_ || fd_ < 0) return;
  if (fileSystem().fsync(fd_) != 0) failFileErrno(name_, "cannot write");
  // Reached only after a good fsync; after a failed one the flag stays set and a later sync or
  // close tries again.
  unsynced_ = false;
}

int RecordFile::recordCount() const {
  struct stat st;
  if (fileSystem().fstat(fd_, &st) != 0) failFileErrno(name_, "cannot read");
  // Rounds up: 120 bytes of 50-byte records give (120 + 49) / 50 = 3, the third being partial.
  return static_cast<int>((static_cast<size_t>(st.st_size) + length_ - 1) / length_);
}

void RecordFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  if (unsynced_ && fileSystem().fsync(fd) != 0) {
    const int saved = errno;
    fd_ = -1;
    fileSystem().close(fd);
    errno = saved;
    failFileErrno(name_, "cannot write");
  }
  unsynced_ = false;
  // Given up before the close, since a descriptor must not be closed twice even if close reports
  // an error: its number may already belong to another file.
  fd_ = -1;
  if (fileSystem().close(fd) != 0) failFileErrno(name_, "cannot write");
}

// If close throws, open is not reached and the object stays closed.
void RecordFile::reopen() {
  close();
  open();
}

std::string replacementName(const std::string& name) { return name + ".new"; }

void writeReplacement(const std::string& name, size_t length,
                      const std::vector<std::string>& records) {
  FileSystem& fs = fileSystem();
  // The new file takes the mode, owner and group of the one it replaces.
  struct stat old;
  bool hadOld = fs.stat(name.c_str(), &old) == 0;
  if (!hadOld && errno != ENOENT) failFileErrno(name, "cannot read");
  const std::string temporary = replacementName(name);
  int fd = fs.open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) failFileErrno(temporary, "cannot create");
  try {
    if (hadOld) {
      // Another owner cannot be given away; the group can where we belong to it.
      if (fs.fchown(fd, old.st_uid, old.st_gid) != 0) {
        fs.fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      }
      // The mode is set after the owner, because a change of owner can clear the set-user-ID and
      // set-group-ID bits.
      if (fs.fchmod(fd, old.st_mode & 07777) != 0) failFileErrno(temporary, "cannot write");
    }
    off_t at = 0;
    for (const std::string& record : records) {
      assert(record.size() == length);
      writeAll(fd, temporary, record, at);
      at += static_cast<off_t>(length);
    }
    if (fs.fsync(fd) != 0) failFileErrno(temporary, "cannot write");
  } catch (const Failure&) {
    int saved = errno;
    fs.close(fd);
    fs.unlink(temporary.c_str());
    errno = saved;
    throw;
  }
  if (fs.close(fd) != 0) {
    int saved = errno;
    fs.unlink(temporary.c_str());
    errno = saved;
    failFileErrno(temporary, "cannot write");
  }
}

namespace {

// `dropOnFailure` decides whether a failed rename deletes the temporary. A failure of the folder
// sync comes after the rename, when `name` is already the new file.
void renameReplacement(const std::string& name, bool dropOnFailure) {
  FileSystem& fs = fileSystem();
  const std::string temporary = replacementName(name);
  if (fs.rename(temporary.c_str(), name.c_str()) != 0) {
    int saved = errno;
    if (dropOnFailure) fs.unlink(temporary.c_str());
    errno = saved;
    failFileErrno(name, "cannot replace");
  }
  syncFolder(name);
}

}  // namespace

void commitReplacement(const std::string& name) { renameReplacement(name, false); }

void replaceRecordFile(const std::string& name, size_t length,
                       const std::vector<std::string>& records) {
  writeReplacement(name, length, records);
  renameReplacement(name, true);
}

// A result of 0 means an empty replacement exists, which differs from -1 for none.
long pendingReplacementSize(const std::string& name) {
  struct stat st;
  const std::string temporary = replacementName(name);
  if (fileSystem().stat(temporary.c_str(), &st) != 0) {
    if (errno == ENOENT) return -1;
    failFileErrno(temporary, "cannot read");
  }
  return static_cast<long>(st.st_size);
}

void discardReplacement(const std::string& name) {
  const std::string temporary = replacementName(name);
  if (fileSystem().unlink(temporary.c_str()) != 0 && errno != ENOENT) {
    failFileErrno(temporary, "cannot delete");
  }
}

}  // namespace quorvel
