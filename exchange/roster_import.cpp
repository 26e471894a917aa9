/*
 * Adds the students of a CSV file to a class of the record book. readRosterCsv turns the bytes
 * into students, notes, warnings and problems and writes no file; runImportRoster loads the class,
 * calls it, builds the new class, grade, attendance and counter files in memory and then replaces
 * them in one call. A single problem refuses the whole import, and the students read may still be
 * in the result then, so a caller must look at the problems first. A dry run takes the same path
 * up to the backup.
 */
#include "exchange/roster_import.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>

#include "base/failure.h"
#include "base/upper_case.h"
#include "console/cp437.h"
#include "exchange/class_list.h"
#include "exchange/csv.h"
#include "exchange/exchange_files.h"
#include "exchange/text_encoding.h"
#include "records/attendance_record.h"
#include "records/backups.h"
#include "records/class_counts.h"
#include "records/grade_record.h"
#include "records/record_file.h"

namespace quorvel {
namespace {

// Works from the right, so that the positions still to come stay valid: 1234567 becomes 1234,567
// and then 1,234,567. With three digits or fewer `at` starts at 0 or below and nothing is
// inserted, which is why it is signed.
std::string withThousands(long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

// At most this many problem lines are listed; the rest are counted.
constexpr size_t kProblemLines = 20;

// A student of the file as it would be stored, for the checks of
// duplicates and cuts.
struct Candidate {
  int row = 0;
  std::string typedNumber;  // before the cut to the field's width
  StudentRecord stored;
};

// The duplicate checks: a student number the class or an earlier row
// holds, and the same number and name twice. Different numbers cut to the
// same one are a problem whatever `allow` says; the other duplicates are
// warnings when `allow`.
void checkDuplicates(const std::vector<Candidate>& candidates, const ImportTarget& target,
                     bool allow, RosterImport& result) {
  // Problems refuse the import and warnings do not. Only a finding that --allow-duplicates could
  // lift gets the hint about that option.
  const auto report = [&](const Candidate& c, const std::string& what, bool always) {
    std::string line = "row " + std::to_string(c.row) + ": " + what;
    if (always || !allow) {
      result.problems.push_back(line + (always ? "" : " (--allow-duplicates adds it anyway)"));
    } else {
      result.warnings.push_back(line);
    }
  };
  for (size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    const std::string number = unpaddedField(c.stored.studentNumber());
    const std::string name = unpaddedField(c.stored.studentName());
    // Each of the two scans stops at its first match, so a candidate gets at most one message
    // about the class and one about earlier rows.
    for (size_t line = 0; line < target.students.size(); ++line) {
      const StudentRecord& s = target.students[line];
      const std::string where = "line " + std::to_string(line + 1) + " of class " +
                                std::to_string(target.classNumber) + ", " +
                                fieldText(s.studentName());
      if (!number.empty() && unpaddedField(s.studentNumber()) == number) {
        report(c,
               "student number " + fieldText(number) + " is already in the class (" + where + ")",
               false);
        break;
      }
      // Names are compared only when neither side has a number; a numbered student and an
      // unnumbered one of the same name pass as different.
      if (number.empty() && unpaddedField(s.studentNumber()).empty() &&
          unpaddedField(s.studentName()) == name) {
        report(c,
               "the class already holds " + fieldText(name) + " without a number (" + where + ")",
               false);
        break;
      }
    }
    // Looking only at earlier rows reports a pair once, on its later row.
    for (size_t j = 0; j < i; ++j) {
      const Candidate& e = candidates[j];
      const std::string earlier = "row " + std::to_string(e.row);
      if (!number.empty() && unpaddedField(e.stored.studentNumber()) == number) {
        // Two numbers that differ as typed but are equal as stored could no longer be told apart
        // in the class, so this is a problem even with `allow`.
        if (e.typedNumber != c.typedNumber) {
          report(c,
                 "student numbers " + fieldText(e.typedNumber) + " (" + earlier + ") and " +
                     fieldText(c.typedNumber) + " would both be stored as " + fieldText(number) +
                     ", cut to " + std::to_string(StudentRecord::kNumberWidth) + " characters",
                 true);
        } else {
          report(c, "student number " + fieldText(number) + " is also on " + earlier, false);
        }
        break;
      }
      if (number.empty() && unpaddedField(e.stored.studentNumber()).empty() &&
          unpaddedField(e.stored.studentName()) == name) {
        report(c, "the same name without a number as " + earlier + ": " + fieldText(name), false);
        break;
      }
    }
  }
}

}  // namespace

RosterImport readRosterCsv(std::string_view bytes, const std::string& fileName,
                           const RosterOptions& options, const ImportTarget& target) {
  const ClassList list = readClassList(bytes, fileName, options);
  RosterImport result;
  result.layout = list.layout;
  result.encodingNote = list.encodingNote;

  const int room = kMaxStudents - static_cast<int>(target.students.size());
  long fileStudents = 0;
  size_t rowsWithProblems = 0;
  std::vector<Candidate> candidates;
  CsvReader reader(list.text.utf8, list.header.separator, fileName);
  CsvRecord record;
  // Reads up to and including the header: with the header in row 3 it takes rows 1 to 3. The row
  // number is tested first, as calling next first would swallow the row after the header.
  while (reader.recordNumber() < list.header.row && reader.next(record)) {
  }
  while (reader.next(record)) {
    const int row = reader.recordNumber();
    const std::string rowText = "row " + std::to_string(row) + ": ";
    switch (rowKind(list, record)) {
      case RowKind::kBlank:
        // This goes on to the next row of the file, while the break below leaves only the switch
        // and lets the student be read.
        continue;
      case RowKind::kPointsPossible:
        result.notes.push_back(rowText + "the \"Points Possible\" row, skipped");
        continue;
      case RowKind::kTestStudent:
        result.notes.push_back(rowText + "the test student, skipped");
        continue;
      case RowKind::kStudent:
        break;
    }
    ++fileStudents;
    RowStudent read = studentOfRow(list, record, options);
    if (read.answers.lastName.empty() && read.problems.empty()) {
      read.problems.push_back("it has no last name");
    }
    for (const std::string& t : read.transliterations) result.notes.push_back(rowText + t);
    if (!read.problems.empty()) {
      // Counts rows, not messages: a row with two problems takes two of the listed lines but
      // counts once here.
      ++rowsWithProblems;
      for (const std::string& p : read.problems) {
        if (result.problems.size() < kProblemLines) result.problems.push_back(rowText + p);
      }
      continue;
    }
    // With room for 2 and a file of 5 students, at most two are kept, while fileStudents goes on
    // to 5 for the message below.
    if (fileStudents > room) continue;  // counted only: the list is refused

    ImportedStudent student{row, read.answers};
    const StudentAnswers& answers = read.answers;
    // Slot 1 is a placeholder, as only the text fields matter for these checks; runImportRoster
    // builds the record again with the real slot.
    Candidate candidate{row, answers.number, enteredStudent(answers, 1)};
    // A field the entry dialogue cuts to its width.
    const auto cut = [&](const char* what, const std::string& typed, const std::string& stored) {
      // The typed text is CP437, one byte to a character, so the sizes compare as characters.
      if (unpaddedField(stored).size() < typed.size()) {
        result.warnings.push_back("row " + std::to_string(row) + ": " + what + " \"" +
                                  cp437ToUtf8(typed) + "\" is cut to \"" + fieldText(stored) +
                                  "\"");
      }
    };
    const StudentRecord& s = candidate.stored;
    cut("student number", answers.number, s.studentNumber());
    cut("the name", answers.lastName + "," + answers.firstName, s.studentName());
    cut("homeroom", answers.homeroom, s.homeroom());
    cut("counselor code", answers.counselor, s.counselorCode());
    cut("grade level", answers.gradeLevel, s.gradeLevel());
    // `s` refers into candidate, so the move has to come after the last cut.
    candidates.push_back(std::move(candidate));
    result.students.push_back(std::move(student));
  }
  if (rowsWithProblems > 0 && result.problems.size() == kProblemLines) {
    result.problems.push_back("(" + std::to_string(rowsWithProblems) +
                              " rows in all have problems; the first are listed)");
  }
  // The students kept are only the beginning of the file by now, so they are dropped, and the
  // duplicate checks, which would see just a part, are passed over.
  if (fileStudents > room) {
    const std::string holds = "the file holds " + withThousands(fileStudents) +
                              (fileStudents == 1 ? " student; class " : " students; class ") +
                              std::to_string(target.classNumber);
    result.problems.push_back(
        holds + (room == 0 ? " is full (" + std::to_string(kMaxStudents) + " students)"
                           : " has room for " + std::to_string(room)));
    result.students.clear();
    return result;
  }
  // Runs even when some rows had problems, so that one run reports both kinds; those rows are not
  // among the candidates.
  checkDuplicates(candidates, target, options.allowDuplicates, result);
  return result;
}

namespace {

constexpr const char* kUsage =
    "usage: quorvel --import-roster CLASS FILE.csv [FOLDER] [--dry-run] [--encoding NAME]\n"
    "         [--columns FIELD=HEADER,...] [--first-last] [--transliterate] "
    "[--allow-duplicates]\n"
    "  adds the students of FILE.csv to class CLASS (1-7) of the record book in FOLDER\n"
    "  (the current directory when none is given), starting the class when it was never\n"
    "  started; --dry-run shows how the file is read and the students, and writes nothing.\n"
    "  FIELD: number, last, first, name, homeroom, counselor, grade\n";

std::string describe(int line, const StudentRecord& s) {
  std::string text = "line " + std::to_string(line) + ": " + fieldText(s.studentNumber());
  for (const std::string& f : {s.studentName(), s.homeroom(), s.counselorCode(), s.gradeLevel()}) {
    text += " | " + fieldText(f);
  }
  return text;
}

// Whether class `classNumber` was never started in the data directory: no
// counters for it and none of its files. Such a class the import starts as
// New class starts one.
bool neverStarted(int classNumber) {
  const char digit = static_cast<char>('0' + classNumber);
  for (const std::string& name : {classFileName(digit), gradeFileName(digit), notesFileName(digit),
                                  attendanceFileName(digit)}) {
    // One of the four files is enough to count the class as started, even without counters, so the
    // import does not start a new class over it.
    if (std::filesystem::exists(name)) return false;
  }
  if (!std::filesystem::exists(kCountFile)) return true;
  // The record count is tested first, as a count file too short for this class has no counters to
  // read. A started class has a lastSlot of at least 1 even with no students.
  return RecordFile(kCountFile, kCountRecordLength).recordCount() < classNumber ||
         readClassCounts(classNumber).lastSlot < 1;
}

// The options of the command line into `options`; the positional arguments
// into `positional`. Returns a usage error, or "".
std::string parseArguments(const std::vector<std::string>& args, RosterOptions& options,
                           bool& dryRun, std::vector<std::string>& positional) {
  // Options may stand before, between or after the positional arguments. One that needs a value
  // takes the next argument whatever it looks like, and moves i past it.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--dry-run") {
      dryRun = true;
    } else if (a == "--first-last") {
      options.firstLast = true;
    } else if (a == "--transliterate") {
      options.transliterate = true;
    } else if (a == "--allow-duplicates") {
      options.allowDuplicates = true;
    } else if (a == "--encoding") {
      if (!hasValue) return "--encoding needs the name of an encoding";
      options.encoding = args[++i];
    } else if (a == "--columns") {
      if (!hasValue) return "--columns needs FIELD=HEADER,...";
      std::string problem = parseColumnsOption(args[++i], options);
      if (!problem.empty()) return problem;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      positional.push_back(a);
    }
  }
  return "";
}

}  // namespace

