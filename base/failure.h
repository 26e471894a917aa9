// The one error convention of the program: a failure that no dialogue handles
// (a disk error, a damaged file) throws Failure with a message that names it.
// runProgram's caller restores the terminal, prints the message and exits 1.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, int error = 0)
      : std::runtime_error(message), error_(error) {}

  // The system's error number (errno) of the call that failed; 0 when the
  // failure is not a failed call.
  int error() const { return error_; }

 private:
  int error_;
};

// Throws Failure("<file>: <what>").
[[noreturn]] void failFile(const std::string& file, const std::string& what);

// The cause of a failed call in the teacher's words: "disk full" (ENOSPC,
// EDQUOT), "input/output error" (EIO), "file too large" (EFBIG), otherwise
// strerror's text.
std::string errorCause(int error);

// Throws Failure("<file>: <what>: <errorCause(errno)>") carrying errno as it
// is now.
[[noreturn]] void failFileErrno(const std::string& file, const std::string& what);

// Throws Failure("damaged file <file>: <what>").
[[noreturn]] void failDamaged(const std::string& file, const std::string& what);

}  // namespace quorvel
