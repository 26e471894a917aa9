// Adding the students of a CSV class list to a class, as the entry dialogue
// adds them: `quorvel --import-roster CLASS FILE.csv [FOLDER] [--dry-run]`.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "roru/student_entry.h"

namespace quorvel {

// One student of the file: the row it stands on (the header is row 1, as a
// spreadsheet program counts) and the answers the entry dialogue would get
// for it: code page 437, blanks around each dropped and letters in upper
// case as the keyboard delivers them while the main menu holds Caps Lock.
struct ImportedStudent {
  int row = 0;
  StudentAnswers answers;
};

struct RosterImport {
  std::vector<ImportedStudent> students;
  // One line per refused row ("row 7: ..."); the import is refused as a
  // whole when there is any.
  std::vector<std::string> problems;
};

// Reads a CSV class list. Columns are found by their header (student number,
// last name, first name, homeroom, counselor, grade level, in any case and
// the usual spellings; a single name column holding "LAST, FIRST" stands for
// the two name columns); a missing optional column is blank, other columns
// are ignored, and rows with nothing in the columns used are skipped. A row
// without a last name, with a character that code page 437 lacks, or beyond
// the `room` students the class can still take is a problem. Throws Failure
// naming `fileName` for a file that is empty, no text or CSV, or has no
// last-name column.
RosterImport readRosterCsv(std::string_view bytes, const std::string& fileName, int room);

// The command-line operation; `args` are the arguments after
// "--import-roster". Returns the exit status: 0 done, 1 bad input or a
// damaged class (nothing written), 2 a usage error.
int runImportRoster(FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err);

}  // namespace quorvel
