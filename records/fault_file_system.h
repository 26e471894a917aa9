// A file system that fails or stops at a chosen call, for tests of what the
// files look like after a full disk, a failing disk or a killed program (as
// LevelDB's ErrorEnv). Calls are numbered from 1 in the order they are made.
#pragma once

#include <set>
#include <string>

#include "records/file_system.h"

namespace quorvel {

// Thrown by the call at which a simulated crash happens. It is not a
// std::exception, so no handler of the program takes it for a failure.
struct SimulatedCrash {
  long call = 0;
};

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
  // Call `n` has no effect and throws SimulatedCrash; after it every call
  // fails with EIO and has no effect, except that close still frees the
  // descriptor. What was written before stays, nothing after.
  void crashAt(long n) { crashAt_ = n; }

  long calls() const { return calls_; }
  bool crashed() const { return crashed_; }
  bool failed() const { return failed_; }
  // The name of the call that failed or crashed, "" when none did.
  const std::string& faultedCall() const { return faultedCall_; }

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override;
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override;
  int fsync(int fd) override;
  int fstat(int fd, struct stat* status) override;
  int stat(const char* path, struct stat* status) override;
  int fchmod(int fd, mode_t mode) override;
  int fchown(int fd, uid_t owner, gid_t group) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int mkdir(const char* path, mode_t mode) override;
  int close(int fd) override;

 private:
  // True when this call is to have no effect; errno is then set.
  bool intercept(const char* call);

  long calls_ = 0;
  long failAt_ = 0;
  int error_ = 0;
  long crashAt_ = 0;
  bool crashed_ = false;
  bool failed_ = false;
  std::string faultedCall_;
  std::set<int> open_;
};

}  // namespace quorvel
