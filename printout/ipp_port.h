// Printing to an IPP printer or a CUPS queue through libcups: each printout
// is collected, rendered as a PDF at its end and sent as one job titled after
// it. Before the first byte of a printout is taken the printer is asked its
// state, so that a printer that cannot be reached, is stopped or not accepting
// jobs reports "not ready" and one out of paper "out of paper" while the
// printout is still being made; a printout that then cannot be sent is kept
// and sent whole when the fault dialogue retries. No step waits longer than a
// few seconds for the printer.
#pragma once

#include <string>
#include <vector>

#include "console/printer.h"

namespace quorvel {

class IppPort : public PrinterPort {
 public:
  enum Kind { kPrinter, kCupsQueue };
  // kPrinter: `target` is an ipp:// or ipps:// URI; kCupsQueue: the name of
  // a CUPS queue, empty for the default one.
  IppPort(Kind kind, std::string target);

  PrinterStatus send(std::string_view bytes, size_t& accepted) override;
  void nameJob(std::string_view title) override { title_ = title; }
  void endJob() override;
  PrinterStatus submitJob() override;
  void discardJob() override;
  bool continuousPaper() const override { return false; }

  // The PDF of the last printout the printer accepted.
  const std::string& lastDocument() const { return lastDocument_; }

 private:
  PrinterStatus printerStatus();
  PrinterStatus printDocument(const std::string& pdf, const std::string& title);

  Kind kind_;
  std::string target_;
  std::string bytes_;     // the printout in progress
  std::string title_;     // its title, when it was given one
  bool checked_ = false;  // the printer was found ready for it
  std::string pending_;   // a printout ended and not yet sent
  std::string pendingTitle_;
  std::string lastDocument_;
};

// printer-state of a stopped printer.
inline constexpr int kPrinterStopped = 5;

// What a printer's IPP state tells: "out of paper" for media empty or needed
// (not a mere report or warning of it), "not ready" for a stopped printer or
// one not accepting jobs. `state` is printer-state (3 idle, 4 processing, 5
// stopped).
PrinterStatus statusOfPrinter(int state, bool acceptingJobs,
                              const std::vector<std::string>& reasons);

}  // namespace quorvel
