// The file system under every record file: the few POSIX calls that
// RecordFile, replaceRecordFile, deleteClassFiles and the backups make, behind one small
// interface so that tests can make any call fail or stop the program there.
// Each call has the POSIX contract: -1 (or a negative count) with errno set
// on failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace quorvel {

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual ssize_t pread(int fd, void* buffer, size_t count, off_t at) = 0;
  virtual ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fstat(int fd, struct stat* status) = 0;
  virtual int stat(const char* path, struct stat* status) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int unlink(const char* path) = 0;
  virtual int mkdir(const char* path, mode_t mode) = 0;
  virtual int close(int fd) = 0;
};

// Makes a write past a file-size limit (ulimit -f) fail with EFBIG, which
// is reported as "file too large", instead of killing the program with
// SIGXFSZ. Called once at start-up.
void ignoreFileSizeSignal();

// The operating system's own calls.
FileSystem& realFileSystem();

// The file system in force: the real one unless a test put another in place.
FileSystem& fileSystem();

// Puts `fs` in force for the lifetime of the guard (tests).
class UseFileSystem {
 public:
  explicit UseFileSystem(FileSystem& fs);
  ~UseFileSystem();
  UseFileSystem(const UseFileSystem&) = delete;
  UseFileSystem& operator=(const UseFileSystem&) = delete;

 private:
  FileSystem* previous_;
};

// Passes every call on to `target`; a base for wrappers that change a few.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem& target) : target_(target) {}
  int open(const char* path, int flags, mode_t mode) override {
    return target_.open(path, flags, mode);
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
  int fchmod(int fd, mode_t mode) override { return target_.fchmod(fd, mode); }
  int fchown(int fd, uid_t owner, gid_t group) override { return target_.fchown(fd, owner, group); }
  int rename(const char* from, const char* to) override { return target_.rename(from, to); }
  int unlink(const char* path) override { return target_.unlink(path); }
  int mkdir(const char* path, mode_t mode) override { return target_.mkdir(path, mode); }
  int close(int fd) override { return target_.close(fd); }

  FileSystem& target() { return target_; }

 private:
  FileSystem& target_;
};

}  // namespace quorvel
