/*
 * Saves the files of one class, with its record of COUNT.GDS, as a single backup file, and lists
 * and restores such files. The name of a backup carries its class, time and reason, and listing,
 * ordering and pruning work from names alone. A restore first backs up the class as it stands,
 * then replaces its files. Paths are relative to the current directory, so the two commands change
 * to the given folder before they touch a file.
 */
#include "records/backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>
#include <tuple>

#include "base/failure.h"
#include "records/data_files.h"
#include "records/file_system.h"
#include "records/record_file.h"

namespace quorvel {
namespace {

// The format mark, 16 characters long: the class digit stands at offset 16 and the parts start at
// 17. Backups already on disk are recognized by this exact text.
constexpr std::string_view kMagic = "QUORVEL BACKUP 1";
constexpr size_t kParts = 5;  // four files and the record of COUNT.GDS
constexpr size_t kCountsPart = 4;

// The order is part of the backup format, since parts are stored by position and not by name.
// Reordering these would make a restore put older backups' contents into the wrong files.
std::array<std::string, 4> classFiles(char digit) {
  return {classFileName(digit), gradeFileName(digit), notesFileName(digit),
          attendanceFileName(digit)};
}

std::string backupPath(const std::string& name) { return std::string(kBackupFolder) + "/" + name; }

// The bytes of `path`; none when there is no such file.
std::optional<std::string> readFileIfThere(const std::string& path) {
  FileSystem& fs = fileSystem();
  const int fd = fs.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) {
    // Only a missing file counts as absent. Any other error must fail, or a backup would record an
    // unreadable file as one that did not exist, and restoring it would delete the file.
    if (errno == ENOENT) return std::nullopt;
    failFileErrno(path, "cannot read");
  }
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t got = fs.pread(fd, buffer, sizeof buffer, at);
    // An interrupted read is tried again at the same offset; a short read just moves the offset
    // on. Only a result of 0 ends the file.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may change errno, which failFileErrno needs for the cause of the failed read.
      const int saved = errno;
      fs.close(fd);
      errno = saved;
      failFileErrno(path, "cannot read");
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    at += got;
  }
  fs.close(fd);  // opened for reading: nothing to lose
  return bytes;
}

// Writes `bytes` as the whole of `path`, in one rename.
void replaceFile(const std::string& path, const std::string& bytes) {
  // The whole content is passed as one record whose length is the size of the content. Empty
  // content would give a record length of 0, so it is passed as no records of length 1.
  if (bytes.empty()) {
    replaceRecordFile(path, 1, {});
  } else {
    replaceRecordFile(path, bytes.size(), {bytes});
  }
}

void removeIfThere(const std::string& path) {
  if (fileSystem().unlink(path.c_str()) != 0 && errno != ENOENT) {
    failFileErrno(path, "cannot delete");
  }
}

using ClassCopy = std::array<std::optional<std::string>, kParts>;

// A part without a value means that the file did not exist, which differs from an empty file. The
// counters of class '3' start at 2 * kCountRecordLength; when COUNT.GDS is too short to hold the
// full record, that part is left absent.
ClassCopy copyOfClass(char digit) {
  ClassCopy copy;
  const std::array<std::string, 4> files = classFiles(digit);
  for (size_t i = 0; i < files.size(); ++i) copy[i] = readFileIfThere(files[i]);
  const std::optional<std::string> counts = readFileIfThere(kCountFile);
  const size_t at = static_cast<size_t>(digit - '1') * kCountRecordLength;
  if (counts && counts->size() >= at + kCountRecordLength) {
    copy[kCountsPart] = counts->substr(at, kCountRecordLength);
  }
  return copy;
}

// Least significant byte first, whatever the machine: 300 becomes 2C 01 00 00. The value has to
// fit in 32 bits.
void putUint32(std::string& out, size_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Each part is a flag byte, followed when it is 1 by a four-byte size and the content. A part of
// 300 bytes takes 305, a missing part 1. decodeCopy must read the same layout.
std::string encodeCopy(char digit, const ClassCopy& copy) {
  std::string out(kMagic);
  out.push_back(digit);
  for (const std::optional<std::string>& part : copy) {
    out.push_back(part ? '\1' : '\0');
    if (!part) continue;
    putUint32(out, part->size());
    out += *part;
  }
  return out;
}

// The copy held in `bytes` and its class digit; none when `bytes` is no
// whole backup.
std::optional<std::pair<char, ClassCopy>> decodeCopy(const std::string& bytes) {
  if (bytes.compare(0, kMagic.size(), kMagic) != 0 || bytes.size() < kMagic.size() + 1) {
    return std::nullopt;
  }
  const char digit = bytes[kMagic.size()];
  if (digit < '1' || digit > '7') return std::nullopt;
  ClassCopy copy;
  size_t at = kMagic.size() + 1;
  for (std::optional<std::string>& part : copy) {
    if (at >= bytes.size()) return std::nullopt;
    const char present = bytes[at++];
    if (present == '\0') continue;
    if (present != '\1' || at + 4 > bytes.size()) return std::nullopt;
    size_t size = 0;
    for (int i = 0; i < 4; ++i) {
      // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended, which
      // would set all the higher bits of the size.
      size |= static_cast<size_t>(static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]))
              << (8 * i);
    }
    at += 4;
    // Compared by subtraction, since adding a size read from the file to the offset could
    // overflow. The check above ensures that the offset is not past the end, so the difference
    // cannot wrap.
    if (size > bytes.size() - at) return std::nullopt;
    part = bytes.substr(at, size);
    at += size;
  }
  // Bytes left over after the fifth part also mean that this is no whole backup.
  if (at != bytes.size()) return std::nullopt;
  return std::make_pair(digit, copy);
}

