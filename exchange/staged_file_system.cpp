/*
 * Answers file calls from an in-memory copy of each file, filled from the file system below when
 * its path is first used. Descriptors lead to paths in open_ and paths to entries in files_, so
 * two descriptors on one path see the same bytes. Writing, creating, moving or removing a file
 * stamps its entry from the shared counter writes_, and changedFiles sorts by that stamp. Entries
 * are never erased: a removed file stays as one that does not exist, which keeps the copy below
 * from showing through again.
 */
#include "exchange/staged_file_system.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvel {

// A path missing below gets an entry too, with exists false, so callers must test that flag; null
// means a failure other than ENOENT. The pointer stays good while other paths are added, as
// std::map does not move its elements.
StagedFileSystem::File* StagedFileSystem::fileAt(const std::string& path) {
  auto found = files_.find(path);
  if (found != files_.end()) return &found->second;
  File file;
  struct stat st {};
  if (below_.stat(path.c_str(), &st) == 0) {
    file.exists = true;
    file.folder = S_ISDIR(st.st_mode);
    if (!file.folder) {
      const int fd = below_.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
      if (fd < 0) return nullptr;
      file.bytes.resize(static_cast<size_t>(st.st_size));
      size_t done = 0;
      while (done < file.bytes.size()) {
        const ssize_t n = below_.pread(fd, file.bytes.data() + done, file.bytes.size() - done,
                                       static_cast<off_t>(done));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      // Closing may change errno, so the value pread left is kept for the short-read case below.
      const int saved = errno;
      below_.close(fd);
      if (done < file.bytes.size()) {
        errno = done == 0 && saved != 0 ? saved : EIO;
        return nullptr;
      }
    }
  } else if (errno != ENOENT) {
    return nullptr;
  }
  return &files_.emplace(path, std::move(file)).first->second;
}

StagedFileSystem::File* StagedFileSystem::openFile(int fd) {
  auto found = open_.find(fd);
  if (found == open_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &files_.at(found->second);
}

int StagedFileSystem::open(const char* path, int flags, mode_t) {
  File* file = fileAt(path);
  if (file == nullptr) return -1;
  if (!file->exists) {
    if ((flags & O_CREAT) == 0) {
      errno = ENOENT;
      return -1;
    }
    file->exists = true;
    file->written = ++writes_;
  }
  if ((flags & O_TRUNC) != 0 && !file->bytes.empty()) {
    file->bytes.clear();
    if (file->written == 0) file->written = ++writes_;
  }
  open_[nextFd_] = path;
  return nextFd_++;
}

ssize_t StagedFileSystem::pread(int fd, void* buffer, size_t count, off_t at) {
  File* file = openFile(fd);
  if (file == nullptr) return -1;
  const size_t from = static_cast<size_t>(at);
  if (from >= file->bytes.size()) return 0;
  const size_t n = std::min(count, file->bytes.size() - from);
  std::memcpy(buffer, file->bytes.data() + from, n);
  return static_cast<ssize_t>(n);
}

ssize_t StagedFileSystem::pwrite(int fd, const void* buffer, size_t count, off_t at) {
  File* file = openFile(fd);
  if (file == nullptr) return -1;
  const size_t from = static_cast<size_t>(at);
  // A write past the end fills the gap with zero bytes: 3 bytes at offset 10 of a 4-byte file make
  // it 13 long, with bytes 4 to 9 zero.
  if (file->bytes.size() < from + count) file->bytes.resize(from + count, '\0');
  std::memcpy(file->bytes.data() + from, buffer, count);
  // Only the first change sets the number, so later writes do not move the file back in the order.
  if (file->written == 0) file->written = ++writes_;
  return static_cast<ssize_t>(count);
}

int StagedFileSystem::fsync(int fd) { return openFile(fd) == nullptr ? -1 : 0; }

int StagedFileSystem::fstat(int fd, struct stat* status) {
  File* file = openFile(fd);
  if (file == nullptr) return -1;
  *status = {};
  status->st_mode = file->folder ? S_IFDIR | 0700 : S_IFREG | 0600;
  status->st_size = static_cast<off_t>(file->bytes.size());
  return 0;
}

int StagedFileSystem::stat(const char* path, struct stat* status) {
  File* file = fileAt(path);
  if (file == nullptr) return -1;
  if (!file->exists) {
    errno = ENOENT;
    return -1;
  }
  *status = {};
  status->st_mode = file->folder ? S_IFDIR | 0700 : S_IFREG | 0600;
  status->st_size = static_cast<off_t>(file->bytes.size());
  return 0;
}

// Saving through a temporary file comes out as one change: a.tmp created as 1 and renamed to a
// leaves a.tmp stamped 2 and a stamped 3, and changedFiles lists only a, because a.tmp no longer
// exists.
int StagedFileSystem::rename(const char* from, const char* to) {
  File* source = fileAt(from);
  if (source == nullptr || !source->exists) {
    errno = ENOENT;
    return -1;
  }
  File moved = *source;
  *source = File{};
  source->written = ++writes_;
  if (fileAt(to) == nullptr) return -1;
  moved.written = ++writes_;
  files_[to] = std::move(moved);
  return 0;
}

int StagedFileSystem::unlink(const char* path) {
  File* file = fileAt(path);
  if (file == nullptr || !file->exists) {
    errno = ENOENT;
    return -1;
  }
  *file = File{};
  file->written = ++writes_;
  return 0;
}

int StagedFileSystem::mkdir(const char* path, mode_t) {
  File* file = fileAt(path);
  if (file == nullptr) return -1;
  if (file->exists) {
    errno = EEXIST;
    return -1;
  }
  file->exists = file->folder = true;
  return 0;
}

int StagedFileSystem::close(int fd) {
  if (openFile(fd) == nullptr) return -1;
  open_.erase(fd);
  return 0;
}

std::vector<StagedFileSystem::Changed> StagedFileSystem::changedFiles() const {
  std::vector<std::pair<int, const std::string*>> order;
  for (const auto& [path, file] : files_) {
    if (file.written != 0 && file.exists && !file.folder) order.emplace_back(file.written, &path);
  }
  // Stamps are unique, so the path pointers never decide the order.
  std::sort(order.begin(), order.end());
  std::vector<Changed> changed;
  changed.reserve(order.size());
  for (const auto& [written, path] : order) changed.push_back({*path, files_.at(*path).bytes});
  return changed;
}

}  // namespace quorvel
