#include "exchange/exchange_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "base/failure.h"
#include "checker/checker.h"
#include "console/cp437.h"
#include "records/class_counts.h"
#include "records/record_file.h"
#include "records/whole_file.h"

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

std::string dataFolderName(const std::string& folder) {
  return folder.empty() ? "the current directory" : folder;
}

std::string absolutePath(const std::string& path) {
  return std::filesystem::absolute(path).string();
}

ClassCounts startedClassCounts(FileSystem& fs, int classNumber, const std::string& folder) {
  const std::string where = dataFolderName(folder);
  const std::string missing =
      "class " + std::to_string(classNumber) + " has not been started in " + where;
  if (!pathExists(fs, kCountFile)) throw Failure(missing);
  ClassCounts counts = readClassCounts(fs, classNumber);
  if (counts.lastSlot < 1) throw Failure(missing);
  return counts;
}

std::vector<std::string> readAllRecords(FileSystem& fs, const std::string& name, size_t length) {
  std::vector<std::string> records;
  const std::optional<std::string> bytes = readWholeFileIfExists(fs, name, dataFileLimit(length));
  if (!bytes) return records;
  for (size_t at = 0; at < bytes->size(); at += length) {
    std::string record = bytes->substr(at, length);
    record.resize(length, '\0');
    records.push_back(std::move(record));
  }
  return records;
}

void putRecord(std::vector<std::string>& records, size_t length, int n, const std::string& record) {
  const size_t index = static_cast<size_t>(n - 1);
  if (records.size() <= index) records.resize(index + 1, std::string(length, '\0'));
  records[index] = record;
}

void replaceFiles(FileSystem& fs, const std::vector<WholeFile>& files) {
  std::vector<FileContent> contents;
  contents.reserve(files.size());
  for (const WholeFile& f : files) contents.push_back({f.name, joinedRecords(f.records, f.length)});
  replaceFilesInOrder(fs, contents);
}

void reportFailure(FileSystem& fs, const std::exception& failure, int classNumber,
                   const std::string& folder, std::ostream& err) {
  err << "quorvel: " << failure.what() << "\n";
  const std::string hint = damageHint(failure.what());
  if (hint.empty()) return;
  const char digit = static_cast<char>('0' + classNumber);
  try {
    DataFolder data(folder);
    for (const Finding& f : checkDataFiles(fs)) {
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
  return stored.substr(0, stored.find_last_not_of(std::string_view(" \0", 2)) + 1);
}

std::string fieldText(const std::string& stored) {
  std::string text = stored;
  text.erase(text.find_last_not_of(std::string_view(" \0", 2)) + 1);
  return cp437ToUtf8(text);
}

}  // namespace quorvel