// The parts of a backup's name: class digit, time taken, sequence within
// the second; none for a name that is no backup's.
struct BackupName {
  char digit = 0;
  std::string stamp;  // YYYYMMDD-HHMMSS
  // Stays 1 when the name has no number; newBackupName writes a number only from 2 on.
  int sequence = 1;
  std::string reason;
};

// An empty text is refused, so a name with two hyphens in a row never reaches std::stoi with
// nothing to convert.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fixed part takes 23 characters and the reason at least one, hence the minimum of 24. The
// date and time are checked for digits only, not for a real date.
std::optional<BackupName> parseBackupName(const std::string& name) {
  // class3-20261225-205012[-N]-reason
  if (name.size() < 24 || name.compare(0, 5, "class") != 0 || name[6] != '-' || name[15] != '-' ||
      name[22] != '-') {
    return std::nullopt;
  }
  BackupName parsed;
  parsed.digit = name[5];
  parsed.stamp = name.substr(7, 15);
  if (parsed.digit < '1' || parsed.digit > '7' || !allDigits(name.substr(7, 8)) ||
      !allDigits(name.substr(16, 6))) {
    return std::nullopt;
  }
  std::string rest = name.substr(23);
  const size_t dash = rest.find('-');
  if (dash != std::string::npos && allDigits(rest.substr(0, dash))) {
    // At most six digits are converted, so std::stoi cannot overflow on a long run of digits.
    parsed.sequence = std::stoi(rest.substr(0, std::min<size_t>(dash, 6)));
    rest = rest.substr(dash + 1);
  }
  for (char c : rest) {
    // The reason may hold only lower-case letters and hyphens. A backup made with any other reason
    // would not be listed, pruned or restored.
    if (!((c >= 'a' && c <= 'z') || c == '-')) return std::nullopt;
  }
  if (rest.empty()) return std::nullopt;
  parsed.reason = rest;
  return parsed;
}

// Both names must already have passed parseBackupName. Stamps have a fixed width, so text order is
// time order. The sequence is compared as a number, since as text 10 would come before 2. The full
// name settles ties between classes, which keeps the order strict.
bool takenBefore(const std::string& a, const std::string& b) {
  const BackupName x = *parseBackupName(a);
  const BackupName y = *parseBackupName(b);
  return std::tie(x.stamp, x.sequence, a) < std::tie(y.stamp, y.sequence, b);
}

// A name for a backup of class `digit` taken now: after every backup of
// the class taken in the same second, so that it sorts as the newest.
std::string newBackupName(char digit, const std::string& reason) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  int sequence = 1;
  // The list is sorted, so the last match has the highest sequence: after 1 and 3 the new one is
  // 4. Counting the matches instead would give 3 again.
  for (const std::string& name : listBackups()) {
    const BackupName taken = *parseBackupName(name);
    if (taken.digit == digit && taken.stamp == stamp) sequence = taken.sequence + 1;
  }
  return std::string("class") + digit + "-" + stamp +
         (sequence == 1 ? "" : "-" + std::to_string(sequence)) + "-" + reason;
}

void makeBackupFolder() {
  if (fileSystem().mkdir(kBackupFolder, 0700) != 0 && errno != EEXIST) {
    failFileErrno(kBackupFolder, "cannot create the folder");
  }
}

// Removes the oldest backups of class `digit` beyond kBackupsKept.
void pruneBackups(char digit) {
  std::vector<std::string> ofClass;
  for (const std::string& name : listBackups()) {
    if (parseBackupName(name)->digit == digit) ofClass.push_back(name);
  }
  const size_t kept = static_cast<size_t>(kBackupsKept);
  // The names run from oldest to newest, so the surplus is at the front: with three too many,
  // indexes 0 to 2 go. Adding to i avoids an unsigned subtraction that would wrap when there are
  // fewer backups than are kept.
  for (size_t i = 0; i + kept < ofClass.size(); ++i) removeIfThere(backupPath(ofClass[i]));
}

// Changes directory to `folder` unless it is empty; false (with the error
// written) when it cannot.
bool enterFolder(const std::string& folder, std::ostream& err) {
  if (folder.empty() || ::chdir(folder.c_str()) == 0) return true;
  err << "quorvel: " << folder << ": cannot open the folder: " << errorCause(errno) << "\n";
  return false;
}

}  // namespace

