/*
 * Passes calls on to the wrapped file system, counting them, and makes the chosen one fail or
 * crash. Except in close, an override asks intercept first and goes on only when it returns false,
 * so a faulted call has no effect. open_ tracks the descriptors still to be freed by the
 * destructor.
 */
#include "records/fault_file_system.h"

#include <cerrno>

namespace quorvel {

bool FaultFileSystem::intercept(const char* call) {
  if (crashed_) {
    errno = EIO;
    return true;
  }
  ++calls_;
  if (calls_ == crashAt_) {
    // Set before the throw, so that calls made by destructors during unwinding fail with EIO and
    // do not throw a second time, which would end the program.
    crashed_ = true;
    faultedCall_ = call;
    throw SimulatedCrash{calls_};
  }
  if (calls_ == failAt_) {
    failed_ = true;
    faultedCall_ = call;
    errno = error_;
    return true;
  }
  return false;
}

FaultFileSystem::~FaultFileSystem() {
  // Calls the wrapper directly, so these closes are neither counted nor faulted.
  for (int fd : open_) FileSystemWrapper::close(fd);
}

int FaultFileSystem::open(const char* path, int flags, mode_t mode) {
  if (intercept("open")) return -1;
  const int fd = FileSystemWrapper::open(path, flags, mode);
  if (fd >= 0) open_.insert(fd);
  return fd;
}
ssize_t FaultFileSystem::pread(int fd, void* buffer, size_t count, off_t at) {
  return intercept("pread") ? -1 : FileSystemWrapper::pread(fd, buffer, count, at);
}
ssize_t FaultFileSystem::pwrite(int fd, const void* buffer, size_t count, off_t at) {
  return intercept("pwrite") ? -1 : FileSystemWrapper::pwrite(fd, buffer, count, at);
}
int FaultFileSystem::fsync(int fd) {
  return intercept("fsync") ? -1 : FileSystemWrapper::fsync(fd);
}
int FaultFileSystem::fstat(int fd, struct stat* status) {
  return intercept("fstat") ? -1 : FileSystemWrapper::fstat(fd, status);
}
int FaultFileSystem::stat(const char* path, struct stat* status) {
  return intercept("stat") ? -1 : FileSystemWrapper::stat(path, status);
}
int FaultFileSystem::fchmod(int fd, mode_t mode) {
  return intercept("fchmod") ? -1 : FileSystemWrapper::fchmod(fd, mode);
}
int FaultFileSystem::fchown(int fd, uid_t owner, gid_t group) {
  return intercept("fchown") ? -1 : FileSystemWrapper::fchown(fd, owner, group);
}
int FaultFileSystem::rename(const char* from, const char* to) {
  return intercept("rename") ? -1 : FileSystemWrapper::rename(from, to);
}
int FaultFileSystem::unlink(const char* path) {
  return intercept("unlink") ? -1 : FileSystemWrapper::unlink(path);
}
int FaultFileSystem::mkdir(const char* path, mode_t mode) {
  return intercept("mkdir") ? -1 : FileSystemWrapper::mkdir(path, mode);
}
int FaultFileSystem::close(int fd) {
  // A close frees the descriptor whatever happens; only its result is faked.
  open_.erase(fd);
  if (crashed_) return FileSystemWrapper::close(fd);
  bool fault = false;
  try {
    fault = intercept("close");
  } catch (const SimulatedCrash&) {
    // The descriptor has already left open_, so the destructor would not close it; it must be
    // freed before the exception goes on.
    FileSystemWrapper::close(fd);
    throw;
  }
  int result = FileSystemWrapper::close(fd);
  if (fault) {
    // Set again because the real close may have changed errno since intercept.
    errno = error_;
    return -1;
  }
  return result;
}

}  // namespace quorvel
