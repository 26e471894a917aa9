#include "base/failure.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

void failFile(const std::string& file, const std::string& what) {
  throw Failure(file + ": " + what);
}

void failFileErrno(const std::string& file, const std::string& what) {
  throw Failure(file + ": " + what + ": " + std::strerror(errno));
}

void failDamaged(const std::string& file, const std::string& what) {
  throw Failure("damaged file " + file + ": " + what);
}

}  // namespace quorvel
