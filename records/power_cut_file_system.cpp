/*
 * Keeps, for each path written to, a snapshot of its contents and the list of writes since, while
 * the real writes still go through to the target. A successful sync drops the path's entry, a
 * rename moves it and a deletion discards it. A cut rebuilds each remaining file from its snapshot
 * plus the first few writes.
 */
#include "records/power_cut_file_system.h"

#include <fcntl.h>

#include <cassert>
#include <cerrno>

namespace quorvel {
namespace {

// The bytes of the open file `fd` (what the tests wrote: small files).
std::string contentsOf(FileSystem& fs, int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = fs.pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  return bytes;
}

}  // namespace

std::map<std::string, size_t> PowerCutFileSystem::unsynced() const {
  std::map<std::string, size_t> counts;
  for (const auto& [path, u] : unsynced_) counts[path] = u.writes.size();
  return counts;
}

void PowerCutFileSystem::cut(const std::map<std::string, size_t>& kept) {
  assert(paths_.empty());
  for (const auto& [path, u] : unsynced_) {
    std::string bytes = u.synced;
    const auto k = kept.find(path);
    // Asking for more writes than were recorded keeps them all.
    const size_t keep = k == kept.end() ? 0 : std::min(k->second, u.writes.size());
    for (size_t i = 0; i < keep; ++i) {
      const auto& [at, data] = u.writes[i];
      const size_t from = static_cast<size_t>(at);
      // A write past the end leaves a gap of zero bytes: with 3 bytes synced, 2 bytes written at
      // offset 5 make the size 7.
      if (bytes.size() < from + data.size()) bytes.resize(from + data.size(), '\0');
      bytes.replace(from, data.size(), data);
    }
    FileSystem& fs = target();
    // Goes to the target directly so that the restoring writes are not recorded as new ones.
    // Without O_CREAT, a deleted file is not brought back.
    const int fd = fs.open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) continue;  // deleted since: nothing to put back
    for (size_t done = 0; done < bytes.size();) {
      const ssize_t n =
          fs.pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    fs.close(fd);
  }
}

int PowerCutFileSystem::open(const char* path, int flags, mode_t mode) {
  const int fd = FileSystemWrapper::open(path, flags, mode);
  if (fd >= 0) paths_[fd] = path;
  return fd;
}

ssize_t PowerCutFileSystem::pwrite(int fd, const void* buffer, size_t count, off_t at) {
  const auto path = paths_.find(fd);
  // The snapshot must come before the first write reaches the file, or that write would count as
  // synced. It is read through the same descriptor, which must therefore allow reading.
  if (path != paths_.end() && unsynced_.count(path->second) == 0) {
    unsynced_[path->second].synced = contentsOf(target(), fd);
  }
  const ssize_t n = FileSystemWrapper::pwrite(fd, buffer, count, at);
  // A short write records only the bytes that were accepted, and a failed one records nothing.
  if (n > 0 && path != paths_.end()) {
    unsynced_[path->second].writes.emplace_back(
        at, std::string(static_cast<const char*>(buffer), static_cast<size_t>(n)));
  }
  return n;
}

int PowerCutFileSystem::fsync(int fd) {
  const int result = FileSystemWrapper::fsync(fd);
  const auto path = paths_.find(fd);
  // Records belong to the path, so a sync also covers writes made through other descriptors of
  // that path.
  if (result == 0 && path != paths_.end()) unsynced_.erase(path->second);
  return result;
}

int PowerCutFileSystem::rename(const char* from, const char* to) {
  const int result = FileSystemWrapper::rename(from, to);
  if (result != 0) return result;
  // The replaced file's history goes first; the unsynced writes of the moved file then follow it
  // to its new name.
  unsynced_.erase(to);
  const auto moved = unsynced_.find(from);
  if (moved != unsynced_.end()) {
    unsynced_[to] = std::move(moved->second);
    unsynced_.erase(from);
  }
  return result;
}

int PowerCutFileSystem::unlink(const char* path) {
  const int result = FileSystemWrapper::unlink(path);
  if (result == 0) unsynced_.erase(path);
  return result;
}

int PowerCutFileSystem::close(int fd) {
  // Only the descriptor is forgotten: closing is not syncing, so the path's unsynced writes stay.
  paths_.erase(fd);
  return FileSystemWrapper::close(fd);
}

}  // namespace quorvel
