// Printing to an IPP printer or a CUPS queue through libcups: each printout
// is collected, rendered as a PDF at its end and sent as one job titled after
// it. Before the first byte of a printout is taken the printer is asked its
// state, so that a printer that cannot be reached, is stopped or not accepting
// jobs reports "not ready" and one out of paper "out of paper" while the
// printout is still being made; a printout that then cannot be sent is kept
// and sent whole when the fault dialogue retries. No step waits longer than a
// few seconds for the printer.
//
// A printer that answers that it is busy (printing, as many do for a while
// after each job) is not at fault: it is asked again after a pause, the
// pauses growing, for up to kBusySeconds before the fault dialogue comes up.
// Each job is named by its title and a token of its own; when the answer to
// a job sent is lost, the printer's list of this user's jobs tells whether it
// holds the job, and the job is sent again only when it does not.
#pragma once

#include <functional>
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

  // The PDF of the last printout the printer accepted, and its job's name.
  const std::string& lastDocument() const { return lastDocument_; }
  const std::string& lastJobName() const { return lastJobName_; }

  static constexpr double kBusySeconds = 120;
  // How the port waits for a busy printer: real time unless replaced (tests
  // pass a virtual clock).
  void setPause(std::function<void(double seconds)> pause) { pause_ = std::move(pause); }

 private:
  PrinterStatus printerStatus();
  // The fault of a printer that did not take the pending printout.
  PrinterStatus faultStatus();
  // Whether the printer's job list holds the pending printout; clears
  // unsure_ when the printer answered.
  bool listedAsHeld();
  PrinterStatus taken();

  Kind kind_;
  std::string target_;
  std::string bytes_;     // the printout in progress
  std::string title_;     // its title, when it was given one
  bool checked_ = false;  // the printer was found ready for it
  std::string pending_;   // a printout ended and not yet sent
  std::string pendingTitle_;
  std::string pendingPdf_;      // its PDF, once made
  std::string pendingJobName_;  // its title and its token
  bool unsure_ = false;         // it was sent and the answer was lost
  unsigned jobs_ = 0;           // printouts ended, for the tokens
  std::string lastDocument_;
  std::string lastJobName_;
  std::function<void(double)> pause_;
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
