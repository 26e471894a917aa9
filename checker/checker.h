// quorvel --check [--repair] [FOLDER]: reads every data file of a folder
// against the invariants between them and reports each broken one on a line
// of its own, naming the file and record; --repair mends what the other
// files determine, after copying each file it changes to NAME.bak.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

// One broken invariant: the file, the record (0: the file as a whole), what
// is wrong, and whether --repair can derive the right value.
struct Finding {
  std::string file;
  int record = 0;
  std::string problem;
  bool repairable = false;
};

// "FILE record N: problem" (or "FILE: problem").
std::string findingText(const Finding& finding);

// The broken invariants of the data files in the current directory. Reads
// only; a missing file is not created.
std::vector<Finding> checkDataFiles();

// Mends what can be derived in the current directory: counts and last slots
// (from the roster when COUNT.GDS has lost them), entry counts, averages,
// the order of a student's items and of the headings of a title line (the
// marks stay with their headings), description counters, descriptions a
// column names past the end of the file (written blank, as they read),
// partial records (attendance records completed with blanks, others with
// zero bytes, as they read), missing attendance records of students (blank:
// no mark is guessed), characters of the table of days past its count, an
// interrupted roster rewrite (finished or dropped as the program does) and
// other replacements a stop left before their rename (dropped). A missing
// grade record, a slot that names none, a mark without its heading, a column
// a student holds twice and two headings alike are only reported. Copies
// each file to NAME.bak before changing it. Returns a line per change.
std::vector<std::string> repairDataFiles();

// What the program says after the message of a failure that ends it: for a
// damaged file, how to find and mend the damage; "" for any other failure.
std::string damageHint(const std::string& failureMessage);

// The command: `args` are what follows "--check" ("--repair" and a folder,
// in any order). Writes findings or changes to `out`, errors to `err`.
// Returns 0 when the folder is clean (after a repair: when nothing is left
// that could not be mended), 1 otherwise, 2 for a bad command line.
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quorvel
