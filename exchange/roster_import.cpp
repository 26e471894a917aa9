#include "exchange/roster_import.h"

#include <array>
#include <optional>

#include "base/failure.h"
#include "base/upper_case.h"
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

enum Column { kNumber, kLast, kFirst, kHomeroom, kCounselor, kGradeLevel, kFullName, kColumns };

constexpr std::array<const char*, kColumns> kColumnNames = {
    "student number", "last name", "first name", "homeroom", "counselor", "grade level", "name"};

// Header spellings, reduced to lower-case letters, digits and "#".
const std::vector<std::vector<std::string_view>> kSpellings = {
    {"studentnumber", "student#", "studentno", "studentnum", "studentid", "studentidnumber", "id",
     "idnumber", "number", "no", "#", "pupilnumber", "pupilid", "localid", "stunum"},
    {"lastname", "last", "surname", "familyname", "lname", "studentlastname"},
    {"firstname", "first", "givenname", "forename", "fname", "studentfirstname", "given"},
    {"homeroom", "homeroomnumber", "room", "hr", "homeform", "form"},
    {"counselor", "counsellor", "counselorcode", "counsellorcode", "counselorid", "advisor",
     "adviser"},
    {"gradelevel", "grade", "level", "gr", "year", "yearlevel", "yeargroup"},
    {"name", "studentname", "fullname"},
};

std::string headerKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') key += c;
  }
  return key;
}

std::string trimBlanks(std::string_view s) {
  const size_t begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  return std::string(s.substr(begin, s.find_last_not_of(' ') - begin + 1));
}

// Where each column stands in the header (-1: not there); the first of
// several matching headers counts.
std::array<int, kColumns> findColumns(const CsvRecord& header) {
  std::array<int, kColumns> at;
  at.fill(-1);
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string key = headerKey(header[i]);
    for (int c = 0; c < kColumns; ++c) {
      for (std::string_view spelling : kSpellings[static_cast<size_t>(c)]) {
        if (key == spelling && at[static_cast<size_t>(c)] < 0)
          at[static_cast<size_t>(c)] = static_cast<int>(i);
      }
    }
  }
  return at;
}

// A field of a row as the keyboard would deliver it, or the problem with it.
struct Answer {
  std::string text;
  std::string problem;
};

Answer typedAnswer(std::string_view utf8, const char* column) {
  const std::string text = unguardedText(trimBlanks(utf8));
  char32_t bad = 0;
  std::optional<std::string> pc = utf8ToCp437(text, &bad);
  if (!pc) {
    return {{},
            std::string(column) + ": the character " + describeCharacter(bad) +
                " cannot be stored (it has no code-page-437 form)"};
  }
  return {upperCase(*pc), {}};
}

}  // namespace

RosterImport readRosterCsv(std::string_view bytes, const std::string& fileName, int room) {
  if (bytes.empty()) failFile(fileName, "is empty");
  const DecodedText text = decodeText(bytes, fileName);
  std::vector<CsvRecord> records = parseCsv(text.utf8, fileName);
  size_t headerAt = 0;  // the first record with anything in it is the header
  const auto blank = [](const CsvRecord& r) {
    for (const std::string& f : r) {
      if (!trimBlanks(f).empty()) return false;
    }
    return true;
  };
  while (headerAt < records.size() && blank(records[headerAt])) ++headerAt;
  if (headerAt == records.size()) failFile(fileName, "is empty");
  const std::array<int, kColumns> at = findColumns(records[headerAt]);
  if (at[kLast] < 0 && at[kFullName] < 0) {
    failFile(fileName, "has no last-name column (the first row must name the columns: " +
                           std::string("student number, last name, first name, homeroom, ") +
                           "counselor, grade level)");
  }

  RosterImport result;
  int taken = 0;
  for (size_t r = headerAt + 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    const int row = static_cast<int>(r) + 1;
    const auto field = [&](Column c) -> std::string_view {
      const int i = at[static_cast<size_t>(c)];
      return i >= 0 && static_cast<size_t>(i) < record.size() ? record[static_cast<size_t>(i)]
                                                              : std::string_view();
    };
    bool empty = true;
    for (int c = 0; c < kColumns; ++c) {
      if (!trimBlanks(field(static_cast<Column>(c))).empty()) empty = false;
    }
    if (empty) continue;

    std::vector<std::string> problems;
    std::array<std::string, kColumns> answers;
    const auto take = [&](Column c) {
      Answer a = typedAnswer(field(c), kColumnNames[static_cast<size_t>(c)]);
      if (!a.problem.empty()) problems.push_back(a.problem);
      answers[static_cast<size_t>(c)] = a.text;
    };
    for (Column c : {kNumber, kLast, kFirst, kHomeroom, kCounselor, kGradeLevel}) take(c);
    if (problems.empty() && answers[kLast].empty()) take(kFullName);
    if (!answers[kFullName].empty()) {
      // "LAST, FIRST" in one column: the first name follows the last comma,
      // so that a last name such as "O'NEIL, JR" keeps its own comma.
      const std::string& full = answers[kFullName];
      const size_t comma = full.rfind(',');
      answers[kLast] = trimBlanks(full.substr(0, comma));
      if (comma != std::string::npos && answers[kFirst].empty()) {
        answers[kFirst] = trimBlanks(full.substr(comma + 1));
      }
    }
    if (answers[kLast].empty() && problems.empty()) problems.push_back("it has no last name");
    if (answers[kNumber] == "*") {
      problems.push_back("student number: \"*\" ends the entry of students and cannot be stored");
    }
    if (++taken > room) {
      problems.push_back("the class would hold more than " + std::to_string(kMaxStudents) +
                         " students");
    }
    for (const std::string& p : problems)
      result.problems.push_back("row " + std::to_string(row) + ": " + p);
    if (!problems.empty()) continue;

    ImportedStudent student;
    student.row = row;
    student.answers = StudentAnswers{answers[kNumber],   answers[kLast],      answers[kFirst],
                                     answers[kHomeroom], answers[kCounselor], answers[kGradeLevel]};
    result.students.push_back(std::move(student));
  }
  return result;
}

