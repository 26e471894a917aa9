// What the PDF module (pdf_module.cpp: cairo, FreeType, libpaper) does for
// the program; pdf.h is how the program asks for it.
#pragma once

#include <string>
#include <string_view>

#include "base/modules.h"
#include "printout/escp.h"
#include "printout/pdf.h"

namespace quorvel {

struct PdfModule {
  // Appends the PDF of `printout` to `pdf`; returns what failed (an unreadable
  // font, a cairo error), empty when it is made.
  std::string (*render)(const PrintedPrintout& printout, const PaperSize& paper,
                        std::string_view title, std::string& pdf);
  // As systemPaperSize().
  PaperSize (*systemPaperSize)();
  // Whether `name` names a paper size.
  bool (*knownPaper)(const char* name);
};

}  // namespace quorvel

extern "C" QUORVEL_MODULE_EXPORT const quorvel::PdfModule quorvel_pdf_module;
