// The file system under every file the program reads or writes: the few
// POSIX calls it makes, behind one small interface handed to what needs it
// (the console carries the program's), so that tests can make any call fail
// or stop the program there. Each call has the POSIX contract: -1 (or a
// negative count) with errno set on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace quorvel {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  // read and write: at the descriptor's position (pipes, devices, appends).
  virtual ssize_t read(int fd, void* buffer, size_t count) = 0;
  virtual ssize_t write(int fd, const void* buffer, size_t count) = 0;
  virtual ssize_t pread(int fd, void* buffer, size_t count, off_t at) = 0;
  virtual ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fstat(int fd, struct stat* status) = 0;
  virtual int stat(const char* path, struct stat* status) = 0;
  // stat of `path` itself when it is a symbolic link.
  virtual int lstat(const char* path, struct stat* status) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
  virtual int mkdir(const char* path, mode_t mode) = 0;
  virtual int close(int fd) = 0;
  // Clears O_NONBLOCK, set at the open so that a FIFO cannot hold it up.
  virtual int setBlocking(int fd) = 0;
  // flock(2): LOCK_SH, LOCK_EX or LOCK_UN, with LOCK_NB not to wait.
  virtual int flock(int fd, int operation) = 0;
  // The names in folder `path` (without "." and ".."), in no order.
  virtual int listFolder(const char* path, std::vector<std::string>& names) = 0;
};

// Makes a write past a file-size limit (ulimit -f) fail with EFBIG, which
// is reported as "file too large", instead of killing the program with
// SIGXFSZ, and a write to a pipe whose reader has gone fail with EPIPE
// instead of killing it with SIGPIPE. Called once at start-up.
void ignoreFileSignals();

// The operating system's own calls.
FileSystem& realFileSystem();

// Passes every call on to `target`; a base for wrappers that change a few.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  int open(const char* path, int flags, mode_t mode) override {
    return target_.open(path, flags, mode);
  }
  ssize_t read(int fd, void* buffer, size_t count) override {
    return target_.read(fd, buffer, count);
  }
  ssize_t write(int fd, const void* buffer, size_t count) override {
    return target_.write(fd, buffer, count);
  }
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override {
    return target_.pread(fd, buffer, count, at);
  }
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override {
    return target_.pwrite(fd, buffer, count, at);
  }
  int fsync(int fd) override { return target_.fsync(fd); }
  int fstat(int fd, struct stat* status) override { return target_.fstat(fd, status); }
  int stat(const char* path, struct stat* status) override { return target_.stat(path, status); }
  int lstat(const char* path, struct stat* status) override { return target_.lstat(path, status); }
  int fchmod(int fd, mode_t mode) override { return target_.fchmod(fd, mode); }
  int fchown(int fd, uid_t owner, gid_t group) override { return target_.fchown(fd, owner, group); }
  int rename(const char* from, const char* to) override { return target_.rename(from, to); }
  int unlink(const char* path) override { return target_.unlink(path); }
  int mkdir(const char* path, mode_t mode) override { return target_.mkdir(path, mode); }
  int close(int fd) override { return target_.close(fd); }
  int setBlocking(int fd) override { return target_.setBlocking(fd); }
  int flock(int fd, int operation) override { return target_.flock(fd, operation); }
  int listFolder(const char* path, std::vector<std::string>& names) override {
    return target_.listFolder(path, names);
  }

  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace quorvel
