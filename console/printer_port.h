// The printer ports of the real program. QUORVEL_PRINTER chooses where
// printouts go:
//   unset           each printout becomes a new file in printouts/ of the
//                   data directory (created when needed);
//   a folder        the same, in that folder;
//   a character     the bytes go to it raw (a parallel or USB printer);
//   device          its status, where the driver reports one, tells "out of
//                   paper" and "not ready";
//   a FIFO          the bytes go to the program reading it; none reading it
//                   is "not ready";
//   anything else   a regular file (existing or not) the bytes are appended to.
// A write that fails (also a FIFO whose reader went away) is "not ready". Every send after a
// failure opens the destination again, so a printer switched back on, a freed disk or a mended path
// works without leaving the program. A printer or a FIFO gets each send as it comes; a regular file
// gets the lines of a printout in writes of up to kFileBatch bytes and the rest when the printout
// ends (submitJob), so that a printout costs a few system calls, not one a line.
#pragma once

#include <memory>
#include <string>

#include "base/file_system.h"
#include "console/printer.h"

namespace quorvel {

// The port for the value of QUORVEL_PRINTER (null when unset).
std::unique_ptr<PrinterPort> openPrinterPort(FileSystem& fs, const char* setting);

// Where `path` sends bytes, decided anew at every opening.
class DestinationPort : public PrinterPort {
 public:
  // `defaultFolder`: `path` is the printouts folder, created when missing.
  DestinationPort(FileSystem& fs, std::string path, bool defaultFolder);
  ~DestinationPort() override;

  // Bytes that go to a regular file wait, kFileBatch at most (the whole send is always taken);
  // a send that finds that many waiting writes them first, and is not ready when that fails.
  static constexpr size_t kFileBatch = 64 * 1024;

  PrinterStatus send(std::string_view bytes, size_t& accepted) override;
  void endJob() override;
  // Writes what waits of the printout just ended; not ready (and it still waits) when that fails.
  PrinterStatus submitJob() override;
  // The printout ended without being sent whole: what waits of it gets one try.
  void discardJob() override;
  // False for a folder: each printout is a file of its own.
  bool continuousPaper() const override;
  // The file the printout in progress goes to in a folder ("" when none).
  const std::string& jobFile() const { return jobFile_; }

 private:
  bool open();
  void close();
  PrinterStatus deviceStatus() const;
  // Writes `bytes`; how many went (fewer than all: the port is closed, the destination refused).
  size_t writeAll(std::string_view bytes);
  // Writes what waits; false when that fails, with what was not written still waiting.
  bool writeWaiting();
  // After the printout ended and what waited of it went (or was dropped): the next send opens the
  // destination again (a new file in a folder).
  void finishJob();

  FileSystem& fs_;
  std::string path_;
  bool defaultFolder_;
  bool device_ = false;  // the path named a character device at start
  int fd_ = -1;
  bool fdIsDevice_ = false;
  bool fdIsFile_ = false;  // a regular file: sends wait in waiting_
  std::string waiting_;    // bytes taken for the file, not yet written
  bool jobEnded_ = false;  // endJob came: the next send begins a new printout
  std::string jobFile_;    // the file of this printout in a folder
};

// The name of the next printout in `folder`: printout-NNNNNN.prn, numbered
// one above the highest there, so that names sort in the order printed.
std::string nextPrintoutName(FileSystem& fs, const std::string& folder);

}  // namespace quorvel
