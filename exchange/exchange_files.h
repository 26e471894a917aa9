// What the command-line operations that exchange a class with other programs
// share: the class argument, the data folder, whole files.
#pragma once

#include <exception>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// `path` made absolute against the current directory, so that it still
// names the same file after a DataFolder changes the directory.
std::string absolutePath(const std::string& path);

// The counters of class `classNumber` in the data directory. Throws Failure
// when the class was never started (no COUNT.GDS, or no slot handed out),
// naming `folder` ("" for the current directory), without creating any file;
// a damaged counter record throws the Failure of readClassCounts.
ClassCounts startedClassCounts(int classNumber, const std::string& folder);

// Every record of the file `name` (record length `length`), a partial last
// record filled with zero bytes; none when the file is missing, which is not
// created.
std::vector<std::string> readAllRecords(const std::string& name, size_t length);

// The most a CSV file given to an import may hold: a class list or a
// gradebook of a class is far smaller, a school's whole roster still within.
inline constexpr size_t kCsvSizeLimit = 4 << 20;

// The whole content of a file outside the data directory; throws Failure
// naming it when it cannot be read or holds more than `limit` bytes, having
// read no more than that. (base/whole_file.h writes one.)
std::string readWholeFile(const std::string& path, size_t limit);

// The file `records` with `record` at number n (1-based), zero-filled
// records put in between when the file is shorter.
void putRecord(std::vector<std::string>& records, size_t length, int n, const std::string& record);

// A whole file of fixed-length records.
struct WholeFile {
  std::string name;
  size_t length = 0;
  std::vector<std::string> records;
};

// Replaces the files at once: every new file is written aside first, and only
// when all of them are written do they take the place of the old ones, in the
// order given. A failure while writing leaves every file as it was.
void replaceFiles(const std::vector<WholeFile>& files);

// Writes the message of `failure` to `err` as "quorvel: message". For a
// damaged file it adds what `quorvel --check` finds in the files of class
// `classNumber` in `folder`, one line each, and how to mend them.
void reportFailure(const std::exception& failure, int classNumber, const std::string& folder,
                   std::ostream& err);

// The stored text of a field (code page 437) without its padding of blanks
// or zero bytes.
std::string unpaddedField(const std::string& stored);

// Field text as stored (code page 437, blank-padded) in UTF-8 without the
// trailing blanks.
std::string fieldText(const std::string& stored);

}  // namespace quorvel
