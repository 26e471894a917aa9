#include "records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "base/failure.h"

namespace quorvel {
namespace {

void writeAll(int fd, const std::string& name, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failFileErrno(name, "cannot write");
    bytes.remove_prefix(static_cast<size_t>(n));
    at += n;
  }
}

}  // namespace

RecordFile::RecordFile(std::string name, size_t length) : name_(std::move(name)), length_(length) {
  fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) failFileErrno(name_, "cannot open");
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : name_(std::move(other.name_)), length_(other.length_), fd_(other.fd_) {
  other.fd_ = -1;
}

std::string RecordFile::read(int n) const {
  assert(n >= 1 && fd_ >= 0);
  std::string bytes(length_, '\0');
  size_t done = 0;
  off_t at = static_cast<off_t>(n - 1) * static_cast<off_t>(length_);
  while (done < length_) {
    ssize_t got = ::pread(fd_, bytes.data() + done, length_ - done, at + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failFileErrno(name_, "cannot read");
    if (got == 0) break;  // the end of the file: the rest stays zero bytes
    done += static_cast<size_t>(got);
  }
  return bytes;
}

void RecordFile::write(int n, std::string_view bytes) {
  assert(n >= 1 && fd_ >= 0 && bytes.size() == length_);
  writeAll(fd_, name_, bytes, static_cast<off_t>(n - 1) * static_cast<off_t>(length_));
}

int RecordFile::recordCount() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) failFileErrno(name_, "cannot read");
  return static_cast<int>((static_cast<size_t>(st.st_size) + length_ - 1) / length_);
}

void RecordFile::close() {
  if (fd_ >= 0 && ::close(fd_) != 0) {
    fd_ = -1;
    failFileErrno(name_, "cannot close");
  }
  fd_ = -1;
}

void replaceRecordFile(const std::string& name, size_t length,
                       const std::vector<std::string>& records) {
  const std::string temporary = name + ".new";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) failFileErrno(temporary, "cannot create");
  try {
    off_t at = 0;
    for (const std::string& record : records) {
      assert(record.size() == length);
      writeAll(fd, temporary, record, at);
      at += static_cast<off_t>(length);
    }
    if (::fsync(fd) != 0) failFileErrno(temporary, "cannot write");
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    failFileErrno(temporary, "cannot write");
  }
  if (::rename(temporary.c_str(), name.c_str()) != 0) {
    int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    failFileErrno(name, "cannot replace");
  }
}

}  // namespace quorvel
