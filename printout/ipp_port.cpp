#include "printout/ipp_port.h"

#include <cups/cups.h>
#include <signal.h>

#include <memory>
#include <vector>

#include "printout/pdf.h"

namespace quorvel {
namespace {

constexpr int kConnectMilliseconds = 3000;
constexpr double kReplySeconds = 5;

// Gives up a request once the printer has been silent for kReplySeconds.
int giveUp(http_t*, void*) { return 0; }

bool succeeded() { return cupsLastError() <= IPP_STATUS_OK_CONFLICTING; }

}  // namespace

PrinterStatus statusOfPrinter(int state, bool acceptingJobs,
                              const std::vector<std::string>& reasons) {
  for (const std::string& reason : reasons) {
    if ((reason.starts_with("media-empty") || reason.starts_with("media-needed")) &&
        !reason.ends_with("-report") && !reason.ends_with("-warning")) {
      return PrinterStatus::kOutOfPaper;
    }
  }
  return state == IPP_PSTATE_STOPPED || !acceptingJobs ? PrinterStatus::kNotReady
                                                       : PrinterStatus::kReady;
}

struct IppPort::Connection {
  http_t* http = nullptr;
  std::string uri;
  std::string resource;
  ~Connection() {
    if (http) httpClose(http);
  }

  // Connects to the printer or the queue; false when it cannot be reached.
  bool open(Kind kind, const std::string& target) {
    char resourceText[1024] = "/";
    if (kind == kPrinter) {
      char scheme[32], user[256], host[256];
      int port = 0;
      if (httpSeparateURI(HTTP_URI_CODING_ALL, target.c_str(), scheme, sizeof scheme, user,
                          sizeof user, host, sizeof host, &port, resourceText,
                          sizeof resourceText) < HTTP_URI_STATUS_OK) {
        return false;
      }
      const bool secure = std::string(scheme) == "ipps";
      http = httpConnect2(host, port, nullptr, AF_UNSPEC,
                          secure ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1,
                          kConnectMilliseconds, nullptr);
      uri = target;
    } else {
      cups_dest_t* dest =
          cupsGetNamedDest(CUPS_HTTP_DEFAULT, target.empty() ? nullptr : target.c_str(), nullptr);
      if (!dest) return false;
      const char* supported =
          cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
      uri = supported ? supported : "";
      http = cupsConnectDest(dest, CUPS_DEST_FLAGS_NONE, kConnectMilliseconds, nullptr,
                             resourceText, sizeof resourceText, nullptr, nullptr);
      cupsFreeDests(1, dest);
    }
    resource = resourceText;
    if (http) httpSetTimeout(http, kReplySeconds, giveUp, nullptr);
    return http && !uri.empty();
  }

  ipp_t* request(ipp_op_t operation) const {
    ipp_t* r = ippNewRequest(operation);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
  }
};

IppPort::IppPort(Kind kind, std::string target) : kind_(kind), target_(std::move(target)) {
  // A printer that drops the connection must not end the program.
  ::signal(SIGPIPE, SIG_IGN);
}

PrinterStatus IppPort::printerStatus() {
  Connection c;
  if (!c.open(kind_, target_)) return PrinterStatus::kNotReady;
  ipp_t* r = c.request(IPP_OP_GET_PRINTER_ATTRIBUTES);
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                        "printer-is-accepting-jobs"};
  ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  ipp_t* response = cupsDoRequest(c.http, r, c.resource.c_str());
  PrinterStatus status = PrinterStatus::kNotReady;
  if (response && succeeded()) {
    std::vector<std::string> reasons;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(a); ++i) reasons.push_back(ippGetString(a, i, nullptr));
    }
    ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    status = statusOfPrinter(state ? ippGetInteger(state, 0) : IPP_PSTATE_IDLE,
                             !accepting || ippGetBoolean(accepting, 0), reasons);
  }
  ippDelete(response);
  return status;
}

PrinterStatus IppPort::printDocument(const std::string& pdf, const std::string& title) {
  Connection c;
  if (!c.open(kind_, target_)) return PrinterStatus::kNotReady;
  ipp_t* r = c.request(IPP_OP_PRINT_JOB);
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  // The length counts the request and the document after it.
  http_status_t sent = cupsSendRequest(c.http, r, c.resource.c_str(), ippLength(r) + pdf.size());
  ippDelete(r);
  if (sent == HTTP_STATUS_CONTINUE) {
    sent = cupsWriteRequestData(c.http, pdf.data(), pdf.size());
  }
  if (sent != HTTP_STATUS_CONTINUE) return PrinterStatus::kNotReady;
  ipp_t* response = cupsGetResponse(c.http, c.resource.c_str());
  const bool ok = response && succeeded();
  ippDelete(response);
  return ok ? PrinterStatus::kReady : PrinterStatus::kNotReady;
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
