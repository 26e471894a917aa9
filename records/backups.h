// Copies of a class's files taken before an operation that removes or
// replaces data (a new class over an old one, deleting students, a day or a
// column, sorting, an import, a repair), kept in backups/ of the data
// directory (mode 0700), the newest kBackupsKept of each class, so that the
// teacher can put a class back as it was (quorvel --restore).
//
// A backup is one file, backups/classC-YYYYMMDD-HHMMSS[-N]-REASON (C the
// class digit, the local date and time it was taken, N from 2 when several
// are taken in one second, REASON what was about to happen), written in
// one rename so that it is whole or absent:
//   0  16  "QUORVEL BACKUP 1"
//  16   1  the class digit
//  then five parts: the roster, grade, description and attendance files of
//  the class and its record of COUNT.GDS, each as
//   0   1  1 when the file was there, 0 when it was not (no bytes follow)
//   1   4  the number of bytes N (unsigned, little-endian)
//   5   N  the bytes
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

inline const char* const kBackupFolder = "backups";
inline constexpr int kBackupsKept = 30;

// Copies the files of class `digit` ('1' to '7') to a new backup named
// after `reason` (lower-case words joined by '-'), then removes the oldest
// backups of the class beyond kBackupsKept. A class with no file and no
// counters is not copied. Returns the name of the backup, "" when none was
// taken. A failure throws Failure before any file of the class is changed.
std::string backupClass(char digit, const std::string& reason);

// The names of the backups of the data directory, oldest first (those of
// one class in the order taken).
std::vector<std::string> listBackups();

// Puts backup `name` back: the class's files become byte for byte those
// copied, its counters too, after the class as it is has been copied to a
// backup of its own (reason "restore"), whose name is returned. A name
// that is no backup throws Failure.
std::string restoreBackup(const std::string& name);

// quorvel --backups [FOLDER] and quorvel --restore NAME [FOLDER]: `args`
// are what follows the option. Return 0 on success, 1 on a failure (written
// to `err`), 2 for a bad command line.
int runBackupsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int runRestoreCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quorvel
