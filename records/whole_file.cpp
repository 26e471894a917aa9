#include "records/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <random>

#include "base/failure.h"

namespace quorvel {
namespace {

constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Closes `fd`, keeping errno as it was.
void closeKeepingErrno(FileSystem& fs, int fd) {
  const int saved = errno;
  fs.close(fd);
  errno = saved;
}

// Removes `path`, keeping errno as it was.
void unlinkKeepingErrno(FileSystem& fs, const std::string& path) {
  const int saved = errno;
  fs.unlink(path.c_str());
  errno = saved;
}

// Writes `bytes` into the new file `fd` named `temporary`, gives it the mode,
// owner and group of `like`, syncs and closes it. On failure removes it and
// throws Failure naming `shown`.
void fillNewFile(FileSystem& fs, int fd, const std::string& temporary, const std::string& shown,
                 std::string_view bytes, const struct stat* like) {
  try {
    if (like != nullptr) {
      // Another owner cannot be given away; the group can where we belong to it.
      if (fs.fchown(fd, like->st_uid, like->st_gid) != 0) {
        fs.fchown(fd, static_cast<uid_t>(-1), like->st_gid);
      }
      if (fs.fchmod(fd, like->st_mode & 07777) != 0) failFileErrno(shown, "cannot write");
    } else if (fs.fchmod(fd, 0600) != 0) {  // whatever the umask left of 0600
      failFileErrno(shown, "cannot write");
    }
    writeAll(fs, fd, shown, bytes, 0);
    if (fs.fsync(fd) != 0) failFileErrno(shown, "cannot write");
  } catch (const Failure&) {
    closeKeepingErrno(fs, fd);
    unlinkKeepingErrno(fs, temporary);
    throw;
  }
  if (fs.close(fd) != 0) {
    unlinkKeepingErrno(fs, temporary);
    failFileErrno(shown, "cannot write");
  }
}

// A name beside `path` that no file has: `path`.new-XXXXXX, created
// exclusively; returns its descriptor and sets `temporary`.
int createUniqueTemporary(FileSystem& fs, const std::string& path, std::string& temporary) {
  static std::mt19937_64 random{std::random_device{}()};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = path + ".new-";
    for (int i = 0; i < 6; ++i) temporary += kLetters[random() % (sizeof kLetters - 1)];
    const int fd = fs.open(temporary.c_str(), kNewFileFlags, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno is EEXIST
}

// The status of `path` itself (not of a file a link names); false when it
// does not exist. Any other failure throws.
bool statusOf(FileSystem& fs, const std::string& path, struct stat& st) {
  if (fs.lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  failFileErrno(path, "cannot open");
}

// Writes `bytes` to the device or FIFO `path`, as a stream.
void writeStream(FileSystem& fs, const std::string& path, std::string_view bytes) {
  // Not blocking at the open: a FIFO that no one reads fails at once.
  const int fd = fs.open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENXIO) failFile(path, "cannot write: no one is reading it");
    failFileErrno(path, "cannot write");
  }
  try {
    if (fs.setBlocking(fd) != 0) failFileErrno(path, "cannot write");
    writeAll(fs, fd, path, bytes, -1);
  } catch (const Failure&) {
    closeKeepingErrno(fs, fd);
    throw;
  }
  if (fs.close(fd) != 0) failFileErrno(path, "cannot write");
}

// Writes the replacement of regular (or missing) `path` aside and returns
// its name.
std::string writeAside(FileSystem& fs, const std::string& path, std::string_view bytes,
                       const struct stat* old) {
  std::string temporary;
  const int fd = createUniqueTemporary(fs, path, temporary);
  if (fd < 0) failFileErrno(path, "cannot create");
  fillNewFile(fs, fd, temporary, path, bytes, old);
  return temporary;
}

// Renames `temporary` over `path` and syncs the folder; on failure removes
// `temporary`.
void putInPlace(FileSystem& fs, const std::string& temporary, const std::string& path) {
  if (fs.rename(temporary.c_str(), path.c_str()) != 0) {
    unlinkKeepingErrno(fs, temporary);
    failFileErrno(path, "cannot replace");
  }
  syncFolderOf(fs, path);
}

// The status of `path` when it is to be replaced as a regular file: false
// when missing; a file of another kind is refused.
bool replaceableStatus(FileSystem& fs, const std::string& path, struct stat& st) {
  if (!statusOf(fs, path, st)) return false;
  if (!S_ISREG(st.st_mode)) {
    if (S_ISLNK(st.st_mode)) {
      failFile(path, "cannot replace: it is a symbolic link (name the file it points to)");
    }
    failFile(path, "cannot replace: it is " + fileKindText(st.st_mode));
  }
  return true;
}

}  // namespace

std::string fileKindText(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string readWholeFile(FileSystem& fs, const std::string& path, size_t limit, Readable kind,
                          std::string_view whatItIs) {
  const bool regularOnly = kind == Readable::kRegularFile;
  const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (regularOnly ? O_NONBLOCK | O_NOFOLLOW : 0);
  const int fd = fs.open(path.c_str(), flags, 0);
  if (fd < 0) {
    if (errno == ELOOP && regularOnly) failFile(path, "not a regular file (a symbolic link)");
    failFileErrno(path, "cannot open");
  }
  std::string bytes;
  try {
    struct stat st;
    if (fs.fstat(fd, &st) != 0) failFileErrno(path, "cannot read");
    if (S_ISDIR(st.st_mode) || (regularOnly && !S_ISREG(st.st_mode))) {
      failFile(path, "not a regular file (" + fileKindText(st.st_mode) + ")");
    }
    const auto tooLarge = [&] {
      const std::string size = limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MB"
                                                      : std::to_string(limit) + " bytes";
      failFile(path, "is larger than " + size + ", far more than " + std::string(whatItIs));
    };
    if (S_ISREG(st.st_mode)) {
      if (static_cast<size_t>(st.st_size) > limit) tooLarge();
      bytes.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = fs.read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failFileErrno(path, "cannot read");
      if (n == 0) break;
      if (bytes.size() + static_cast<size_t>(n) > limit) tooLarge();
      bytes.append(buffer, static_cast<size_t>(n));
    }
  } catch (const Failure&) {
    closeKeepingErrno(fs, fd);
    throw;
  }
  fs.close(fd);  // a file opened for reading has nothing to lose
  return bytes;
}

bool pathExists(FileSystem& fs, const std::string& path) {
  struct stat st;
  return statusOf(fs, path, st);
}

std::optional<std::string> readWholeFileIfExists(FileSystem& fs, const std::string& path,
                                                 size_t limit) {
  struct stat st;
  if (!statusOf(fs, path, st)) return std::nullopt;
  return readWholeFile(fs, path, limit);
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolderOf(FileSystem& fs, const std::string& path) {
  const std::string folder = folderOf(path);
  const int fd = fs.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) failFileErrno(path, "cannot write");
  if (fs.fsync(fd) != 0 && errno != EINVAL) {
    closeKeepingErrno(fs, fd);
    failFileErrno(path, "cannot write");
  }
  fs.close(fd);  // a folder opened for reading has nothing to lose
}

void writeAll(FileSystem& fs, int fd, const std::string& name, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    const ssize_t n = at < 0 ? fs.write(fd, bytes.data(), bytes.size())
                             : fs.pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // a write that stores nothing: the disk is full
    if (n <= 0) failFileErrno(name, "cannot write");
    bytes.remove_prefix(static_cast<size_t>(n));
    if (at >= 0) at += n;
  }
}

void writeNewFile(FileSystem& fs, const std::string& temporary, std::string_view bytes,
                  const struct stat* like) {
  const int fd = fs.open(temporary.c_str(), kNewFileFlags, 0600);
  if (fd < 0) failFileErrno(temporary, "cannot create");
  fillNewFile(fs, fd, temporary, temporary, bytes, like);
}

void replaceWholeFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
  struct stat st;
  const bool exists = statusOf(fs, path, st);
  if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    writeStream(fs, path, bytes);
    return;
  }
  if (exists) replaceableStatus(fs, path, st);
  putInPlace(fs, writeAside(fs, path, bytes, exists ? &st : nullptr), path);
}

void replaceFilesInOrder(FileSystem& fs, const std::vector<FileContent>& files) {
  std::vector<std::string> temporaries;
  try {
    for (const FileContent& f : files) {
      struct stat st;
      const bool exists = replaceableStatus(fs, f.path, st);
      temporaries.push_back(writeAside(fs, f.path, f.bytes, exists ? &st : nullptr));
    }
  } catch (const Failure&) {
    for (const std::string& t : temporaries) unlinkKeepingErrno(fs, t);
    throw;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    try {
      putInPlace(fs, temporaries[i], files[i].path);
    } catch (const Failure&) {
      for (size_t j = i + 1; j < files.size(); ++j) unlinkKeepingErrno(fs, temporaries[j]);
      throw;
    }
  }
}

}  // namespace quorvel
