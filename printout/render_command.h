// quorvel --render IN.prn OUT.pdf: a saved raw printout as a PDF.
#pragma once

#include <string>

namespace quorvel {

// Renders `in` to `out`; messages go to stderr. Returns the exit status: 0,
// or 1 when `in` cannot be read, `out` cannot be written, or the printout
// had more pages than a PDF is made of (the first ones are written).
int renderCommand(const std::string& in, const std::string& out);

}  // namespace quorvel
