#include "printout/render_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "base/failure.h"
#include "base/whole_file.h"
#include "printout/pdf.h"

namespace quorvel {
namespace {

// Larger than any printout of the program by far.
constexpr size_t kMaxInput = 64 << 20;

}  // namespace

int renderCommand(const std::string& in, const std::string& out) {
  std::FILE* file = std::fopen(in.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "quorvel: %s: %s\n", in.c_str(), std::strerror(errno));
    return 1;
  }
  std::string bytes;
  char buffer[1 << 16];
  size_t n = 0;
  while (bytes.size() <= kMaxInput && (n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, n);
  }
  const bool readError = std::ferror(file);
  std::fclose(file);
  if (readError) {
    std::fprintf(stderr, "quorvel: %s: cannot be read\n", in.c_str());
    return 1;
  }
  if (bytes.size() > kMaxInput) {
    std::fprintf(stderr, "quorvel: %s: larger than %zu MB, not a printout\n", in.c_str(),
                 kMaxInput >> 20);
    return 1;
  }
  if (const char* paper = unknownPaperSetting()) {
    std::fprintf(stderr, "quorvel: PAPERSIZE=\"%s\" names no paper; the system's paper is used\n",
                 paper);
  }
  PrintedPrintout printout;
  std::string pdf;
  try {
    pdf = renderPdfByPages(bytes, systemPaperSize(), printoutTitle(bytes), printout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quorvel: %s: %s\n", out.c_str(), e.what());
    return 1;
  }
  if (pdf.empty()) {
    std::fprintf(stderr, "quorvel: %s: prints nothing; no PDF made\n", in.c_str());
    return 1;
  }
  try {
    replaceWholeFile(out, pdf, 0600);
  } catch (const Failure& e) {
    std::fprintf(stderr, "quorvel: %s: cannot be written: %s\n", out.c_str(),
                 std::strerror(e.error()));
    return 1;
  }
  if (printout.pageLimitReached) {
    std::fprintf(stderr, "quorvel: %s: more than %zu pages; %s holds the first %zu\n", in.c_str(),
                 kMaxPages, out.c_str(), kMaxPages);
    return 1;
  }
  return 0;
}

}  // namespace quorvel
