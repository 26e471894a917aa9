/*
 * Resolves class arguments, enters the data folder, reads files into memory and puts finished ones
 * in place for the operations that import or export a class. Data file names such as kCountFile
 * are used without a path, so counters and records come from whatever directory is current, and a
 * DataFolder for the wanted folder must be alive before they are read. Records travel as strings
 * held in vectors, numbered from 1 in calls and from 0 in the vector. Errors leave as Failure,
 * which an operation hands to reportFailure.
 */
#include "exchange/exchange_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/failure.h"
#include "checker/checker.h"
#include "console/cp437.h"
#include "records/class_counts.h"
#include "records/record_file.h"

namespace quorvel {

int classArgument(std::string_view text) {
  return text.size() == 1 && text[0] >= '1' && text[0] <= '7' ? text[0] - '0' : 0;
}

int classArgument(std::string_view text, std::ostream& err) {
  const int number = classArgument(text);
  if (number == 0)
    err << "quorvel: the class must be a number from 1 to 7, not \"" << text << "\"\n";
  return number;
}

DataFolder::DataFolder(const std::string& folder) {
  if (folder.empty()) return;
  previous_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (previous_ < 0) failFileErrno(".", "cannot open the current directory");
  if (::chdir(folder.c_str()) != 0) {
    // A constructor that throws gets no destructor call, so the descriptor is closed here. The
    // close may overwrite errno, so the value chdir left is kept for the message.
    const int saved = errno;
    ::close(previous_);
    previous_ = -1;
    errno = saved;
    failFileErrno(folder, "cannot open the folder");
  }
}

DataFolder::~DataFolder() {
  if (previous_ < 0) return;
  [[maybe_unused]] int ignored = ::fchdir(previous_);
  ::close(previous_);
}

std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(path).string();
}

ClassCounts startedClassCounts(int classNumber, const std::string& folder) {
  const std::string where = folder.empty() ? "the current directory" : folder;
  const std::string missing =
      "class " + std::to_string(classNumber) + " has not been started in " + where;
  if (!std::filesystem::exists(kCountFile)) throw Failure(missing);
  ClassCounts counts = readClassCounts(classNumber);
  if (counts.lastSlot < 1) throw Failure(missing);
  return counts;
}

std::vector<std::string> readAllRecords(const std::string& name, size_t length) {
  std::vector<std::string> records;
  if (!std::filesystem::exists(name)) return records;
  RecordFile file(name, length);
  const int count = file.recordCount();
  records.reserve(static_cast<size_t>(count));
  for (int n = 1; n <= count; ++n) records.push_back(file.read(n));
  return records;
}

std::string readWholeFile(const std::string& path, size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) failFileErrno(path, "cannot open");
  std::string bytes;
  char block[65536];
  // The last read falls short and makes the stream false while gcount still holds bytes: 70000
  // bytes arrive as 65536, then 4464, and a third read with a count of 0 ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.append(block, static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) {
      failFile(path, "is larger than " + std::to_string(limit >> 20) +
                         " MB, far more than a class list; save the class's rows alone");
    }
  }
  if (in.bad()) failFileErrno(path, "cannot read");
  return bytes;
}

void putRecord(std::vector<std::string>& records, size_t length, int n, const std::string& record) {
  const size_t index = static_cast<size_t>(n - 1);
  // n must be at least 1. With 2 records and n = 5 the vector grows to 5: records 3 and 4 stay
  // zero-filled and the fifth is overwritten below.
  if (records.size() <= index) records.resize(index + 1, std::string(length, '\0'));
  records[index] = record;
}

void replaceFiles(const std::vector<WholeFile>& files) {
  const auto discard = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      try {
        discardReplacement(files[i].name);
      } catch (const Failure&) {  // the first failure is the one to report
      }
    }
  };
  size_t written = 0;
  try {
    for (; written < files.size(); ++written) {
      writeReplacement(files[written].name, files[written].length, files[written].records);
    }
  } catch (const Failure&) {
    discard(0, written);
    throw;
  }
  // Files committed before a failure stay replaced; only the later replacements are discarded. The
  // caller's order therefore decides which mixtures of old and new can remain.
  for (size_t i = 0; i < files.size(); ++i) {
    try {
      commitReplacement(files[i].name);
    } catch (const Failure&) {
      discard(i + 1, files.size());
      throw;
    }
  }
}

void reportFailure(const std::exception& failure, int classNumber, const std::string& folder,
                   std::ostream& err) {
  err << "quorvel: " << failure.what() << "\n";
  const std::string hint = damageHint(failure.what());
  if (hint.empty()) return;
  const char digit = static_cast<char>('0' + classNumber);
  try {
    // A relative folder resolves correctly only if the caller's own DataFolder has already been
    // destroyed, as it is once a catch block outside its scope runs.
    DataFolder data(folder);
    for (const Finding& f : checkDataFiles()) {
      const bool ofClass = f.file == classFileName(digit) || f.file == gradeFileName(digit) ||
                           f.file == notesFileName(digit) || f.file == attendanceFileName(digit) ||
                           (f.file == kCountFile && (f.record == classNumber || f.record == 0));
      if (ofClass) err << "quorvel: " << findingText(f) << "\n";
    }
  } catch (const std::exception&) {  // the first failure is the one that counts
  }
  err << "quorvel: " << hint << "\n";
}

std::string unpaddedField(const std::string& stored) {
  // The length 2 keeps the zero byte in the set, which a plain literal would end at. For a field
  // of padding alone the search gives npos, and npos + 1 is 0, so the result is empty.
  return stored.substr(0, stored.find_last_not_of(std::string_view(" \0", 2)) + 1);
}

std::string fieldText(const std::string& stored) {
  std::string text = stored;
  text.erase(text.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return cp437ToUtf8(text);
}

}  // namespace quorvel
