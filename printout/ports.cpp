#include "printout/ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "printout/ipp_port.h"
#include "printout/pdf.h"

namespace quorvel {

std::unique_ptr<PrinterPort> openPrintoutPort(const char* setting) {
  const std::string value = setting ? setting : "";
  if (value.empty()) return std::make_unique<PdfFolderPort>("printouts", true);
  if (value.starts_with("ipp://") || value.starts_with("ipps://")) {
    return std::make_unique<IppPort>(IppPort::kPrinter, value);
  }
  if (value.starts_with("cups:"))
    return std::make_unique<IppPort>(IppPort::kCupsQueue, value.substr(5));
  return std::make_unique<PdfFolderPort>(value, false);
}

std::string pdfNameOf(const std::string& printoutFile) {
  std::string name = printoutFile;
  if (name.ends_with(".prn")) name.resize(name.size() - 4);
  return name + ".pdf";
}

bool writeWholeFile(const std::string& file, std::string_view bytes) {
  const std::string temporary = file + ".tmp";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), file.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

PrinterStatus PdfFolderPort::send(std::string_view bytes, size_t& accepted) {
  PrinterStatus status = raw_.send(bytes, accepted);
  bytes_.append(bytes.substr(0, accepted));
  return status;
}

void PdfFolderPort::endJob() {
  const std::string file = raw_.jobFile();
  raw_.endJob();
  std::string bytes = std::move(bytes_), title = std::move(title_);
  bytes_.clear();
  title_.clear();
  if (file.empty() || bytes.empty()) return;
  // The raw printout is saved whatever becomes of its PDF.
  try {
    writeWholeFile(pdfNameOf(file),
                   printoutPdf(bytes, title.empty() ? printoutTitle(bytes) : title));
  } catch (const std::exception&) {
  }
}

}  // namespace quorvel
