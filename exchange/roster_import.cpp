#include "exchange/roster_import.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>

#include "base/failure.h"
#include "base/upper_case.h"
#include "console/cp437.h"
#include "exchange/csv.h"
#include "exchange/csv_table.h"
#include "exchange/exchange_files.h"
#include "exchange/text_encoding.h"
#include "exchange/transliteration.h"
#include "records/attendance_record.h"
#include "records/class_counts.h"
#include "records/grade_record.h"
#include "records/record_file.h"

namespace quorvel {
namespace {

enum Column { kNumber, kLast, kFirst, kHomeroom, kCounselor, kGradeLevel, kFullName, kColumns };

constexpr std::array<const char*, kColumns> kColumnNames = {
    "student number", "last name", "first name", "homeroom", "counselor", "grade level", "name"};

// The field names of --columns.
constexpr std::array<const char*, kColumns> kFieldKeys = {"number",    "last",  "first", "homeroom",
                                                          "counselor", "grade", "name"};

// Header spellings, reduced to lower-case letters, digits and "#", the most
// telling first: a school's own student number before a learning-management
// system's internal "ID".
const std::vector<std::vector<std::string_view>> kSpellings = {
    {"sisuserid", "sisid", "studentnumber", "studentno", "studentnum", "student#", "stunum",
     "studentid", "studentidnumber", "pupilnumber", "pupilid", "localid", "idnumber", "number",
     "no", "#", "id"},
    {"lastname", "last", "surname", "familyname", "lname", "studentlastname"},
    {"firstname", "first", "givenname", "forename", "fname", "studentfirstname", "given"},
    {"homeroom", "homeroomnumber", "room", "hr", "homeform", "form"},
    {"counselor", "counsellor", "counselorcode", "counsellorcode", "counselorid", "advisor",
     "adviser"},
    {"gradelevel", "grade", "level", "gr", "year", "yearlevel", "yeargroup"},
    {"name", "studentname", "fullname", "student", "lastfirst", "sortablename"},
};

std::string headerKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') key += c;
  }
  return key;
}

// A field with the no-break spaces in it made blanks and the blanks and
// tabs around it dropped.
std::string cleanField(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\xC2' && i + 1 < utf8.size() && utf8[i + 1] == '\xA0') {
      text += ' ';
      ++i;
    } else {
      text += utf8[i];
    }
  }
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Where each column stands in the header (-1: not there): the headers
// `named` name exactly (in any case), the others by the most telling of
// their spellings, the first of equals.
std::array<int, kColumns> findColumns(const CsvRecord& header, const RosterOptions& options) {
  std::array<int, kColumns> at;
  at.fill(-1);
  std::array<size_t, kColumns> rank;
  rank.fill(SIZE_MAX);
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string key = headerKey(header[i]);
    for (size_t c = 0; c < kColumns; ++c) {
      const std::vector<std::string_view>& spellings = kSpellings[c];
      for (size_t s = 0; s < spellings.size(); ++s) {
        if (key == spellings[s] && s < rank[c]) {
          rank[c] = s;
          at[c] = static_cast<int>(i);
        }
      }
    }
  }
  bool namedLast = false, namedName = false;
  for (const auto& [field, name] : options.columns) {
    size_t c = 0;
    while (c < kColumns && field != kFieldKeys[c]) ++c;
    at[c] = -1;
    for (size_t i = 0; i < header.size(); ++i) {
      if (lowerAscii(cleanField(header[i])) == lowerAscii(name)) {
        at[c] = static_cast<int>(i);
        break;
      }
    }
    if (at[c] < 0) at[c] = -2;  // named, and not in this row
    namedLast = namedLast || c == kLast;
    namedName = namedName || c == kFullName;
  }
  // One way of naming students: the last-name column, or else the name column.
  if (namedName && !namedLast) at[kLast] = at[kFirst] = -1;
  if (at[kLast] >= 0 && !namedName) at[kFullName] = -1;
  return at;
}

// How many columns a record names when it is the header; 0 when it is none:
// no last-name or name column, or a column named on the command line missing.
int headerScore(const CsvRecord& record, const RosterOptions& options) {
  const std::array<int, kColumns> at = findColumns(record, options);
  int found = 0;
  for (int i : at) {
    if (i == -2) return 0;
    found += i >= 0;
  }
  return at[kLast] >= 0 || at[kFullName] >= 0 ? found : 0;
}

// A field of a row as the keyboard would deliver it, or the problem with it.
struct Answer {
  std::string text;
  std::string problem;
  std::string transliteratedFrom;  // the field as the file has it, when changed
};

