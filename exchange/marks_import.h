// Bringing one column of marks from a CSV file (a gradebook export, an
// online quiz's results) into a marking period, as Menu B choice 1 enters a
// column: `quorvel --import-marks CLASS PERIOD FILE.csv --column HEADER
// --date M/D --type X --weight W [--description TEXT] [--raw-scores POINTS]
// [FOLDER] [--dry-run]`.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// The command-line operation; `args` are the arguments after
// "--import-marks". Each row of the file is matched to a student of the
// class by student number, then by name; the column is added to the period
// with the marks of the rows matched, through the grade entry's own steps
// (heading in date order, description, each mark in date order, entry
// counts, averages), on the files in memory, which then replace the class's
// files at once. A student missing from the file or with an empty cell gets
// no mark. A row matching no student or several, a mark the grade entry
// refuses, a duplicate heading or a full period refuses the whole import.
// Returns the exit status: 0 done, 1 bad input or a damaged class (nothing
// written), 2 a usage error.
int runImportMarks(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quorvel
