// A file system that keeps apart what was written to each file since its
// last sync, for tests of what a power cut leaves (as LevelDB's
// FaultInjectionTestEnv and SQLite's crash-test file system): a cut loses
// every write not synced, or keeps only the first few of a file's. What a
// sync made durable, and what was on disk when the tests began, stays.
// Only file contents are modelled: a rename or a deletion is durable at
// once.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "records/file_system.h"

namespace quorvel {

class PowerCutFileSystem : public FileSystemWrapper {
 public:
  explicit PowerCutFileSystem(FileSystem& target = realFileSystem()) : FileSystemWrapper(target) {}

  // The files with writes not synced, by path as opened, and how many.
  std::map<std::string, size_t> unsynced() const;

  // The power cut: each file with writes not synced is put back as it was
  // at its last sync (or when first written here), with the first
  // kept[path] of its writes since applied again (none for a path not
  // named). Can be applied again to the files as they were before it.
  // REQUIRES: no file is open.
  void cut(const std::map<std::string, size_t>& kept = {});

  int open(const char* path, int flags, mode_t mode) override;
  ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) override;
  int fsync(int fd) override;
  int rename(const char* from, const char* to) override;
  int unlink(const char* path) override;
  int close(int fd) override;

 private:
  struct Unsynced {
    std::string synced;                                 // the bytes at the last sync
    std::vector<std::pair<off_t, std::string>> writes;  // since then, in order
  };

  std::map<int, std::string> paths_;  // of the open descriptors
  std::map<std::string, Unsynced> unsynced_;
};

}  // namespace quorvel
