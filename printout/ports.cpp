#include "printout/ports.h"

#include "printout/ipp_port.h"
#include "printout/pdf.h"
#include "records/whole_file.h"

namespace quorvel {

std::unique_ptr<PrinterPort> openPrintoutPort(FileSystem& fs, const char* setting) {
  const std::string value = setting ? setting : "";
  if (value.empty()) return std::make_unique<PdfFolderPort>(fs, "printouts", true);
  if (value.starts_with("ipp://") || value.starts_with("ipps://")) {
    return std::make_unique<IppPort>(IppPort::kPrinter, value);
  }
  if (value.starts_with("cups:"))
    return std::make_unique<IppPort>(IppPort::kCupsQueue, value.substr(5));
  return std::make_unique<PdfFolderPort>(fs, value, false);
}

std::string pdfNameOf(const std::string& printoutFile) {
  std::string name = printoutFile;
  if (name.ends_with(".prn")) name.resize(name.size() - 4);
  return name + ".pdf";
}

PrinterStatus PdfFolderPort::send(std::string_view bytes, size_t& accepted) {
  PrinterStatus status = raw_.send(bytes, accepted);
  // Only a printout saved in a folder gets a PDF: only its bytes are kept.
  if (!raw_.jobFile().empty()) bytes_.append(bytes.substr(0, accepted));
  return status;
}

void PdfFolderPort::endJob() {
  const std::string file = raw_.jobFile();
  raw_.endJob();
  std::string bytes = std::move(bytes_), title = std::move(title_);
  bytes_.clear();
  title_.clear();
  pdfFailure_.clear();
  if (file.empty() || bytes.empty()) return;
  // The raw printout is saved whatever becomes of its PDF.
  pdfFile_ = pdfNameOf(file);
  pdf_ = printoutPdf(bytes, title.empty() ? printoutTitle(bytes) : title);
}

PrinterStatus PdfFolderPort::submitJob() {
  const PrinterStatus raw = raw_.submitJob();  // the raw printout first: it is saved in any case
  if (raw != PrinterStatus::kReady) return raw;
  if (pdfFile_.empty()) return PrinterStatus::kReady;
  try {
    replaceWholeFile(fs_, pdfFile_, pdf_);
  } catch (const std::exception& e) {
    pdfFailure_ = e.what();
    return PrinterStatus::kNotReady;  // the dialogue: a key tries again, S goes without
  }
  discardJob();
  return PrinterStatus::kReady;
}

void PdfFolderPort::discardJob() {
  raw_.discardJob();
  pdfFile_.clear();
  pdf_.clear();
}

}  // namespace quorvel
