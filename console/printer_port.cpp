#include "console/printer_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <linux/lp.h>
#endif

namespace quorvel {

std::unique_ptr<PrinterPort> openPrinterPort(const char* setting) {
  if (setting == nullptr || *setting == '\0') {
    return std::make_unique<DestinationPort>("printouts", true);
  }
  return std::make_unique<DestinationPort>(setting, false);
}

std::string nextPrintoutName(const std::string& folder) {
  long highest = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      long number = 0;
      char tail[8] = {};
      if (std::sscanf(entry->d_name, "printout-%6ld.%4s", &number, tail) == 2 &&
          std::strcmp(tail, "prn") == 0 && number > highest) {
        highest = number;
      }
    }
    closedir(dir);
  }
  char name[48];
  std::snprintf(name, sizeof name, "printout-%06ld.prn", highest + 1);
  return folder + "/" + name;
}

DestinationPort::DestinationPort(std::string path, bool defaultFolder)
    : path_(std::move(path)), defaultFolder_(defaultFolder) {
  struct stat st;
  device_ = !defaultFolder_ && ::stat(path_.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

DestinationPort::~DestinationPort() { close(); }

bool DestinationPort::open() {
  struct stat st;
  bool exists = ::stat(path_.c_str(), &st) == 0;
  if (!exists && defaultFolder_) {
    if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) return false;
    exists = ::stat(path_.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    if (jobFile_.empty()) jobFile_ = nextPrintoutName(path_);
    fd_ = ::open(jobFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    fdIsDevice_ = false;
    return fd_ >= 0;
  }
  // A printer device that has gone away must not be replaced by a file.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | (device_ ? 0 : O_CREAT);
  fd_ = ::open(path_.c_str(), flags, 0600);
  fdIsDevice_ = exists && S_ISCHR(st.st_mode);
  return fd_ >= 0;
}

void DestinationPort::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

PrinterStatus DestinationPort::deviceStatus() const {
#ifdef LPGETSTATUS
  int status = 0;
  if (::ioctl(fd_, LPGETSTATUS, &status) == 0) {
    if (status & LP_POUTPA) return PrinterStatus::kOutOfPaper;
    if (!(status & LP_PSELECD) || !(status & LP_PERRORP)) return PrinterStatus::kNotReady;
  }
#endif
  return PrinterStatus::kReady;
}

PrinterStatus DestinationPort::send(std::string_view bytes, size_t& accepted) {
  accepted = 0;
  if (fd_ < 0 && !open()) return PrinterStatus::kNotReady;
  if (fdIsDevice_) {
    PrinterStatus status = deviceStatus();
    if (status != PrinterStatus::kReady) {
      close();
      return status;
    }
  }
  while (accepted < bytes.size()) {
    ssize_t n = ::write(fd_, bytes.data() + accepted, bytes.size() - accepted);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close();
      return PrinterStatus::kNotReady;
    }
    accepted += static_cast<size_t>(n);
  }
  return PrinterStatus::kReady;
}

bool DestinationPort::continuousPaper() const {
  struct stat st;
  return !defaultFolder_ && !(::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

void DestinationPort::endJob() {
  close();
  jobFile_.clear();
}

}  // namespace quorvel
