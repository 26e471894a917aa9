// A file system that fails or stops at a chosen call, for tests of what the
// files look like after a full disk, a failing disk or a killed program (as
// LevelDB's ErrorEnv). Calls are numbered from 1 in the order they are made.
// A simulated failure, and a simulated stop, is an error return of the call,
// as the operating system would give: the program's own failure handling
// runs, and after a stop nothing it does reaches the disk.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "base/file_system.h"

namespace quorvel {

class FaultFileSystem : public FileSystemWrapper {
 public:
  explicit FaultFileSystem(FileSystem& target = realFileSystem()) : FileSystemWrapper(target) {}
  // Closes what a stop left open.
  ~FaultFileSystem() override;
  FaultFileSystem(const FaultFileSystem&) = delete;
  FaultFileSystem& operator=(const FaultFileSystem&) = delete;

  // Call `n` fails with `error` (ENOSPC, EIO, EFBIG ...) and has no effect;
  // the calls after it work.
  void failAt(long n, int error) {
    failAt_ = n;
    error_ = error;
  }
  // The program stops at call `n`: it and every call after it fail with EIO
  // and have no effect, except that close still frees the descriptor. What
  // was written before stays, nothing after.
  void crashAt(long n) { crashAt_ = n; }
  // Every call on a path that begins with `prefix` (its open, stat, lstat,
  // unlink, rename) fails with `error` and has no effect: as an unreadable
  // file, or a temporary file that cannot be made.
  void failPath(std::string prefix, int error) {
    failPath_ = std::move(prefix);
    pathError_ = error;
  }
  // With failPath: the open works and the first read (or pread) on the
  // descriptor fails with the error instead.
  void failFirstReadOnly() { failFirstReadOnly_ = true; }

  long calls() const { return calls_; }
  bool crashed() const { return crashed_; }
  bool failed() const { return failed_; }
  // The name of the call that failed or crashed, "" when none did.
  const std::string& faultedCall() const { return faultedCall_; }

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t read(int fd, void* buffer, size_t count) override;
  ssize_t write(int fd, const void* buffer, size_t count) override;
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override;
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override;
  int fsync(int fd) override;
  int fstat(int fd, struct stat* status) override;
  int stat(const char* path, struct stat* status) override;
  int lstat(const char* path, struct stat* status) override;
  int fchmod(int fd, mode_t mode) override;
  int fchown(int fd, uid_t owner, gid_t group) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int mkdir(const char* path, mode_t mode) override;
  int close(int fd) override;
  int setBlocking(int fd) override;
  int flock(int fd, int operation) override;
  int listFolder(const char* path, std::vector<std::string>& names) override;

 private:
  // True when this call is to have no effect; errno is then set.
  bool intercept(const char* call);
  // True (errno set) when `path` is the failing path.
  bool failsPath(const char* path);
  // True (errno set) when `fd` was opened on the failing path; `firstRead`
  // for a read, which fails once in failFirstReadOnly.
  bool failsDescriptor(int fd, bool read = false);

  long calls_ = 0;
  long failAt_ = 0;
  int error_ = 0;
  long crashAt_ = 0;
  bool crashed_ = false;
  bool failed_ = false;
  std::string faultedCall_;
  std::set<int> open_;
  std::string failPath_;
  int pathError_ = 0;
  bool failFirstReadOnly_ = false;
  std::set<int> failingDescriptors_;
};

}  // namespace quorvel
