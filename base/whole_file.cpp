/*
 * Writes the new content under a temporary name and renames it over the target once the bytes are
 * written and the descriptor is closed. A failure after the temporary exists goes through
 * dropAndFail, which removes it before throwing.
 */
#include "base/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/failure.h"

namespace quorvel {
namespace {

// Removes the temporary of `path` and throws for `file`, errno as it was.
[[noreturn]] void dropAndFail(const std::string& path, const std::string& file, const char* what) {
  // unlink may change errno, which failFileErrno reads for the reason.
  const int saved = errno;
  ::unlink(wholeFileTemporary(path).c_str());
  errno = saved;
  failFileErrno(file, what);
}

}  // namespace

std::string wholeFileTemporary(const std::string& path) { return path + ".new"; }

void commitWholeFile(const std::string& path) {
  if (std::rename(wholeFileTemporary(path).c_str(), path.c_str()) != 0) {
    dropAndFail(path, path, "cannot replace");
  }
}

void replaceWholeFile(const std::string& path, std::string_view bytes, mode_t mode) {
  const std::string temporary = wholeFileTemporary(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) failFileErrno(temporary, "cannot create");
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    // A signal came before anything was stored, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;  // a write that stores nothing: the disk is full
      const int saved = errno;
      ::close(fd);
      errno = saved;
      dropAndFail(path, temporary, "cannot write");
    }
    // write may take fewer bytes than offered; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // Some systems report a failed write only at close, so this must succeed before the old file is
  // replaced.
  if (::close(fd) != 0) dropAndFail(path, temporary, "cannot write");
  commitWholeFile(path);
}

}  // namespace quorvel
