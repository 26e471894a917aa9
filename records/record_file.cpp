#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cassert>
#include <cerrno>

#include "base/failure.h"
#include "records/whole_file.h"

namespace quorvel {

RecordFile::RecordFile(FileSystem& fs, std::string name, size_t length)
    : fs_(&fs), name_(std::move(name)), length_(length) {
  open();
}

void RecordFile::open() {
  // Not blocking and not following a link: a FIFO or a link in place of a
  // data file is refused at once.
  fd_ = fs_->open(name_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    if (errno == ELOOP) failFile(name_, "not a regular file (a symbolic link)");
    failFileErrno(name_, "cannot open");
  }
  struct stat st;
  const bool known = fs_->fstat(fd_, &st) == 0;
  if (!known || !S_ISREG(st.st_mode)) {
    const int saved = errno;
    fs_->close(fd_);
    fd_ = -1;
    errno = saved;
    if (!known) failFileErrno(name_, "cannot open");
    failFile(name_, "not a regular file (" + fileKindText(st.st_mode) + ")");
  }
}

RecordFile::~RecordFile() {
  if (fd_ < 0) return;
  // Every write went to the file at once: a failing sync or close here has
  // no one to tell (an operation closes its files itself).
  if (unsynced_) fs_->fsync(fd_);
  fs_->close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fs_(other.fs_),
      name_(std::move(other.name_)),
      length_(other.length_),
      fd_(other.fd_),
      unsynced_(other.unsynced_) {
  other.fd_ = -1;
  other.unsynced_ = false;
}

std::string RecordFile::read(int n) const {
  assert(n >= 1 && fd_ >= 0);
  std::string bytes(length_, '\0');
  size_t done = 0;
  off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(length_);
  while (done < length_) {
    ssize_t got =
        fs_->pread(fd_, bytes.data() + done, length_ - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failFileErrno(name_, "cannot read");
    if (got == 0) break;  // the end of the file: the rest stays zero bytes
    done += static_cast<size_t>(got);
  }
  return bytes;
}

void RecordFile::write(int n, std::string_view bytes) {
  assert(n >= 1 && fd_ >= 0 && bytes.size() == length_);
  unsynced_ = true;
  writeAll(*fs_, fd_, name_, bytes, static_cast<off_t>(n - 1) * static_cast<off_t>(length_));
}

void RecordFile::sync() {
  if (!unsynced_ || fd_ < 0) return;
  if (fs_->fsync(fd_) != 0) failFileErrno(name_, "cannot write");
  unsynced_ = false;
}

size_t RecordFile::byteCount() const {
  struct stat st;
  if (fs_->fstat(fd_, &st) != 0) failFileErrno(name_, "cannot read");
  return static_cast<size_t>(st.st_size);
}

int RecordFile::recordCount() const {
  return static_cast<int>((byteCount() + length_ - 1) / length_);
}

void RecordFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  if (unsynced_ && fs_->fsync(fd) != 0) {
    const int saved = errno;
    fd_ = -1;
    fs_->close(fd);
    errno = saved;
    failFileErrno(name_, "cannot write");
  }
  unsynced_ = false;
  fd_ = -1;
  if (fs_->close(fd) != 0) failFileErrno(name_, "cannot write");
}

void RecordFile::reopen() {
  close();
  open();
}

std::string joinedRecords(const std::vector<std::string>& records, size_t length) {
  std::string bytes;
  bytes.reserve(records.size() * length);
  for (const std::string& record : records) {
    assert(record.size() == length);
    bytes += record;
  }
  return bytes;
}

void replaceRecordFile(FileSystem& fs, const std::string& name, size_t length,
                       const std::vector<std::string>& records) {
  replaceFilesInOrder(fs, {{name, joinedRecords(records, length)}});
}

namespace {

std::string replacementName(const std::string& name) { return name + ".new"; }

}  // namespace

void writeReplacement(FileSystem& fs, const std::string& name, size_t length,
                      const std::vector<std::string>& records) {
  // The new file takes the mode, owner and group of the one it replaces.
  struct stat old;
  const bool hadOld = fs.stat(name.c_str(), &old) == 0;
  if (!hadOld && errno != ENOENT) failFileErrno(name, "cannot read");
  discardReplacement(fs, name);
  writeNewFile(fs, replacementName(name), joinedRecords(records, length), hadOld ? &old : nullptr);
}

void commitReplacement(FileSystem& fs, const std::string& name) {
  if (fs.rename(replacementName(name).c_str(), name.c_str()) != 0) {
    failFileErrno(name, "cannot replace");
  }
  syncFolderOf(fs, name);
}

long pendingReplacementSize(FileSystem& fs, const std::string& name) {
  struct stat st;
  const std::string temporary = replacementName(name);
  if (fs.lstat(temporary.c_str(), &st) != 0) {
    if (errno == ENOENT) return -1;
    failFileErrno(temporary, "cannot read");
  }
  if (!S_ISREG(st.st_mode)) {
    discardReplacement(fs, name);
    return -1;
  }
  return static_cast<long>(st.st_size);
}

void discardReplacement(FileSystem& fs, const std::string& name) {
  const std::string temporary = replacementName(name);
  if (fs.unlink(temporary.c_str()) != 0 && errno != ENOENT) {
    failFileErrno(temporary, "cannot delete");
  }
}

}  // namespace quorvel
