// quorvel --render IN.prn OUT.pdf: a saved raw printout as a PDF.
#pragma once

#include <string>

#include "base/file_system.h"

namespace quorvel {

// Renders `in` to `out` (as records/whole_file.h writes a whole file: a
// device or FIFO as a stream, a link refused); messages go to stderr.
// Returns the exit status: 0, or 1 when `in` cannot be read or is larger
// than any printout, `out` is `in` itself or cannot be written, or the
// printout had more pages than a PDF is made of (the first ones are written).
int renderCommand(FileSystem& fs, const std::string& in, const std::string& out);

}  // namespace quorvel