// Returns the name of the new backup, or an empty string when there is nothing to keep: no class
// file exists and the counters are absent or all zero. Old backups are pruned only after the new
// one is written, so a failed write costs none of them.
std::string backupClass(char digit, const std::string& reason) {
  const ClassCopy copy = copyOfClass(digit);
  const bool anything =
      std::any_of(copy.begin(), copy.begin() + kCountsPart,
                  [](const auto& part) { return part.has_value(); }) ||
      (copy[kCountsPart] && *copy[kCountsPart] != std::string(kCountRecordLength, '\0'));
  if (!anything) return "";
  makeBackupFolder();
  std::string name = newBackupName(digit, reason);
  replaceFile(backupPath(name), encodeCopy(digit, copy));
  pruneBackups(digit);
  return name;
}

std::vector<std::string> listBackups() {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(kBackupFolder, error)) {
    const std::string name = entry.path().filename().string();
    if (parseBackupName(name)) names.push_back(name);
  }
  // A missing folder simply means no backups yet. Other errors are moved into errno, where
  // failFileErrno takes the cause from.
  if (error && error != std::errc::no_such_file_or_directory) {
    errno = error.value();
    failFileErrno(kBackupFolder, "cannot read the folder");
  }
  std::sort(names.begin(), names.end(), takenBefore);
  return names;
}

std::string restoreBackup(const std::string& name) {
  // A name that parses holds no slash, as every position is fixed text, a digit, a lower-case
  // letter or a hyphen. The path therefore stays within kBackupFolder.
  if (!parseBackupName(name)) failFile(name, "no such backup");
  // Read in full before backupClass runs below: that call prunes, and may delete the very backup
  // being restored when it is the oldest.
  const std::optional<std::string> bytes = readFileIfThere(backupPath(name));
  if (!bytes) failFile(name, "no such backup");
  const auto decoded = decodeCopy(*bytes);
  // The digit is stored in the content too, so a backup renamed to another class is refused before
  // anything is changed.
  if (!decoded || decoded->first != parseBackupName(name)->digit) {
    failDamaged(backupPath(name), "it is not a whole backup of the class it names");
  }
  const auto& [digit, copy] = *decoded;
  std::string kept = backupClass(digit, "restore");
  // The class reads as empty while its files are put back, so that a stop
  // leaves no counters over files they do not belong to; the counters of
  // the backup go last.
  const int classNumber = digit - '0';
  {
    RecordFile counts(kCountFile, kCountRecordLength);
    // A COUNT.GDS too short to have a record for this class has no counters to clear.
    if (counts.recordCount() >= classNumber) {
      counts.write(classNumber, std::string(kCountRecordLength, '\0'));
    }
    counts.close();
  }
  discardReplacement(classFileName(digit));
  const std::array<std::string, 4> files = classFiles(digit);
  for (size_t i = 0; i < files.size(); ++i) {
    if (copy[i]) {
      replaceFile(files[i], *copy[i]);
    } else {
      // The file did not exist when the backup was taken, so one made since then has to go.
      removeIfThere(files[i]);
    }
  }
  // Without counters in the backup, the record cleared above stays zero.
  if (copy[kCountsPart]) {
    RecordFile counts(kCountFile, kCountRecordLength);
    counts.write(classNumber, *copy[kCountsPart]);
    counts.close();
  }
  return kept;
}

int runBackupsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // An argument that starts with a hyphen is taken for a mistyped option, not for a folder. Usage
  // errors return 2, failures 1.
  if (args.size() > 1 || (!args.empty() && (args[0].empty() || args[0][0] == '-'))) {
    err << "usage: quorvel --backups [FOLDER]\n";
    return 2;
  }
  if (!enterFolder(args.empty() ? "" : args[0], err)) return 1;
  try {
    const std::vector<std::string> names = listBackups();
    for (const std::string& name : names) {
      const BackupName b = *parseBackupName(name);
      std::string reason = b.reason;
      std::replace(reason.begin(), reason.end(), '-', ' ');
      // The stamp is cut at fixed positions: 20261225-205012 is shown as 2026-12-25 20:50:12.
      out << name << "  class " << b.digit << ", " << b.stamp.substr(0, 4) << "-"
          << b.stamp.substr(4, 2) << "-" << b.stamp.substr(6, 2) << " " << b.stamp.substr(9, 2)
          << ":" << b.stamp.substr(11, 2) << ":" << b.stamp.substr(13, 2) << ", before " << reason
          << "\n";
    }
    if (names.empty()) out << "no backups\n";
    return 0;
  } catch (const Failure& f) {
    err << "quorvel: " << f.what() << "\n";
    return 1;
  }
}

int runRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1].empty())) {
    err << "usage: quorvel --restore NAME [FOLDER]\n";
    return 2;
  }
  // Changes the directory of the whole process, so the backup name and the class files are both
  // looked up in that folder.
  if (!enterFolder(args.size() == 2 ? args[1] : "", err)) return 1;
  try {
    const std::string kept = restoreBackup(args[0]);
    out << "restored " << args[0];
    if (!kept.empty()) out << "; the class as it was is kept as " << kept;
    out << "\n";
    return 0;
  } catch (const Failure& f) {
    err << "quorvel: " << f.what() << "\n";
    return 1;
  }
}

}  // namespace quorvel
