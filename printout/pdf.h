// Pages of placed characters (escp.h) as a PDF: DejaVu Sans Mono embedded,
// the text selectable and searchable, each character exactly as wide as the
// pitch it was printed in; box-drawing, block and shade characters drawn as
// strokes and fills that fill their cell, so that borders join at any pitch
// and line spacing. The 8-inch carriage and the printer's page are centred
// on the paper and scaled down just enough to keep a margin on every side.
#pragma once

#include <string>
#include <string_view>

#include "printout/escp.h"

namespace quorvel {

// A paper size in points (1/72 inch).
struct PaperSize {
  double width = 612;  // Letter
  double height = 792;
};

// The system's paper (PAPERSIZE, PAPERCONF, /etc/papersize, through
// libpaper; a PAPERSIZE that names no paper is passed over); Letter when none
// is set or the size is not one a page fits on.
PaperSize systemPaperSize();
// The value of PAPERSIZE when it is set and names no paper (empty ones
// included), which systemPaperSize passes over; nullptr otherwise.
const char* unknownPaperSetting();

// The PDF of `printout` (at least one page, a blank one when it printed
// nothing), titled `title`. Throws Failure when cairo fails, the font file is
// missing or the PDF module cannot be loaded.
std::string renderPdf(const PrintedPrintout& printout, const PaperSize& paper,
                      std::string_view title);

// renderPdf of the printout `bytes` prints, interpreted and drawn a page at a
// time so that one page of glyphs is held however long it is (--render of a
// large file); `printout` gets its page length and page limit, no pages.
// Empty, without a PDF, when it prints nothing.
std::string renderPdfByPages(std::string_view bytes, const PaperSize& paper, std::string_view title,
                             PrintedPrintout& printout);

// The title of a printout not named by the program (for its PDF and a
// printer's queue): "QUORVEL " and the first line of text it prints, for
// example "QUORVEL CLASS 3 MARKING PERIOD 1".
std::string printoutTitle(std::string_view bytes);

// interpretPrintout and renderPdf in one.
std::string printoutPdf(std::string_view bytes, std::string_view title);

}  // namespace quorvel
