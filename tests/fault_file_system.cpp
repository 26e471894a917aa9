/*
 * Puts simulated errors in front of the calls of a wrapped file system. An override first asks
 * intercept, which numbers the call, and then, where it checks for the failing prefix, failsPath
 * or failsDescriptor; a call that none of them claims goes on to the wrapper. open fills the
 * descriptor sets that the later calls consult, and close empties them again.
 */
#include "tests/fault_file_system.h"

#include <cerrno>
#include <string_view>

namespace quorvel {

// The count goes up before the comparisons, so the default 0 of crashAt_ and failAt_ matches no
// call. With crashAt(3), calls 1 and 2 pass, call 3 sets crashed_, and later ones return early
// with calls_ still 3.
bool FaultFileSystem::intercept(const char* call) {
  if (crashed_) {
    errno = EIO;
    return true;
  }
  ++calls_;
  if (calls_ == crashAt_) {
    crashed_ = true;
    faultedCall_ = call;
    errno = EIO;
    return true;
  }
  if (calls_ == failAt_) {
    failed_ = true;
    faultedCall_ = call;
    errno = error_;
    return true;
  }
  return false;
}

// An empty prefix would match every path, hence the first test. In first-read mode the path calls
// must pass, so that open can hand out a descriptor whose read then fails.
bool FaultFileSystem::failsPath(const char* path) {
  if (failPath_.empty() || failFirstReadOnly_ || !std::string_view(path).starts_with(failPath_)) {
    return false;
  }
  errno = pathError_;
  return true;
}

bool FaultFileSystem::failsDescriptor(int fd, bool read) {
  if (failingDescriptors_.count(fd) == 0) return false;
  if (failFirstReadOnly_) {
    // A call other than a read leaves the entry in place for the read to come.
    if (!read) return false;
    // Dropping the entry lets the second read through.
    failingDescriptors_.erase(fd);
  }
  errno = pathError_;
  return true;
}

FaultFileSystem::~FaultFileSystem() {
  // The qualified call bypasses the override, which would fail after a stop and would erase from
  // open_ during this loop.
  for (int fd : open_) FileSystemWrapper::close(fd);
}

int FaultFileSystem::open(const char* path, int flags, mode_t mode) {
  // intercept runs first, so an open refused for its path still takes a number.
  if (intercept("open") || failsPath(path)) return -1;
  const int fd = FileSystemWrapper::open(path, flags, mode);
  if (fd >= 0) {
    open_.insert(fd);
    if (!failPath_.empty() && std::string_view(path).starts_with(failPath_)) {
      failingDescriptors_.insert(fd);
    }
  }
  return fd;
}
ssize_t FaultFileSystem::read(int fd, void* buffer, size_t count) {
  if (intercept("read") || failsDescriptor(fd, true)) return -1;
  return FileSystemWrapper::read(fd, buffer, count);
}
ssize_t FaultFileSystem::write(int fd, const void* buffer, size_t count) {
  if (intercept("write") || failsDescriptor(fd)) return -1;
  return FileSystemWrapper::write(fd, buffer, count);
}
ssize_t FaultFileSystem::pread(int fd, void* buffer, size_t count, off_t at) {
  if (intercept("pread") || failsDescriptor(fd, true)) return -1;
  return FileSystemWrapper::pread(fd, buffer, count, at);
}
ssize_t FaultFileSystem::pwrite(int fd, const void* buffer, size_t count, off_t at) {
  if (intercept("pwrite") || failsDescriptor(fd)) return -1;
  return FileSystemWrapper::pwrite(fd, buffer, count, at);
}
int FaultFileSystem::fsync(int fd) {
  return intercept("fsync") || failsDescriptor(fd) ? -1 : FileSystemWrapper::fsync(fd);
}
int FaultFileSystem::fstat(int fd, struct stat* status) {
  return intercept("fstat") || failsDescriptor(fd) ? -1 : FileSystemWrapper::fstat(fd, status);
}
int FaultFileSystem::stat(const char* path, struct stat* status) {
  return intercept("stat") || failsPath(path) ? -1 : FileSystemWrapper::stat(path, status);
}
int FaultFileSystem::lstat(const char* path, struct stat* status) {
  return intercept("lstat") || failsPath(path) ? -1 : FileSystemWrapper::lstat(path, status);
}
int FaultFileSystem::fchmod(int fd, mode_t mode) {
  return intercept("fchmod") || failsDescriptor(fd) ? -1 : FileSystemWrapper::fchmod(fd, mode);
}
int FaultFileSystem::fchown(int fd, uid_t owner, gid_t group) {
  if (intercept("fchown") || failsDescriptor(fd)) return -1;
  return FileSystemWrapper::fchown(fd, owner, group);
}
int FaultFileSystem::rename(const char* from, const char* to) {
  if (intercept("rename") || failsPath(from) || failsPath(to)) return -1;
  return FileSystemWrapper::rename(from, to);
}
int FaultFileSystem::unlink(const char* path) {
  return intercept("unlink") || failsPath(path) ? -1 : FileSystemWrapper::unlink(path);
}
int FaultFileSystem::mkdir(const char* path, mode_t mode) {
  return intercept("mkdir") ? -1 : FileSystemWrapper::mkdir(path, mode);
}
int FaultFileSystem::setBlocking(int fd) {
  return intercept("setBlocking") ? -1 : FileSystemWrapper::setBlocking(fd);
}
int FaultFileSystem::flock(int fd, int operation) {
  return intercept("flock") ? -1 : FileSystemWrapper::flock(fd, operation);
}
int FaultFileSystem::listFolder(const char* path, std::vector<std::string>& names) {
  return intercept("listFolder") ? -1 : FileSystemWrapper::listFolder(path, names);
}
int FaultFileSystem::close(int fd) {
  // A close frees the descriptor whatever happens; only its result is faked.
  open_.erase(fd);
  // Forgotten at once, since the system may give the same number to the next file opened.
  failingDescriptors_.erase(fd);
  const bool fault = intercept("close");
  const int result = FileSystemWrapper::close(fd);
  if (fault) {
    // Set after the real close, which may have changed errno.
    errno = crashed_ ? EIO : error_;
    return -1;
  }
  return result;
}

}  // namespace quorvel
