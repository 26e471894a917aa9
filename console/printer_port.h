// The printer ports of the real program. QUORVEL_PRINTER chooses where
// printouts go:
//   unset           each printout becomes a new file in printouts/ of the
//                   data directory (created when needed);
//   a folder        the same, in that folder;
//   a character     the bytes go to it raw (a parallel or USB printer);
//   device          its status, where the driver reports one, tells "out of
//                   paper" and "not ready";
//   anything else   a regular file (existing or not) the bytes are appended to.
// A write that fails is "not ready". Every send after a failure opens the
// destination again, so a printer switched back on, a freed disk or a mended
// path works without leaving the program.
#pragma once

#include <memory>
#include <string>

#include "console/printer.h"

namespace quorvel {

// The port for the value of QUORVEL_PRINTER (null when unset).
std::unique_ptr<PrinterPort> openPrinterPort(const char* setting);

// Where `path` sends bytes, decided anew at every opening.
class DestinationPort : public PrinterPort {
 public:
  // `defaultFolder`: `path` is the printouts folder, created when missing.
  DestinationPort(std::string path, bool defaultFolder);
  ~DestinationPort() override;

  PrinterStatus send(std::string_view bytes, size_t& accepted) override;
  void endJob() override;
  // False for a folder: each printout is a file of its own.
  bool continuousPaper() const override;
  // The file the printout in progress goes to in a folder ("" when none).
  const std::string& jobFile() const { return jobFile_; }

 private:
  bool open();
  void close();
  PrinterStatus deviceStatus() const;

  std::string path_;
  bool defaultFolder_;
  bool device_ = false;  // the path named a character device at start
  int fd_ = -1;
  bool fdIsDevice_ = false;
  std::string jobFile_;  // the file of this printout in a folder
};

// The name of the next printout in `folder`: printout-NNNNNN.prn, numbered
// one above the highest there, so that names sort in the order printed.
std::string nextPrintoutName(const std::string& folder);

}  // namespace quorvel