Answer typedAnswer(std::string_view utf8, const char* column, bool transliterate) {
  Answer answer;
  std::string text = unguardedText(cleanField(utf8));
  if (transliterate) {
    std::string latin = transliterated(text);
    if (latin != text) answer.transliteratedFrom = text;
    text = std::move(latin);
  }
  char32_t bad = 0;
  std::optional<std::string> pc = utf8ToCp437(text, &bad);
  if (!pc) {
    answer.problem = std::string(column) + ": the character " + describeCharacter(bad) +
                     " cannot be stored (it has no code-page-437 form";
    const bool letter = bad >= 0xC0 && bad != 0xD7 && bad != 0xF7 && bad < 0x2000;
    answer.problem += letter && !transliterate
                          ? "; --transliterate writes such letters as the nearest it has)"
                          : ")";
    return answer;
  }
  answer.text = upperCase(*pc);
  return answer;
}

bool isSuffix(const std::string& word) {
  std::string plain;
  for (char c : word) {
    if (c != '.' && c != ' ') plain += c;
  }
  for (const char* s : {"JR", "SR", "JNR", "SNR", "II", "III", "IV", "V"}) {
    if (plain == s) return true;
  }
  return false;
}

std::string trimmedBlanks(const std::string& s) {
  const size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// The last and first names a single name column holds (in code page 437,
// upper case), or a problem.
struct SplitName {
  std::string last, first, problem;
};

SplitName splitName(const std::string& full, bool firstLast) {
  SplitName name;
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t comma = full.find(',', from);
    parts.push_back(trimmedBlanks(full.substr(from, comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() == 1) {
    const size_t blank = full.rfind(' ');
    if (blank == std::string::npos) {
      name.last = full;
    } else if (firstLast) {
      name.last = trimmedBlanks(full.substr(blank + 1));
      name.first = trimmedBlanks(full.substr(0, blank));
    } else {
      name.problem = "the name \"" + cp437ToUtf8(full) +
                     "\" has no comma; a name column holds \"Last, First\" (add --first-last "
                     "when it holds \"First Last\")";
    }
    return name;
  }
  // "Last, First", "Last, First, Jr", "Last, Jr, First": the last name up to
  // the first comma, as the seating chart reads a stored name, and a suffix
  // after it as the entry dialogue stores a last name typed "KING, JR".
  name.last = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    const bool suffix = parts.size() > 2 && isSuffix(parts[i]);
    std::string& to = suffix ? name.last : name.first;
    if (!to.empty() && !parts[i].empty()) to += suffix ? ", " : " ";
    to += parts[i];
  }
  return name;
}

// The stored text of a field without its padding.
std::string unpadded(const std::string& stored) {
  return stored.substr(0, stored.find_last_not_of(std::string_view(" \0", 2)) + 1);
}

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
    const std::string number = unpadded(c.stored.studentNumber());
    const std::string name = unpadded(c.stored.studentName());
    for (size_t line = 0; line < target.students.size(); ++line) {
      const StudentRecord& s = target.students[line];
      const std::string where = "line " + std::to_string(line + 1) + " of class " +
                                std::to_string(target.classNumber) + ", " +
                                fieldText(s.studentName());
      if (!number.empty() && unpadded(s.studentNumber()) == number) {
        report(c,
               "student number " + fieldText(number) + " is already in the class (" + where + ")",
               false);
        break;
      }
      if (number.empty() && unpadded(s.studentNumber()).empty() &&
          unpadded(s.studentName()) == name) {
        report(c,
               "the class already holds " + fieldText(name) + " without a number (" + where + ")",
               false);
        break;
      }
    }
    for (size_t j = 0; j < i; ++j) {
      const Candidate& e = candidates[j];
      const std::string earlier = "row " + std::to_string(e.row);
      if (!number.empty() && unpadded(e.stored.studentNumber()) == number) {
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
      if (number.empty() && unpadded(e.stored.studentNumber()).empty() &&
          unpadded(e.stored.studentName()) == name) {
        report(c, "the same name without a number as " + earlier + ": " + fieldText(name), false);
        break;
      }
    }
  }
}

}  // namespace

