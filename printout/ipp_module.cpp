// The printer module: IPP requests through libcups. No step waits longer than
// a few seconds for the printer.
#include "printout/ipp_module.h"

#include <cups/cups.h>

namespace quorvel {
namespace {

// Bounds making the connection only; waiting for an answer afterwards is bounded by kReplySeconds.
constexpr int kConnectMilliseconds = 3000;
constexpr double kReplySeconds = 5;

// Gives up a request once the printer has been silent for kReplySeconds.
int giveUp(http_t*, void*) { return 0; }

// Reads the status libcups keeps from the latest request, so it must be called before another
// request replaces it. The successful IPP statuses are the lowest values, ending at
// OK_CONFLICTING.
bool succeeded() { return cupsLastError() <= IPP_STATUS_OK_CONFLICTING; }

// Callers also check that a response came, because libcups can set an error status by itself when
// the printer sent nothing.
bool busy() {
  return cupsLastError() == IPP_STATUS_ERROR_BUSY ||
         cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
}

// Owns one HTTP connection for the length of a request, so every early return closes it. Copying
// is disabled because two copies would close the same connection twice.
struct Connection {
  http_t* http = nullptr;
  std::string uri;
  std::string resource;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (http) httpClose(http);
  }

  // Connects to the printer or the queue; false when it cannot be reached.
  bool open(IppPort::Kind kind, const std::string& target) {
    char resourceText[1024] = "/";
    if (kind == IppPort::kPrinter) {
      char scheme[32], user[256], host[256];
      int port = 0;
      if (httpSeparateURI(HTTP_URI_CODING_ALL, target.c_str(), scheme, sizeof scheme, user,
                          sizeof user, host, sizeof host, &port, resourceText,
                          sizeof resourceText) < HTTP_URI_STATUS_OK) {
        // Negative results are errors, such as a malformed URI or a part too long for its buffer;
        // positive ones are only warnings, such as a missing resource, and pass.
        return false;
      }
      // With ipps the connection is encrypted from the start; with ipp it is encrypted only when
      // the server asks for it.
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
      // The option's text belongs to dest, so it is copied before cupsFreeDests. A queue without
      // this option leaves uri empty, and open then returns false even if the connection was made.
      uri = supported ? supported : "";
      http = cupsConnectDest(dest, CUPS_DEST_FLAGS_NONE, kConnectMilliseconds, nullptr,
                             resourceText, sizeof resourceText, nullptr, nullptr);
      cupsFreeDests(1, dest);
    }
    resource = resourceText;
    if (http) httpSetTimeout(http, kReplySeconds, giveUp, nullptr);
    return http && !uri.empty();
  }

  // ippNewRequest has already put in the charset and language, which IPP requires first, with the
  // target URI next; callers add their own attributes after these. The request belongs to the
  // caller until cupsDoRequest takes it.
  ipp_t* request(ipp_op_t operation) const {
    ipp_t* r = ippNewRequest(operation);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
  }
};

PrinterAnswer askPrinter(IppPort::Kind kind, const std::string& target) {
  PrinterAnswer answer;
  Connection c;
  // The default answer has answered false, which is how an unreachable printer is reported.
  if (!c.open(kind, target)) return answer;
  ipp_t* r = c.request(IPP_OP_GET_PRINTER_ATTRIBUTES);
  static const char* const kWanted[] = {"printer-state", "printer-state-reasons",
                                        "printer-is-accepting-jobs"};
  ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kWanted);
  // cupsDoRequest frees the request itself, so only the response is deleted below.
  ipp_t* response = cupsDoRequest(c.http, r, c.resource.c_str());
  // A busy reply sets busy but leaves answered false, since it says nothing of the printer's
  // state.
  answer.busy = response && busy();
  if (response && succeeded()) {
    answer.answered = true;
    if (ipp_attribute_t* a = ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < ippGetCount(a); ++i)
        answer.reasons.emplace_back(ippGetString(a, i, nullptr));
    }
    // An attribute the printer leaves out keeps its default from PrinterAnswer: idle, accepting
    // jobs and no reasons.
    if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
      answer.state = ippGetInteger(state, 0);
    if (ipp_attribute_t* accepting =
            ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
      answer.acceptingJobs = ippGetBoolean(accepting, 0);
  }
  ippDelete(response);
  return answer;
}

JobReply printDocument(IppPort::Kind kind, const std::string& target, const std::string& pdf,
                       const std::string& jobName) {
  Connection c;
  // Nothing has gone out yet, so the job is surely not held and may be sent again.
  if (!c.open(kind, target)) return JobReply::kRefused;
  ipp_t* r = c.request(IPP_OP_PRINT_JOB);
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, jobName.c_str());
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  // The length counts the request and the document after it.
  http_status_t sent = cupsSendRequest(c.http, r, c.resource.c_str(), ippLength(r) + pdf.size());
  // Unlike cupsDoRequest, cupsSendRequest leaves the request with the caller.
  ippDelete(r);
  // The document follows only when the server says to continue; otherwise the response read next
  // tells why not. The result of the job comes from that response, not from this write.
  if (sent == HTTP_STATUS_CONTINUE) cupsWriteRequestData(c.http, pdf.data(), pdf.size());
  ipp_t* response = cupsGetResponse(c.http, c.resource.c_str());
  JobReply reply = JobReply::kLost;  // from the first byte on, the printer may hold it
  if (response && succeeded()) {
    reply = JobReply::kTaken;
  } else if (response && busy()) {
    // Busy must be told apart before the general refusal, because the port waits and asks again
    // only for kBusy.
    reply = JobReply::kBusy;
  } else if (response) {
    reply = JobReply::kRefused;
  }
  ippDelete(response);
  return reply;
}

JobListed findJob(IppPort::Kind kind, const std::string& target, const std::string& jobName) {
  Connection c;
  if (!c.open(kind, target)) return JobListed::kUnknown;
  ipp_t* r = c.request(IPP_OP_GET_JOBS);
  // Finished jobs are asked for as well; by default Get-Jobs lists only unfinished ones, and a job
  // already printed would look as if it had not arrived.
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddBoolean(r, IPP_TAG_OPERATION, "my-jobs", 1);
  ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-name");
  ipp_t* response = cupsDoRequest(c.http, r, c.resource.c_str());
  // An answered request starts as kNotHeld and becomes kHeld at the first matching name, which
  // ends the loop. Without a good answer it stays kUnknown and the loop does not run.
  JobListed listed = response && succeeded() ? JobListed::kNotHeld : JobListed::kUnknown;
  for (ipp_attribute_t* a = response ? ippFindAttribute(response, "job-name", IPP_TAG_NAME)
                                     : nullptr;
       a && listed == JobListed::kNotHeld;
       a = ippFindNextAttribute(response, "job-name", IPP_TAG_NAME)) {
    if (const char* name = ippGetString(a, 0, nullptr); name && jobName == name) {
      listed = JobListed::kHeld;
    }
  }
  ippDelete(response);
  return listed;
}

}  // namespace
}  // namespace quorvel

// C linkage keeps the symbol's name unmangled, so the table can be found by that plain name.
extern "C" QUORVEL_MODULE_EXPORT const quorvel::IppModule quorvel_ipp_module = {
    quorvel::askPrinter, quorvel::printDocument, quorvel::findJob};
