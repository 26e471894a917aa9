/*
 * Each function here puts its message together and throws it as a Failure; the errno variant also
 * words the cause through errorCause.
 */
#include "base/failure.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

void failFile(const std::string& file, const std::string& what) {
  throw Failure(file + ": " + what);
}

std::string errorCause(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "disk full";
    case EIO:
      return "input/output error";
    case EFBIG:
      return "file too large";
    default:
      return std::strerror(error);
  }
}

void failFileErrno(const std::string& file, const std::string& what) {
  // Copied first, because building the strings below may allocate and change errno.
  const int error = errno;
  throw Failure(file + ": " + what + ": " + errorCause(error), error);
}

void failDamaged(const std::string& file, const std::string& what) {
  throw Failure("damaged file " + file + ": " + what);
}

}  // namespace quorvel