int runImportRoster(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool dryRun = false;
  RosterOptions options;
  std::vector<std::string> positional;
  const std::string usageError = parseArguments(args, options, dryRun, positional);
  if (!usageError.empty()) {
    err << "quorvel: " << usageError << "\n" << kUsage;
    return 2;
  }
  if (positional.size() < 2 || positional.size() > 3) {
    err << kUsage;
    return 2;
  }
  const int classNumber = classArgument(positional[0], err);
  if (classNumber == 0) return 1;
  const std::string csvName = positional[1];
  const std::string folder = positional.size() == 3 ? positional[2] : "";
  const char digit = static_cast<char>('0' + classNumber);
  try {
    // The CSV is read before the folder is opened because its path is relative to where the
    // command was started, while the class's files below are named without a folder. `data` has to
    // live until they are replaced.
    const std::string bytes = readWholeFile(csvName, kCsvSizeLimit);
    DataFolder data(folder);
    const bool starting = neverStarted(classNumber);
    const ClassCounts counts =
        starting ? ClassCounts{0, 1} : startedClassCounts(classNumber, folder);
    std::vector<std::string> roster = readAllRecords(classFileName(digit), kClassRecordLength);
    ImportTarget target{classNumber, {}};
    // Only the first studentCount records are students of the class. The second test covers a
    // class file shorter than its count.
    for (int line = 1; line <= counts.studentCount && line <= static_cast<int>(roster.size());
         ++line) {
      target.students.push_back(StudentRecord{roster[static_cast<size_t>(line - 1)]});
    }
    const RosterImport import = readRosterCsv(bytes, csvName, options, target);
    if (!import.encodingNote.empty()) out << import.encodingNote << "\n";
    if (dryRun) {
      for (const std::string& line : import.layout) out << line << "\n";
    }
    if (!import.problems.empty()) {
      for (const std::string& p : import.problems)
        err << "quorvel: " << csvName << ": " << p << "\n";
      err << "quorvel: nothing was imported\n";
      return 1;
    }
    if (import.students.empty()) {
      err << "quorvel: " << csvName << " holds no students\n";
      return 1;
    }

    // The files are changed in memory only, so a failure up to the replacement at the end leaves
    // the class's files as they were.
    std::vector<std::string> grades = readAllRecords(gradeFileName(digit), kGradeRecordLength);
    std::vector<std::string> attendance =
        readAllRecords(attendanceFileName(digit), kAttendanceRecordLength);
    std::vector<std::string> countsFile = readAllRecords(kCountFile, kCountRecordLength);
    if (starting) {  // the files New class makes, before its students
      for (int record = 1; record <= 4; ++record) {
        putRecord(attendance, kAttendanceRecordLength, record, blankAttendanceRecord().bytes);
      }
      putRecord(grades, kGradeRecordLength, 1, newTitleRecord().bytes);
    }
    int count = counts.studentCount;
    int lastSlot = counts.lastSlot;
    std::vector<std::string> added;
    for (const ImportedStudent& s : import.students) {
      ++count;
      ++lastSlot;
      const StudentRecord student = enteredStudent(s.answers, lastSlot);
      putRecord(roster, kClassRecordLength, count, student.bytes);
      putRecord(attendance, kAttendanceRecordLength, AttendanceRecord::forSlot(lastSlot),
                blankAttendanceRecord().bytes);
      putRecord(grades, kGradeRecordLength, lastSlot, newStudentGradeRecord().bytes);
      added.push_back("row " + std::to_string(s.row) + ", " + describe(count, student));
    }
    // Zero bytes serve only when the count file has no record for this class. Otherwise the
    // present record is the base, which keeps the bytes encodeClassCounts does not set. Class 3 is
    // record 3, at index 2.
    std::string countRecord(kCountRecordLength, '\0');
    if (countsFile.size() >= static_cast<size_t>(classNumber)) {
      countRecord = countsFile[static_cast<size_t>(classNumber - 1)];
    }
    encodeClassCounts(countRecord, ClassCounts{count, lastSlot});
    putRecord(countsFile, kCountRecordLength, classNumber, countRecord);

    // A real run calls this after the files are replaced, so notes and warnings are not printed
    // for an import that failed.
    const auto summary = [&] {
      for (const std::string& line : import.notes) out << "  " << line << "\n";
      for (const std::string& line : import.warnings) out << "  warning: " << line << "\n";
    };
    // The records are built by now as in a real run, so the lines listed are those the students
    // would get.
    if (dryRun) {
      summary();
      out << "class " << classNumber << (starting ? ", not started yet," : "") << " would get "
          << added.size() << " students (a dry run: nothing was written):\n";
      for (const std::string& line : added) out << "  " << line << "\n";
      return 0;
    }
    // The counters go last: until they are replaced the class reads as it
    // was, the new records lying beyond its counts.
    backupClass(digit, "import");
    replaceFiles({{gradeFileName(digit), kGradeRecordLength, grades},
                  {attendanceFileName(digit), kAttendanceRecordLength, attendance},
                  {classFileName(digit), kClassRecordLength, roster},
                  {kCountFile, kCountRecordLength, countsFile}});
    summary();
    out << "class " << classNumber << (starting ? ": started with " : ": added ") << added.size()
        << " students, lines " << counts.studentCount + 1 << " to " << count << "\n";
    return 0;
  } catch (const Failure& e) {
    reportFailure(e, classNumber, folder, err);
    return 1;
  }
}

}  // namespace quorvel
