// Adding the students of a CSV class list to a class, as the entry dialogue
// adds them: `quorvel --import-roster CLASS FILE.csv [FOLDER] [options]`.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/class_list.h"
#include "records/student_record.h"
#include "roru/student_entry.h"

namespace quorvel {

// One student of the file: the row it stands on (every record of the file
// counted from 1, as a spreadsheet program counts rows) and the answers the
// entry dialogue would get for it: code page 437, blanks around each
// dropped and letters in upper case as the keyboard delivers them while the
// main menu holds Caps Lock.
struct ImportedStudent {
  int row = 0;
  StudentAnswers answers;
};

// The class the students go to: its number and the students it holds.
struct ImportTarget {
  int classNumber = 1;
  std::vector<StudentRecord> students;
};

struct RosterImport {
  std::vector<ImportedStudent> students;
  // One line per refused row ("row 7: ..."), or for the file as a whole;
  // the import is refused as a whole when there is any.
  std::vector<std::string> problems;
  // Fields cut to their width, duplicates let in ("row 7: ...").
  std::vector<std::string> warnings;
  // Rows skipped (a points row, the test student) and names transliterated.
  std::vector<std::string> notes;
  // How the file was read: its encoding, its header row and separator, the
  // header that went to each field.
  std::vector<std::string> layout;
  // For a file not read as UTF-8: the encoding and how it was chosen.
  std::string encodingNote;
};

// Reads a CSV class list. The header is the first of the first rows that
// names a last-name column or a name column (the usual spellings in any
// case, or the headers `options` names); a title row, blank rows and a
// "sep=" line above it are skipped, and the separator is the one that
// splits the header into the most known columns. A missing optional column
// is blank, other columns are ignored, and rows with nothing in the columns
// used are skipped, as are a gradebook's "Points Possible" row and its test
// student. A name column holds "Last, First" ("Last, First, Jr": the suffix
// stays with the last name), or "First Last" with `firstLast`. A row
// without a last name, with a character that code page 437 lacks (unless
// transliterated), with a student number the class or an earlier row holds,
// or the same number and name as another (unless duplicates are allowed),
// is a problem, as are more students than the class has room for (one
// line). Throws Failure naming `fileName` for a file that is empty, no
// text, of an encoding that cannot be told, or without a header.
RosterImport readRosterCsv(std::string_view bytes, const std::string& fileName,
                           const RosterOptions& options, const ImportTarget& target);

// The command-line operation; `args` are the arguments after
// "--import-roster". Returns the exit status: 0 done, 1 bad input or a
// damaged class (nothing written), 2 a usage error.
int runImportRoster(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quorvel
