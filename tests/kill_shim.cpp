// Loaded into the program by the kill test (LD_PRELOAD): with
// QUORVEL_KILL_AT_CALL=N in the environment the process ends itself with
// SIGKILL just before its Nth call that changes a file (an open that creates
// or truncates, pwrite, fsync, fchmod, fchown, rename, unlink). The same keys
// then give the same moment, so a run can be replayed from its seed.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

namespace {

long killAt() {
  static const long n = [] {
    const char* text = std::getenv("QUORVEL_KILL_AT_CALL");
    return text != nullptr ? std::atol(text) : 0L;
  }();
  return n;
}

// Counts a call that changes a file; the Nth is never made.
void countCall() {
  static long calls = 0;
  if (killAt() > 0 && ++calls == killAt()) ::kill(::getpid(), SIGKILL);
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The open named `name`, its mode (when it creates) read from `args`.
int openWith(const char* name, const char* path, int flags, va_list args) {
  const mode_t mode = (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
  if ((flags & (O_CREAT | O_TRUNC)) != 0) countCall();
  using Open = int (*)(const char*, int, ...);
  return next<Open>(name)(path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = openWith("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = openWith("open64", path, flags, args);
  va_end(args);
  return fd;
}

ssize_t pwrite(int fd, const void* buffer, size_t count, off_t at) {
  countCall();
  return next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, buffer, count, at);
}

ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t at) {
  countCall();
  return next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64")(fd, buffer, count, at);
}

int fsync(int fd) {
  countCall();
  return next<int (*)(int)>("fsync")(fd);
}

int fchmod(int fd, mode_t mode) {
  countCall();
  return next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  countCall();
  return next<int (*)(int, uid_t, gid_t)>("fchown")(fd, owner, group);
}

int rename(const char* from, const char* to) {
  countCall();
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int unlink(const char* path) {
  countCall();
  return next<int (*)(const char*)>("unlink")(path);
}

}  // extern "C"
