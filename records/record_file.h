// A file of fixed-length records numbered from 1. Record n occupies bytes
// (n-1) x length to n x length - 1; the file has no header. Every write goes
// to the file at once, through the file system handed in; what was written
// reaches the disk (survives a power cut) when the file is synced or closed.
// A failure of the disk throws Failure naming the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"

namespace quorvel {

class RecordFile {
 public:
  // Opens `name` for reading and writing; a missing file is created empty,
  // readable and writable by its owner only. A name that is not a regular
  // file (a link, a FIFO, a device) is refused, without waiting on it.
  RecordFile(FileSystem& fs, std::string name, size_t length);
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&&) = delete;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The bytes of record n, exactly length() of them; bytes beyond the end of
  // the file read as zero bytes.  REQUIRES: n >= 1.
  std::string read(int n) const;
  // Stores record n; writing past the end extends the file.
  // REQUIRES: n >= 1, bytes.size() == length().
  void write(int n, std::string_view bytes);
  // How many records the file holds (a partial last record counts).
  int recordCount() const;
  // How many bytes it holds.
  size_t byteCount() const;
  // Makes what was written since the last sync survive a power cut; does
  // nothing when nothing was written.
  void sync();
  // Syncs and closes the file; a failure of either is a failure to write.
  // (The destructor syncs and closes too, but has no one to tell of a
  // failure: an operation closes its files before it returns.)
  void close();
  // Closes and opens the file again by its name: after replaceRecordFile
  // put a new file in its place.
  void reopen();

  const std::string& name() const { return name_; }
  size_t length() const { return length_; }
  FileSystem& fileSystem() const { return *fs_; }

 private:
  void open();

  FileSystem* fs_;
  std::string name_;
  size_t length_;
  int fd_ = -1;
  bool unsynced_ = false;
};

// Writes a whole new file of `length`-byte records in place of `name`: the
// records go to a temporary file in the same folder, which then replaces
// `name` in one rename, so the file is always either the old or the new one
// (replaceFilesInOrder). The new file keeps the mode and group of the old
// one; the folder is synced after the rename, so the new file outlives a
// power cut. REQUIRES: every record is `length` bytes.
void replaceRecordFile(FileSystem& fs, const std::string& name, size_t length,
                       const std::vector<std::string>& records);

// The records as one whole file. REQUIRES: every record is `length` bytes.
std::string joinedRecords(const std::vector<std::string>& records, size_t length);

// replaceRecordFile in two steps, for an operation that must write another
// file between them: writeReplacement writes and syncs the new file as
// `name`.new (created anew: whatever had that name is removed first, and no
// link is followed); commitReplacement renames it over `name` and syncs the
// folder. A failed rename leaves `name`.new in place for the next run to
// settle.
void writeReplacement(FileSystem& fs, const std::string& name, size_t length,
                      const std::vector<std::string>& records);
void commitReplacement(FileSystem& fs, const std::string& name);
// The size in bytes of a `name`.new left by a stop between the two steps,
// -1 when there is none. A `name`.new that is no regular file is no file of
// the program's: it is removed (a link, not what it names), and -1 returned.
long pendingReplacementSize(FileSystem& fs, const std::string& name);
// Removes `name`.new if there is one.
void discardReplacement(FileSystem& fs, const std::string& name);

}  // namespace quorvel
