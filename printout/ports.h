// The printer ports that need the printer emulator, and the choice among all
// ports by QUORVEL_PRINTER:
//   unset or a folder   each printout as printout-NNNNNN.prn (its raw bytes)
//                       and printout-NNNNNN.pdf beside it, both 0600 (unset:
//                       the folder printouts/, created when needed);
//   ipp://... ipps://...  that IPP printer, sent each printout as a PDF;
//   cups:NAME, cups:    that CUPS queue (cups: alone: the default one);
//   anything else       raw, as console/printer_port.h describes.
#pragma once

#include <memory>
#include <string>

#include "console/printer_port.h"

namespace quorvel {

std::unique_ptr<PrinterPort> openPrintoutPort(const char* setting);

// The raw destination of `path` (printer_port.h), and a PDF beside each
// printout it saves in a folder.
class PdfFolderPort : public PrinterPort {
 public:
  PdfFolderPort(std::string path, bool defaultFolder) : raw_(std::move(path), defaultFolder) {}

  PrinterStatus send(std::string_view bytes, size_t& accepted) override;
  void nameJob(std::string_view title) override { title_ = title; }
  void endJob() override;
  bool continuousPaper() const override { return raw_.continuousPaper(); }

 private:
  DestinationPort raw_;
  std::string bytes_;  // the printout in progress
  std::string title_;  // its title, when it was given one
};

// The PDF name of a saved printout: its name with ".pdf" for ".prn".
std::string pdfNameOf(const std::string& printoutFile);

}  // namespace quorvel
