// What the printer module (ipp_module.cpp: libcups) does for IppPort: the two
// requests the port makes of an IPP printer or a CUPS queue.
#pragma once

#include <string>
#include <vector>

#include "base/modules.h"
#include "printout/ipp_port.h"

namespace quorvel {

// A printer's answer to the question of its state.
struct PrinterAnswer {
  bool answered = false;  // false: it cannot be reached or did not answer
  bool busy = false;      // it answered that it is busy now: ask again later
  int state = 3;          // printer-state: 3 idle, 4 processing, 5 stopped
  bool acceptingJobs = true;
  std::vector<std::string> reasons;  // printer-state-reasons
};

// What became of a job sent.
enum class JobReply {
  kTaken,    // the printer answered that it took the job
  kBusy,     // it answered that it is busy (server-error-busy, -service-unavailable)
  kRefused,  // it could not be reached, or answered with another error: not taken
  kLost,     // no answer came after the job went out: it may hold the job
};

// What the printer's list of this user's jobs says of a job.
enum class JobListed { kHeld, kNotHeld, kUnknown };

struct IppModule {
  // Asks the printer or queue `target` (IppPort's constructor) its state.
  PrinterAnswer (*askPrinter)(IppPort::Kind kind, const std::string& target);
  // Sends `pdf` as one job named `jobName`.
  JobReply (*printDocument)(IppPort::Kind kind, const std::string& target, const std::string& pdf,
                            const std::string& jobName);
  // Whether the printer's jobs of this user (Get-Jobs, my-jobs) hold one named
  // `jobName`; kUnknown when the printer did not answer.
  JobListed (*findJob)(IppPort::Kind kind, const std::string& target, const std::string& jobName);
};

}  // namespace quorvel

extern "C" QUORVEL_MODULE_EXPORT const quorvel::IppModule quorvel_ipp_module;