namespace {

constexpr const char* kUsage =
    "usage: quorvel --import-roster CLASS FILE.csv [FOLDER] [--dry-run]\n"
    "  adds the students of FILE.csv to class CLASS (1-7) of the record book in FOLDER\n"
    "  (the current directory when none is given); --dry-run shows them and writes nothing\n";

// The file `records` with `record` at number n (1-based), zero-filled
// records put in between when the file is shorter.
void putRecord(std::vector<std::string>& records, size_t length, int n, const std::string& record) {
  const size_t index = static_cast<size_t>(n - 1);
  if (records.size() <= index) records.resize(index + 1, std::string(length, '\0'));
  records[index] = record;
}

// A whole file of fixed-length records.
struct WholeFile {
  std::string name;
  size_t length = 0;
  std::vector<std::string> records;
};

// Replaces the files at once: every new file is written aside first, and only
// when all of them are written do they take the place of the old ones, in the
// order given. A failure while writing leaves every file as it was.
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
  for (size_t i = 0; i < files.size(); ++i) {
    try {
      commitReplacement(files[i].name);
    } catch (const Failure&) {
      discard(i + 1, files.size());
      throw;
    }
  }
}

std::string describe(int line, const StudentRecord& s) {
  std::string text = "line " + std::to_string(line) + ": " + fieldText(s.studentNumber());
  for (const std::string& f : {s.studentName(), s.homeroom(), s.counselorCode(), s.gradeLevel()}) {
    text += " | " + fieldText(f);
  }
  return text;
}

}  // namespace

int runImportRoster(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool dryRun = false;
  std::vector<std::string> positional;
  for (const std::string& a : args) {
    if (a == "--dry-run") {
      dryRun = true;
    } else if (a.size() > 1 && a[0] == '-') {
      err << "quorvel: unknown option " << a << "\n" << kUsage;
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() < 2 || positional.size() > 3) {
    err << kUsage;
    return 2;
  }
  const int classNumber = classArgument(positional[0]);
  if (classNumber == 0) {
    err << "quorvel: the class must be a number from 1 to 7, not \"" << positional[0] << "\"\n";
    return 1;
  }
  const std::string csvName = positional[1];
  const std::string folder = positional.size() == 3 ? positional[2] : "";
  const char digit = static_cast<char>('0' + classNumber);
  try {
    const std::string bytes = readWholeFile(csvName);
    DataFolder data(folder);
    const ClassCounts counts = startedClassCounts(classNumber, folder);
    std::vector<std::string> roster = readAllRecords(classFileName(digit), kClassRecordLength);
    const RosterImport import = readRosterCsv(bytes, csvName, kMaxStudents - counts.studentCount);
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

    std::vector<std::string> grades = readAllRecords(gradeFileName(digit), kGradeRecordLength);
    std::vector<std::string> attendance =
        readAllRecords(attendanceFileName(digit), kAttendanceRecordLength);
    std::vector<std::string> countsFile = readAllRecords(kCountFile, kCountRecordLength);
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
      added.push_back(describe(count, student));
    }
    std::string countRecord(kCountRecordLength, '\0');
    if (countsFile.size() >= static_cast<size_t>(classNumber)) {
      countRecord = countsFile[static_cast<size_t>(classNumber - 1)];
    }
    encodeClassCounts(countRecord, ClassCounts{count, lastSlot});
    putRecord(countsFile, kCountRecordLength, classNumber, countRecord);

    if (dryRun) {
      out << "class " << classNumber << " would get " << added.size() << " students"
          << " (a dry run: nothing was written):\n";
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
    out << "class " << classNumber << ": added " << added.size() << " students, lines "
        << counts.studentCount + 1 << " to " << count << "\n";
    return 0;
  } catch (const Failure& e) {
    reportFailure(e, classNumber, folder, err);
    return 1;
  }
}

}  // namespace quorvel
