/*
 * Passes file calls straight to the operating system and picks, through one process-wide pointer,
 * the implementation that callers get. A guard swaps the pointer when built and puts the former
 * value back when destroyed, so nested guards must end in reverse order of their creation. The
 * pointer has no lock: no other thread may be fetching the file system during a swap.
 */
#include "records/file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace quorvel {
namespace {

class RealFileSystem : public FileSystem {
 public:
  // The leading :: is needed in these members: without it the name would find the member itself
  // and recurse.
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override {
    return ::pread(fd, buffer, count, at);
  }
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override {
    return ::pwrite(fd, buffer, count, at);
  }
  int fsync(int fd) override { return ::fsync(fd); }
  int fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
  int stat(const char* path, struct stat* status) override { return ::stat(path, status); }
  int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int unlink(const char* path) override { return ::unlink(path); }
  int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
  int close(int fd) override { return ::close(fd); }
};

FileSystem* inForce = nullptr;

}  // namespace

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

FileSystem& realFileSystem() {
  static RealFileSystem real;
  return real;
}

// Looked up at each call, so a reference kept from before a swap still reaches the former file
// system.
FileSystem& fileSystem() { return inForce != nullptr ? *inForce : realFileSystem(); }

UseFileSystem::UseFileSystem(FileSystem& fs) : previous_(inForce) { inForce = &fs; }

UseFileSystem::~UseFileSystem() { inForce = previous_; }

}  // namespace quorvel