RosterImport readRosterCsv(std::string_view bytes, const std::string& fileName,
                           const RosterOptions& options, const ImportTarget& target) {
  if (bytes.empty()) failFile(fileName, "is empty");
  const DecodedText text = decodeText(bytes, fileName, options.encoding);
  const HeaderScore score = [&](const CsvRecord& r) { return headerScore(r, options); };
  const std::optional<CsvHeader> header = findHeader(text.utf8, fileName, score);
  if (!header) {
    {
      CsvReader any(text.utf8, ',', fileName);
      CsvRecord record;
      bool blank = true;
      while (blank && any.next(record)) {
        for (const std::string& f : record) blank = blank && cleanField(f).empty();
      }
      if (blank) failFile(fileName, "is empty");
    }
    if (!options.columns.empty()) {
      failFile(fileName, "has no row among its first " + std::to_string(kHeaderSearchRows) +
                             " with every header named by --columns and a last-name or name "
                             "column");
    }
    failFile(fileName, "has no last-name column (none of its first " +
                           std::to_string(kHeaderSearchRows) +
                           " rows names the columns: student number, last name, first name, "
                           "homeroom, counselor, grade level, or a name column holding \"Last, "
                           "First\"; --columns last=HEADER,first=HEADER,... names them)");
  }
  const std::array<int, kColumns> at = findColumns(header->names, options);

  RosterImport result;
  const std::string readAs = fileName + ": read as " + text.encoding;
  if (!text.how.empty()) {
    result.encodingNote = readAs + " (" + text.how + "; --encoding NAME reads it as another)";
  }
  result.layout.push_back(readAs + "; the header is row " + std::to_string(header->row) +
                          ", the fields separated by " + separatorName(header->separator));
  for (int c = 0; c < kColumns; ++c) {
    const int i = at[static_cast<size_t>(c)];
    if (i < 0) continue;
    std::string field = kColumnNames[static_cast<size_t>(c)];
    if (c == kFullName) field += options.firstLast ? " (First Last)" : " (Last, First)";
    result.layout.push_back("  " + field + ": column " + columnLetter(static_cast<size_t>(i)) +
                            ", \"" + cleanField(header->names[static_cast<size_t>(i)]) + "\"");
  }

  const int room = kMaxStudents - static_cast<int>(target.students.size());
  long fileStudents = 0;
  size_t rowsWithProblems = 0;
  std::vector<Candidate> candidates;
  CsvReader reader(text.utf8, header->separator, fileName);
  CsvRecord record;
  while (reader.recordNumber() < header->row && reader.next(record)) {
  }
  while (reader.next(record)) {
    const int row = reader.recordNumber();
    const auto field = [&](Column c) -> std::string_view {
      const int i = at[static_cast<size_t>(c)];
      return i >= 0 && static_cast<size_t>(i) < record.size() ? record[static_cast<size_t>(i)]
                                                              : std::string_view();
    };
    bool empty = true;
    for (int c = 0; c < kColumns; ++c) {
      if (!cleanField(field(static_cast<Column>(c))).empty()) empty = false;
    }
    if (empty) continue;
    const std::string nameCell = lowerAscii(cleanField(field(at[kLast] >= 0 ? kLast : kFullName)));
    if (nameCell == "points possible") {
      result.notes.push_back("row " + std::to_string(row) +
                             ": the \"Points Possible\" row, skipped");
      continue;
    }
    if (nameCell == "student, test" || nameCell == "test student" ||
        (at[kLast] >= 0 && nameCell == "student" &&
         lowerAscii(cleanField(field(kFirst))) == "test")) {
      result.notes.push_back("row " + std::to_string(row) + ": the test student, skipped");
      continue;
    }
    ++fileStudents;

    std::vector<std::string> problems;
    std::array<std::string, kColumns> answers;
    const auto take = [&](Column c) {
      Answer a = typedAnswer(field(c), kColumnNames[static_cast<size_t>(c)], options.transliterate);
      if (!a.problem.empty()) problems.push_back(a.problem);
      if (!a.transliteratedFrom.empty()) {
        result.notes.push_back("row " + std::to_string(row) + ": " +
                               kColumnNames[static_cast<size_t>(c)] + " \"" + a.transliteratedFrom +
                               "\" written as \"" + cp437ToUtf8(a.text) + "\"");
      }
      answers[static_cast<size_t>(c)] = a.text;
    };
    for (Column c : {kNumber, kLast, kFirst, kHomeroom, kCounselor, kGradeLevel}) take(c);
    if (at[kLast] < 0) {
      take(kFullName);
      if (!answers[kFullName].empty()) {
        SplitName name = splitName(answers[kFullName], options.firstLast);
        if (!name.problem.empty()) problems.push_back(name.problem);
        answers[kLast] = name.last;
        if (answers[kFirst].empty()) answers[kFirst] = name.first;
      }
    }
    if (answers[kLast].empty() && problems.empty()) problems.push_back("it has no last name");
    if (answers[kNumber] == "*") {
      problems.push_back("student number: \"*\" ends the entry of students and cannot be stored");
    }
    if (!problems.empty()) {
      ++rowsWithProblems;
      for (const std::string& p : problems) {
        if (result.problems.size() < kProblemLines)
          result.problems.push_back("row " + std::to_string(row) + ": " + p);
      }
      continue;
    }
    if (fileStudents > room) continue;  // counted only: the list is refused

    ImportedStudent student;
    student.row = row;
    student.answers = StudentAnswers{answers[kNumber],   answers[kLast],      answers[kFirst],
                                     answers[kHomeroom], answers[kCounselor], answers[kGradeLevel]};
    Candidate candidate{row, answers[kNumber], enteredStudent(student.answers, 1)};
    // A field the entry dialogue cuts to its width.
    const auto cut = [&](const char* what, const std::string& typed, const std::string& stored) {
      if (unpadded(stored).size() < typed.size()) {
        result.warnings.push_back("row " + std::to_string(row) + ": " + what + " \"" +
                                  cp437ToUtf8(typed) + "\" is cut to \"" + fieldText(stored) +
                                  "\"");
      }
    };
    const StudentRecord& s = candidate.stored;
    cut("student number", answers[kNumber], s.studentNumber());
    cut("the name", answers[kLast] + "," + answers[kFirst], s.studentName());
    cut("homeroom", answers[kHomeroom], s.homeroom());
    cut("counselor code", answers[kCounselor], s.counselorCode());
    cut("grade level", answers[kGradeLevel], s.gradeLevel());
    candidates.push_back(std::move(candidate));
    result.students.push_back(std::move(student));
  }
  if (rowsWithProblems > 0 && result.problems.size() == kProblemLines) {
    result.problems.push_back("(" + std::to_string(rowsWithProblems) +
                              " rows in all have problems; the first are listed)");
  }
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

// Whether class `classNumber` was never started in the data directory: no
// counters for it and none of its files. Such a class the import starts as
// New class starts one.
bool neverStarted(int classNumber) {
  const char digit = static_cast<char>('0' + classNumber);
  for (const std::string& name : {classFileName(digit), gradeFileName(digit), notesFileName(digit),
                                  attendanceFileName(digit)}) {
    if (std::filesystem::exists(name)) return false;
  }
  if (!std::filesystem::exists(kCountFile)) return true;
  return RecordFile(kCountFile, kCountRecordLength).recordCount() < classNumber ||
         readClassCounts(classNumber).lastSlot < 1;
}

// The options of the command line into `options`; the positional arguments
// into `positional`. Returns a usage error, or "".
std::string parseArguments(const std::vector<std::string>& args, RosterOptions& options,
                           bool& dryRun, std::vector<std::string>& positional) {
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
      const std::string spec = args[++i];
      for (size_t from = 0; from <= spec.size();) {
        size_t comma = spec.find(',', from);
        if (comma == std::string::npos) comma = spec.size();
        const std::string item = spec.substr(from, comma - from);
        const size_t equals = item.find('=');
        const std::string key = item.substr(0, equals);
        bool known = false;
        for (const char* k : kFieldKeys) known = known || key == k;
        if (equals == std::string::npos || !known || equals + 1 == item.size()) {
          return "--columns: \"" + item +
                 "\" is not FIELD=HEADER with FIELD one of number, last, "
                 "first, name, homeroom, counselor, grade";
        }
        options.columns.emplace_back(key, item.substr(equals + 1));
        from = comma + 1;
      }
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
  const int classNumber = classArgument(positional[0]);
  if (classNumber == 0) {
    err << "quorvel: the class must be a number from 1 to 7, not \"" << positional[0] << "\"\n";
    return 1;
  }
  const std::string csvName = positional[1];
  const std::string folder = positional.size() == 3 ? positional[2] : "";
  const char digit = static_cast<char>('0' + classNumber);
  try {
    const std::string bytes = readWholeFile(csvName, kCsvSizeLimit);
    DataFolder data(folder);
    const bool starting = neverStarted(classNumber);
    const ClassCounts counts =
        starting ? ClassCounts{0, 1} : startedClassCounts(classNumber, folder);
    std::vector<std::string> roster = readAllRecords(classFileName(digit), kClassRecordLength);
    ImportTarget target{classNumber, {}};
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
    std::string countRecord(kCountRecordLength, '\0');
    if (countsFile.size() >= static_cast<size_t>(classNumber)) {
      countRecord = countsFile[static_cast<size_t>(classNumber - 1)];
    }
    encodeClassCounts(countRecord, ClassCounts{count, lastSlot});
    putRecord(countsFile, kCountRecordLength, classNumber, countRecord);

    const auto summary = [&] {
      for (const std::string& line : import.notes) out << "  " << line << "\n";
      for (const std::string& line : import.warnings) out << "  warning: " << line << "\n";
    };
    if (dryRun) {
      summary();
      out << "class " << classNumber << (starting ? ", not started yet," : "") << " would get "
          << added.size() << " students (a dry run: nothing was written):\n";
      for (const std::string& line : added) out << "  " << line << "\n";
      return 0;
    }
    // The counters go last: until they are replaced the class reads as it
    // was, the new records lying beyond its counts.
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
