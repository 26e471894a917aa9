// A file of fixed-length records numbered from 1. Record n occupies bytes
// (n-1) x length to n x length - 1; the file has no header. Every write goes
// to the file at once; what was written reaches the disk (survives a power
// cut) when the file is synced or closed. A failure of the disk throws
// Failure naming the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class RecordFile {
 public:
  // Opens `name` for reading and writing; a missing file is created empty,
  // readable and writable by its owner only.
  RecordFile(std::string name, size_t length);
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

 private:
  void open();

  std::string name_;
  size_t length_;
  int fd_ = -1;
  bool unsynced_ = false;
};

// Writes a whole new file of `length`-byte records in place of `name`: the
// records go to a temporary file in the same folder, which then replaces
// `name` in one rename, so the file is always either the old or the new one.
// The new file keeps the mode and group of the old one; the folder is synced
// after the rename, so the new file outlives a power cut.
// REQUIRES: every record is `length` bytes.
void replaceRecordFile(const std::string& name, size_t length,
                       const std::vector<std::string>& records);

// replaceRecordFile in two steps, for an operation that must write another
// file between them: writeReplacement writes and syncs the new file as
// `name`.new; commitReplacement renames it over `name` and syncs the folder.
// A failed rename leaves `name`.new in place for the next run to settle.
void writeReplacement(const std::string& name, size_t length,
                      const std::vector<std::string>& records);
void commitReplacement(const std::string& name);
// The size in bytes of a `name`.new left by a stop between the two steps,
// -1 when there is none.
long pendingReplacementSize(const std::string& name);
// Removes `name`.new if there is one.
void discardReplacement(const std::string& name);

}  // namespace quorvel
