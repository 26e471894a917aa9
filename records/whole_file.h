// Whole files read and written at once, through the file system handed in:
// the data files as the checker and the exchange read them, the CSV input,
// saved printouts, exports, PDFs, and the whole-file replacements of the
// record files. Every failure throws Failure naming the file and the cause.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace quorvel {

// What a file given to readWholeFile may be.
enum class Readable {
  // A data file: a regular file only. It is opened without following a link
  // and without waiting on a FIFO, then checked; anything else is refused.
  kRegularFile,
  // A file the user names as input: also a pipe or a device, read to its end.
  kAnyFile,
};

// The whole content of `path`, never more than `limit` bytes read. Throws
// Failure naming it: "<path>: cannot open: <cause>" (a missing file too),
// "<path>: cannot read: <cause>", "<path>: not a regular file (a FIFO)",
// "<path>: is larger than <limit>, far more than <whatItIs>".
std::string readWholeFile(FileSystem& fs, const std::string& path, size_t limit,
                          Readable kind = Readable::kRegularFile,
                          std::string_view whatItIs = "a data file can hold");

// The same, but nothing (not a failure) when `path` does not exist at all.
// A file that exists and cannot be read is a failure, never missing.
std::optional<std::string> readWholeFileIfExists(FileSystem& fs, const std::string& path,
                                                 size_t limit);

// Whether something (of any kind) has the name `path`. A failure other than
// its absence (no permission to search the folder, a disk error) throws
// Failure naming it.
bool pathExists(FileSystem& fs, const std::string& path);

// "a FIFO", "a device", "a folder", "a symbolic link", "a socket" or
// "a special file": what a file of mode `mode` that is not a regular file is.
std::string fileKindText(mode_t mode);

// Writes `bytes` as the whole new content of `path`:
// - a missing or regular `path` is replaced: the bytes go to a temporary file
//   of a name no one else has, created exclusively in the same folder without
//   following a link, synced, then renamed over `path`, and the folder synced,
//   so that `path` is always either the old file or the whole new one. A new
//   file is readable and writable by its owner only (whatever the umask); a
//   replaced one keeps its mode, and its owner and group where it may.
// - a character device or a FIFO is written to as a stream, never replaced;
//   a FIFO that no one reads fails ("no one is reading it").
// - a symbolic link is refused ("is a symbolic link"; name the file it points
//   to), as is a folder or any other kind of file.
// On failure nothing is left behind, and Failure names `path`.
void replaceWholeFile(FileSystem& fs, const std::string& path, std::string_view bytes);

// A file and its whole new content.
struct FileContent {
  std::string path;
  std::string bytes;
};

// Replaces several regular files (or makes them) so that a stop leaves each
// either old or new, and leaves none new before those that come before it:
// every new file is written and synced aside first; only when all are
// written do they take the place of the old ones by rename, in the order
// given, the folder synced after each. A failure while writing leaves every
// file as it was. REQUIRES: each path is a missing or a regular file.
void replaceFilesInOrder(FileSystem& fs, const std::vector<FileContent>& files);

// The folder that holds `path`: what precedes its last slash, or ".".
std::string folderOf(const std::string& path);

// Makes a rename in the folder of `path` survive a power cut. A failure
// throws Failure naming `path`.
void syncFolderOf(FileSystem& fs, const std::string& path);

// Writes `bytes` to `fd` at `at` (or, with at < 0, at its position) whole;
// throws Failure("<name>: cannot write: <cause>").
void writeAll(FileSystem& fs, int fd, const std::string& name, std::string_view bytes, off_t at);

// Creates `temporary` exclusively (no link followed) with the mode, owner and
// group of `like` (0600 when null) and writes and syncs `bytes` in it. On
// failure removes it and throws Failure naming it.
void writeNewFile(FileSystem& fs, const std::string& temporary, std::string_view bytes,
                  const struct stat* like);

}  // namespace quorvel
