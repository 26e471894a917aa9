#include "printout/ipp_port.h"

#include <signal.h>

#include <memory>
#include <vector>

#include "printout/ipp_module.h"
#include "printout/pdf.h"

namespace quorvel {
namespace {

const IppModule& ippModule() {
  static const auto* const module =
      static_cast<const IppModule*>(moduleTable("ipp", "the printer connection"));
  return *module;
}

}  // namespace

PrinterStatus statusOfPrinter(int state, bool acceptingJobs,
                              const std::vector<std::string>& reasons) {
  for (const std::string& reason : reasons) {
    if ((reason.starts_with("media-empty") || reason.starts_with("media-needed")) &&
        !reason.ends_with("-report") && !reason.ends_with("-warning")) {
      return PrinterStatus::kOutOfPaper;
    }
  }
  return state == kPrinterStopped || !acceptingJobs ? PrinterStatus::kNotReady
                                                    : PrinterStatus::kReady;
}

IppPort::IppPort(Kind kind, std::string target) : kind_(kind), target_(std::move(target)) {
  // A printer that drops the connection must not end the program.
  ::signal(SIGPIPE, SIG_IGN);
}

PrinterStatus IppPort::printerStatus() {
  const PrinterAnswer answer = ippModule().askPrinter(kind_, target_);
  if (!answer.answered) return PrinterStatus::kNotReady;
  return statusOfPrinter(answer.state, answer.acceptingJobs, answer.reasons);
}

PrinterStatus IppPort::printDocument(const std::string& pdf, const std::string& title) {
  return ippModule().printDocument(kind_, target_, pdf, title) ? PrinterStatus::kReady
                                                               : PrinterStatus::kNotReady;
}

PrinterStatus IppPort::send(std::string_view bytes, size_t& accepted) {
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
  if (!bytes_.empty()) {
    pending_ = std::move(bytes_);
    pendingTitle_ = title_.empty() ? printoutTitle(pending_) : title_;
  }
  bytes_.clear();
  title_.clear();
}

PrinterStatus IppPort::submitJob() {
  if (pending_.empty()) return PrinterStatus::kReady;
  std::string pdf;
  try {
    pdf = printoutPdf(pending_, pendingTitle_);
  } catch (const std::exception&) {
    return PrinterStatus::kNotReady;
  }
  PrinterStatus status = printDocument(pdf, pendingTitle_);
  if (status == PrinterStatus::kReady) {
    lastDocument_ = std::move(pdf);
    pending_.clear();
  } else if (printerStatus() == PrinterStatus::kOutOfPaper) {
    status = PrinterStatus::kOutOfPaper;
  }
  return status;
}

void IppPort::discardJob() { pending_.clear(); }

}  // namespace quorvel
