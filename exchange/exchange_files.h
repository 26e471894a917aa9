// What the command-line operations that exchange a class with other programs
// share: the class argument, the data folder, whole files.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_system.h"
#include "records/student_record.h"

namespace quorvel {

// The class number an argument names: 1 to 7 written as one digit; 0 for
// anything else.
int classArgument(std::string_view text);
// The same, writing "quorvel: the class must be ..." to `err` for 0.
int classArgument(std::string_view text, std::ostream& err);

// Makes `folder` the data directory (the current directory) for its life and
// returns to the directory it was started in afterwards. An empty `folder`
// leaves the directory as it is. Throws Failure when the folder cannot be
// entered.
class DataFolder {
 public:
  explicit DataFolder(const std::string& folder);
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

 private:
  int previous_ = -1;
};

// How messages name the data folder `folder`: itself, or "the current
// directory" when it is "".
std::string dataFolderName(const std::string& folder);

// `path` made absolute against the current directory, so that it still
// names the same file after a DataFolder changes the directory.
std::string absolutePath(const std::string& path);

// The counters of class `classNumber` in the data directory. Throws Failure
// when the class was never started (no COUNT.GDS, or no slot handed out),
// naming `folder` ("" for the current directory), without creating any file;
// a damaged counter record throws the Failure of readClassCounts.
ClassCounts startedClassCounts(FileSystem& fs, int classNumber, const std::string& folder);

// Every record of the data file `name` (record length `length`), a partial
// last record filled with zero bytes; none when the file is missing, which is
// not created. A file that exists and cannot be read throws Failure naming it.
std::vector<std::string> readAllRecords(FileSystem& fs, const std::string& name, size_t length);

// The most a CSV file given to an import may hold: a class list or a
// gradebook of a class is far smaller, a school's whole roster still within.
inline constexpr size_t kCsvSizeLimit = 4 << 20;

// The file `records` with `record` at number n (1-based), zero-filled
// records put in between when the file is shorter.
void putRecord(std::vector<std::string>& records, size_t length, int n, const std::string& record);

// A whole file of fixed-length records.
struct WholeFile {
  std::string name;
  size_t length = 0;
  std::vector<std::string> records;
};

// Replaces the files at once, in the order given (replaceFilesInOrder).
void replaceFiles(FileSystem& fs, const std::vector<WholeFile>& files);

// Writes the message of `failure` to `err` as "quorvel: message". For a
// damaged file it adds what `quorvel --check` finds in the files of class
// `classNumber` in `folder`, one line each, and how to mend them.
void reportFailure(FileSystem& fs, const std::exception& failure, int classNumber,
                   const std::string& folder, std::ostream& err);

// The stored text of a field (code page 437) without its padding of blanks
// or zero bytes.
std::string unpaddedField(const std::string& stored);

// Field text as stored (code page 437, blank-padded) in UTF-8 without the
// trailing blanks.
std::string fieldText(const std::string& stored);

}  // namespace quorvel
