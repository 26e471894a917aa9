/*
 * Hands file calls straight to the POSIX functions, so results and errno reach the caller as the
 * system set them. setBlocking and listFolder take several calls each and report in the same way,
 * with -1 and errno. One shared object, without data of its own, serves the program.
 */
#include "base/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace quorvel {
namespace {

class RealFileSystem : public FileSystem {
 public:
  int open(const char* path, int flags, mode_t mode) override { return ::open(path, flags, mode); }
  ssize_t read(int fd, void* buffer, size_t count) override { return ::read(fd, buffer, count); }
  ssize_t write(int fd, const void* buffer, size_t count) override {
    return ::write(fd, buffer, count);
  }
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override {
    return ::pread(fd, buffer, count, at);
  }
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override {
    return ::pwrite(fd, buffer, count, at);
  }
  int fsync(int fd) override { return ::fsync(fd); }
  int fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
  int stat(const char* path, struct stat* status) override { return ::stat(path, status); }
  int lstat(const char* path, struct stat* status) override { return ::lstat(path, status); }
  int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
  int fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int unlink(const char* path) override { return ::unlink(path); }
  int mkdir(const char* path, mode_t mode) override { return ::mkdir(path, mode); }
  int close(int fd) override { return ::close(fd); }
  int flock(int fd, int operation) override { return ::flock(fd, operation); }
  int setBlocking(int fd) override {
    const int flags = ::fcntl(fd, F_GETFL);
    // F_SETFL replaces the status flags as a set, so the ones just read are written back with
    // O_NONBLOCK alone taken out.
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  int listFolder(const char* path, std::vector<std::string>& names) override {
    DIR* dir = ::opendir(path);
    if (dir == nullptr) return -1;
    names.clear();
    // readdir returns null both at the end of the folder and on an error; errno tells the two
    // apart, so it must be 0 before the loop.
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.emplace_back(entry->d_name);
      }
    }
    // closedir may change errno, so the value readdir left is kept across it. After an error
    // `names` holds the entries read so far; when opendir fails it is not touched.
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0 ? 0 : -1;
  }
};

}  // namespace

void ignoreFileSignals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

FileSystem& realFileSystem() {
  static RealFileSystem real;
  return real;
}

}  // namespace quorvel
