// A file system that reads the files below it and keeps every change in
// memory: an operation runs on it in full, and what it changed is written
// afterwards all at once, or not at all.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "records/file_system.h"

namespace quorvel {

class StagedFileSystem : public FileSystem {
 public:
  // Reads go to `below` the first time a file is opened; nothing is ever
  // written there.
  explicit StagedFileSystem(FileSystem& below) : below_(below) {}

  // The files written, with their whole new content, in the order first
  // written.
  struct Changed {
    std::string path;
    std::string bytes;
  };
  std::vector<Changed> changedFiles() const;

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override;
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override;
  int fsync(int fd) override;
  int fstat(int fd, struct stat* status) override;
  int stat(const char* path, struct stat* status) override;
  int fchmod(int, mode_t) override { return 0; }
  int fchown(int, uid_t, gid_t) override { return 0; }
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int mkdir(const char* path, mode_t mode) override;
  int close(int fd) override;

 private:
  struct File {
    bool exists = false;
    bool folder = false;
    std::string bytes;
    int written = 0;  // 0: unchanged; otherwise the order of the first write
  };
  // The file at `path`, read from below the first time; empty when it
  // cannot be read (errno set).
  File* fileAt(const std::string& path);
  File* openFile(int fd);

  FileSystem& below_;
  std::map<std::string, File> files_;
  std::map<int, std::string> open_;
  int nextFd_ = 1000;
  int writes_ = 0;
};

}  // namespace quorvel
