/*
 * Carries printed bytes to a folder of numbered files, a single file, a FIFO or a printer device.
 * The destination is opened at the first send and again after a failure. Bytes for a regular file
 * are collected in memory and written in batches, while other targets are written directly. Ending
 * a job with bytes still waiting keeps its file until the job is submitted or discarded.
 */
#include "console/printer_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <linux/lp.h>
#endif

namespace quorvel {

std::unique_ptr<PrinterPort> openPrinterPort(FileSystem& fs, const char* setting) {
  if (setting == nullptr || *setting == '\0') {
    return std::make_unique<DestinationPort>(fs, "printouts", true);
  }
  return std::make_unique<DestinationPort>(fs, setting, false);
}

// Numbers continue from the highest present, so gaps are not refilled: with 000003 and 000007 in
// the folder the next is 000008. A folder that can't be listed starts at 000001.
std::string nextPrintoutName(FileSystem& fs, const std::string& folder) {
  long highest = 0;
  std::vector<std::string> names;
  if (fs.listFolder(folder.c_str(), names) == 0) {
    for (const std::string& name : names) {
      long number = 0;
      char tail[8] = {};
      // Reading up to four characters of the ending keeps a name like "printout-000009.prn~" from
      // matching.
      if (std::sscanf(name.c_str(), "printout-%6ld.%4s", &number, tail) == 2 &&
          std::strcmp(tail, "prn") == 0 && number > highest) {
        highest = number;
      }
    }
  }
  char name[48];
  std::snprintf(name, sizeof name, "printout-%06ld.prn", highest + 1);
  return folder + "/" + name;
}

DestinationPort::DestinationPort(FileSystem& fs, std::string path, bool defaultFolder)
    : fs_(fs), path_(std::move(path)), defaultFolder_(defaultFolder) {
  struct stat st;
  // Remembered from the start, so that open() can leave out O_CREAT even when the device has since
  // disappeared.
  device_ = !defaultFolder_ && fs_.stat(path_.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

DestinationPort::~DestinationPort() {
  // Last try for batched bytes; what cannot be written now is lost with the object.
  writeWaiting();
  close();
}

bool DestinationPort::open() {
  struct stat st;
  bool exists = fs_.stat(path_.c_str(), &st) == 0;
  if (!exists && defaultFolder_) {
    // EEXIST is no failure: the folder may have appeared since the stat above.
    if (fs_.mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) return false;
    exists = fs_.stat(path_.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    // The name is kept while the job lasts, so reopening after a failed write appends to the same
    // file.
    if (jobFile_.empty()) jobFile_ = nextPrintoutName(fs_, path_);
    fd_ = fs_.open(jobFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    fdIsDevice_ = false;
    fdIsFile_ = fd_ >= 0 && fs_.fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    return fd_ >= 0;
  }
  // A printer device that has gone away must not be replaced by a file. Not
  // blocking at the open: a FIFO that no one reads is a printer not ready.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (device_ ? 0 : O_CREAT);
  fd_ = fs_.open(path_.c_str(), flags, 0600);
  if (fd_ < 0) return false;
  // Non-blocking mode was meant for the open alone; writes should wait for a slow printer.
  if (fs_.setBlocking(fd_) != 0) {
    close();
    return false;
  }
  // Uses st from before the open, so it must come before the fstat below overwrites it.
  fdIsDevice_ = exists && S_ISCHR(st.st_mode);
  fdIsFile_ = fs_.fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  return true;
}

void DestinationPort::close() {
  if (fd_ >= 0) fs_.close(fd_);
  fd_ = -1;
}

PrinterStatus DestinationPort::deviceStatus() const {
#ifdef LPGETSTATUS
  int status = 0;
  if (::ioctl(fd_, LPGETSTATUS, &status) == 0) {
    // Paper is tested first, because a printer without paper may also report an error and would
    // get the general message. If the ioctl fails, the device counts as ready.
    if (status & LP_POUTPA) return PrinterStatus::kOutOfPaper;
    if (!(status & LP_PSELECD) || !(status & LP_PERRORP)) return PrinterStatus::kNotReady;
  }
#endif
  return PrinterStatus::kReady;
}

size_t DestinationPort::writeAll(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A reader gone away is EPIPE (SIGPIPE is ignored): not ready.
    ssize_t n = fs_.write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes also counts as failure, or the loop might never end. Closing makes the
    // next attempt reopen the destination.
    if (n <= 0) {
      close();
      break;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

bool DestinationPort::writeWaiting() {
  if (waiting_.empty()) return true;
  if (fd_ < 0 && !open()) return false;
  // Removes just what was written, so a retry neither repeats nor skips bytes.
  waiting_.erase(0, writeAll(waiting_));
  return waiting_.empty();
}

void DestinationPort::finishJob() {
  close();
  jobFile_.clear();
  jobEnded_ = false;
}

PrinterStatus DestinationPort::send(std::string_view bytes, size_t& accepted) {
  accepted = 0;
  // Must come before new bytes are added, or they would join the previous printout's.
  if (jobEnded_) discardJob();  // the printout before was neither sent nor dropped
  if (fd_ < 0 && !open()) return PrinterStatus::kNotReady;
  if (fdIsFile_) {
    // On failure accepted stays 0, so the caller still holds these bytes and offers them again.
    if (waiting_.size() >= kFileBatch && !writeWaiting()) return PrinterStatus::kNotReady;
    waiting_ += bytes;
    accepted = bytes.size();
    // Ready here means held in memory; a full disk may not show until a later batch or submitJob.
    return PrinterStatus::kReady;
  }
  if (fdIsDevice_) {
    PrinterStatus status = deviceStatus();
    if (status != PrinterStatus::kReady) {
      close();
      return status;
    }
  }
  accepted = writeAll(bytes);
  return accepted == bytes.size() ? PrinterStatus::kReady : PrinterStatus::kNotReady;
}

bool DestinationPort::continuousPaper() const {
  struct stat st;
  return !defaultFolder_ && !(::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

void DestinationPort::endJob() {
  jobEnded_ = true;
  // With bytes still waiting, the file stays assigned to this job so that submitJob can finish it.
  if (waiting_.empty()) finishJob();
}

PrinterStatus DestinationPort::submitJob() {
  // A failure leaves the waiting bytes and the ended mark in place, ready for another submitJob.
  if (!writeWaiting()) return PrinterStatus::kNotReady;
  if (jobEnded_) finishJob();
  return PrinterStatus::kReady;
}

void DestinationPort::discardJob() {
  // Tries once to write the lines already accepted, then drops whatever remains, so a stopped
  // printout can still leave a partial file.
  writeWaiting();
  waiting_.clear();
  if (jobEnded_) finishJob();
}

}  // namespace quorvel
