/*
 * Turns a saved printout into a PDF in strict order: read the input, refuse an output that is the
 * same file, render in memory, then write. The output is replaced only after a complete, non-empty
 * PDF exists, so an earlier error leaves it as it was. Each failure prints one line to stderr and
 * returns 1.
 */
#include "printout/render_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "base/failure.h"
#include "printout/pdf.h"
#include "records/whole_file.h"

namespace quorvel {
namespace {

// Larger than any printout of the program by far.
constexpr size_t kMaxInput = 64 << 20;

// True when `a` and `b` name one file.
bool sameFile(FileSystem& fs, const std::string& a, const std::string& b) {
  // Device and inode are compared, so two spellings of a path or two hard links match. When either
  // stat fails, as for an output not made yet, the answer is false.
  struct stat sa, sb;
  return fs.stat(a.c_str(), &sa) == 0 && fs.stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

int renderCommand(FileSystem& fs, const std::string& in, const std::string& out) {
  std::string bytes;
  try {
    bytes = readWholeFile(fs, in, kMaxInput, Readable::kAnyFile, "any printout");
  } catch (const Failure& e) {
    std::fprintf(stderr, "quorvel: %s\n", e.what());
    return 1;
  }
  if (sameFile(fs, in, out)) {
    std::fprintf(stderr, "quorvel: %s: will not write the PDF over the printout it is made of\n",
                 out.c_str());
    return 1;
  }
  // Only a warning: rendering goes on and the exit status is not changed.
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
    replaceWholeFile(fs, out, pdf);
  } catch (const Failure& e) {
    std::fprintf(stderr, "quorvel: %s\n", e.what());
    return 1;
  }
  // Tested after the write, so the shortened PDF is kept although the status is 1.
  if (printout.pageLimitReached) {
    std::fprintf(stderr, "quorvel: %s: more than %zu pages; %s holds the first %zu\n", in.c_str(),
                 kMaxPages, out.c_str(), kMaxPages);
    return 1;
  }
  return 0;
}

}  // namespace quorvel
