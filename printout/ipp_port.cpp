/*
 * Collects the bytes of a printout, turns them into a PDF when it ends and hands that to the
 * printer module as one job. send checks the printer once and then only buffers; endJob moves the
 * buffer into the pending fields, and submitJob renders and sends them, keeping them on failure so
 * that it can be called again. A job whose answer was lost is marked by unsure_ and looked up by
 * name before it may be sent again.
 */
#include "printout/ipp_port.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "printout/ipp_module.h"
#include "printout/pdf.h"

namespace quorvel {
namespace {

const IppModule& ippModule() {
  // Looked up on the first use and kept for the life of the process.
  static const auto* const module =
      static_cast<const IppModule*>(moduleTable("ipp", "the printer connection"));
  return *module;
}

// The pauses between the questions to a busy printer: 1, 2, 4, 8 seconds,
// then 15, up to kBusySeconds in all.
class BusyWait {
 public:
  // Holds a reference, so the function must outlive the wait; here it is the port's own pause_.
  explicit BusyWait(const std::function<void(double)>& pause) : pause_(pause) {}
  // Waits before the next question; false when the time is up.
  bool next() {
    // The pauses 1, 2, 4 and 8 add up to 15, and seven of 15 reach exactly 120. The next would
    // make 135, so a printer that stays busy is asked twelve times.
    if (waited_ + step_ > IppPort::kBusySeconds) return false;
    pause_(step_);
    waited_ += step_;
    step_ = std::min(step_ * 2, 15.0);
    return true;
  }

 private:
  const std::function<void(double)>& pause_;
  double waited_ = 0;
  double step_ = 1;
};

// A token unique to one printout of this run among those of other runs: the
// process, a random number drawn once, and the printout's number.
std::string jobToken(unsigned number) {
  static const unsigned run = std::random_device{}() & 0xffffu;
  char token[32];
  // Process 0x12345 with run 0x00ab and printout 1 gives "34500ab-1".
  std::snprintf(token, sizeof token, "%x%04x-%u", static_cast<unsigned>(::getpid()) & 0xfffu, run,
                number);
  return token;
}

}  // namespace

PrinterStatus statusOfPrinter(int state, bool acceptingJobs,
                              const std::vector<std::string>& reasons) {
  // Paper is checked before the state, so a printer that stopped because it ran out reports the
  // paper and not merely "not ready". "media-empty-error" counts, "media-empty-report" does not.
  for (const std::string& reason : reasons) {
    if ((reason.starts_with("media-empty") || reason.starts_with("media-needed")) &&
        !reason.ends_with("-report") && !reason.ends_with("-warning")) {
      return PrinterStatus::kOutOfPaper;
    }
  }
  return state == kPrinterStopped || !acceptingJobs ? PrinterStatus::kNotReady
                                                    : PrinterStatus::kReady;
}

IppPort::IppPort(Kind kind, std::string target)
    : kind_(kind), target_(std::move(target)), pause_([](double seconds) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      }) {
  // A printer that drops the connection must not end the program.
  ::signal(SIGPIPE, SIG_IGN);
}

PrinterStatus IppPort::printerStatus() {
  BusyWait wait(pause_);
  PrinterAnswer answer = ippModule().askPrinter(kind_, target_);
  while (answer.busy && wait.next()) answer = ippModule().askPrinter(kind_, target_);
  // Also reached when the printer was still busy at the end of the wait.
  if (!answer.answered) return PrinterStatus::kNotReady;
  return statusOfPrinter(answer.state, answer.acceptingJobs, answer.reasons);
}

PrinterStatus IppPort::faultStatus() {
  // A printer that now looks ready still did not take the job, so kReady is turned into kNotReady;
  // passing it on would report the job as sent.
  return printerStatus() == PrinterStatus::kOutOfPaper ? PrinterStatus::kOutOfPaper
                                                       : PrinterStatus::kNotReady;
}

bool IppPort::listedAsHeld() {
  const JobListed listed = ippModule().findJob(kind_, target_, pendingJobName_);
  // Without an answer unsure_ stays set, so the next submitJob asks the list again instead of
  // sending.
  if (listed != JobListed::kUnknown) unsure_ = false;
  return listed == JobListed::kHeld;
}

PrinterStatus IppPort::taken() {
  lastDocument_ = std::move(pendingPdf_);
  lastJobName_ = std::move(pendingJobName_);
  pending_.clear();
  pendingPdf_.clear();
  pendingJobName_.clear();
  unsure_ = false;
  return PrinterStatus::kReady;
}

PrinterStatus IppPort::send(std::string_view bytes, size_t& accepted) {
  // Nothing counts as accepted when the printer is not ready, and checked_ stays false, so a retry
  // asks the printer again.
  accepted = 0;
  if (!checked_) {
    PrinterStatus status = printerStatus();
    if (status != PrinterStatus::kReady) return status;
    checked_ = true;
  }
  bytes_.append(bytes);
  accepted = bytes.size();
  return PrinterStatus::kReady;
}

void IppPort::endJob() {
  checked_ = false;
  // An empty printout leaves an earlier pending one in place.
  if (!bytes_.empty()) {
    pending_ = std::move(bytes_);
    pendingTitle_ = title_.empty() ? printoutTitle(pending_) : title_;
    pendingPdf_.clear();
    // The name is fixed here and kept through retries, since the printer's list is searched for
    // it.
    pendingJobName_ = pendingTitle_ + " " + jobToken(++jobs_);
    unsure_ = false;
  }
  bytes_.clear();
  title_.clear();
}

PrinterStatus IppPort::submitJob() {
  if (pending_.empty()) return PrinterStatus::kReady;
  // Rendered once; a retry sends the same PDF. If rendering fails, the printout stays pending.
  if (pendingPdf_.empty()) {
    try {
      pendingPdf_ = printoutPdf(pending_, pendingTitle_);
    } catch (const std::exception&) {
      return PrinterStatus::kNotReady;
    }
  }
  // Sent before and its answer lost: never sent again while it may be there.
  if (unsure_ && listedAsHeld()) return taken();
  // Still unsure means the list could not be read. Had it answered that the job is not there,
  // unsure_ would be false and the job would be sent below.
  if (unsure_) return faultStatus();
  BusyWait wait(pause_);
  for (;;) {
    const JobReply reply = ippModule().printDocument(kind_, target_, pendingPdf_, pendingJobName_);
    if (reply == JobReply::kTaken) return taken();
    // When the waiting time is used up, this falls through to the fault.
    if (reply == JobReply::kBusy && wait.next()) continue;
    if (reply == JobReply::kLost) {
      unsure_ = true;
      if (listedAsHeld()) return taken();
    }
    // A lost job that the list does not show is not sent again here; that is left to the next
    // call.
    return faultStatus();
  }
}

void IppPort::discardJob() {
  pending_.clear();
  pendingPdf_.clear();
  unsure_ = false;
}

}  // namespace quorvel
