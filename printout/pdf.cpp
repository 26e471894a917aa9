/*
 * Turns printouts into PDF bytes and picks titles for them. Drawing and paper lookups go through
 * the function table of a separately loaded module, while interpreting the printer bytes stays
 * here. Rendering passes the module a callback that feeds it pages one by one, and a non-empty
 * error string coming back becomes a Failure.
 */
#include "printout/pdf.h"

#include <cstdlib>

#include "base/failure.h"
#include "console/cp437.h"
#include "console/printer.h"
#include "printout/pdf_module.h"

namespace quorvel {
namespace {

const PdfModule& pdfModule() {
  // Looked up on the first call and kept, so a run that makes no PDF never loads the module; if
  // the lookup throws, the next call tries again.
  static const auto* const module =
      static_cast<const PdfModule*>(moduleTable("pdf", "the PDF maker"));
  return *module;
}

}  // namespace

PaperSize systemPaperSize() { return pdfModule().systemPaperSize(); }

const char* unknownPaperSetting() {
  const char* setting = std::getenv("PAPERSIZE");
  return setting && !pdfModule().knownPaper(setting) ? setting : nullptr;
}

std::string renderPdf(const PrintedPrintout& printout, const PaperSize& paper,
                      std::string_view title) {
  std::string pdf;
  const std::string error = pdfModule().render(
      [&](const std::function<void(PrintedPage&)>& draw) {
        // Copied because draw takes a modifiable page and the printout is const.
        for (PrintedPage page : printout.pages) draw(page);
      },
      printout.pageLength, paper, title, pdf);
  if (!error.empty()) throw Failure(error);
  return pdf;
}

std::string renderPdfByPages(std::string_view bytes, const PaperSize& paper, std::string_view title,
                             PrintedPrintout& printout) {
  // A first reading for the page length in force at the end, which every
  // page is drawn with, and for what the printout prints.
  bool printsSomething = false;
  printout = interpretPages(bytes, [&](PrintedPage&) { printsSomething = true; });
  if (!printsSomething) return {};
  std::string pdf;
  const std::string error = pdfModule().render(
      [&](const std::function<void(PrintedPage&)>& draw) { interpretPages(bytes, draw); },
      printout.pageLength, paper, title, pdf);
  if (!error.empty()) throw Failure(error);
  return pdf;
}

std::string printoutTitle(std::string_view bytes) {
  const PrintedPrintout printout = interpretPrintout(bytes, 1);
  std::string line;
  if (!printout.pages.empty()) {
    const auto& glyphs = printout.pages[0].glyphs;
    int32_t y = -1, x = 0;
    for (const PrintedGlyph& g : glyphs) {
      if (g.byte <= ' ' || (g.byte >= 176 && g.byte <= 223)) continue;
      if (y < 0) y = g.y;
      if (g.y != y) continue;
      // A gap wider than half a character becomes one space, however wide: after a glyph at 0 of
      // width 100, one at 151 gets a space, one at 150 does not.
      if (!line.empty() && g.x > x + g.width / 2) line += ' ';
      line += static_cast<char>(g.byte);
      x = g.x + g.width;
      // Counted in CP437 bytes, before the UTF-8 conversion, so the cut never splits a character.
      if (line.size() >= 60) break;
    }
  }
  return std::string(kJobTitlePrefix) +
         (line.empty() ? std::string("printout") : cp437ToUtf8(line));
}

std::string printoutPdf(std::string_view bytes, std::string_view title) {
  return renderPdf(interpretPrintout(bytes), systemPaperSize(), title);
}

}  // namespace quorvel
