// What the PDF module (pdf_module.cpp: cairo, FreeType, libpaper) does for
// the program; pdf.h is how the program asks for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/modules.h"
#include "printout/escp.h"
#include "printout/pdf.h"

namespace quorvel {

// Calls its argument with each page of a printout in turn.
using PageSource = std::function<void(const std::function<void(PrintedPage&)>& draw)>;

struct PdfModule {
  // Appends the PDF of the pages `source` gives (at least one page, a blank
  // one when it gives none), on pages `pageLength` long, to `pdf`; returns
  // what failed (an unreadable font, a cairo error), empty when it is made.
  std::string (*render)(const PageSource& source, int32_t pageLength, const PaperSize& paper,
                        std::string_view title, std::string& pdf);
  // As systemPaperSize().
  PaperSize (*systemPaperSize)();
  // Whether `name` names a paper size.
  bool (*knownPaper)(const char* name);
};

}  // namespace quorvel

extern "C" QUORVEL_MODULE_EXPORT const quorvel::PdfModule quorvel_pdf_module;
