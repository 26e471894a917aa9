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
  int state = 3;          // printer-state: 3 idle, 4 processing, 5 stopped
  bool acceptingJobs = true;
  std::vector<std::string> reasons;  // printer-state-reasons
};

struct IppModule {
  // Asks the printer or queue `target` (IppPort's constructor) its state.
  PrinterAnswer (*askPrinter)(IppPort::Kind kind, const std::string& target);
  // Sends `pdf` as one job titled `title`; true when the printer took it.
  bool (*printDocument)(IppPort::Kind kind, const std::string& target, const std::string& pdf,
                        const std::string& title);
};

}  // namespace quorvel

extern "C" QUORVEL_MODULE_EXPORT const quorvel::IppModule quorvel_ipp_module;
