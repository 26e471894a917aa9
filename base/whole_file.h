// A whole file written at once (an export, a PDF): outside the record files,
// so it goes to the system directly, not through the record files' seam.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quorvel {

// The temporary file a new `path` is written to before it replaces `path`:
// `path`.new, in the same folder.
std::string wholeFileTemporary(const std::string& path);

// Renames wholeFileTemporary(path) over `path`. On failure removes the
// temporary and throws Failure("<path>: cannot replace: <reason>").
void commitWholeFile(const std::string& path);

// Writes `bytes` as the whole new content of `path`: into
// wholeFileTemporary(path), created with `mode` (less the umask), which then
// replaces `path` in one rename, so that `path` is always either the old file
// or the whole new one. On failure nothing is left behind and Failure names
// the file and the system's reason: "<path>.new: cannot create: ...",
// "<path>.new: cannot write: ..." or "<path>: cannot replace: ...".
void replaceWholeFile(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace quorvel
