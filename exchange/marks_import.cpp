/*
 * Adds one column of a CSV file to a class's grade files as a new column of marks. The options
 * become a checked heading, the file's rows are matched to lines of the class, their answers are
 * converted to marks, and the grade entry's own routines then store them in a staged copy. Row
 * problems are collected in MarksFile rather than thrown, so one run can list several, and a
 * single one stops the import before staging. The real class files are touched only at the end, by
 * a backup and then a replacement; a dry run goes through the staging as well but returns before
 * that.
 */
#include "exchange/marks_import.h"

#include <cmath>
#include <map>
#include <optional>

#include "base/failure.h"
#include "base/upper_case.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "console/numbers.h"
#include "exchange/class_list.h"
#include "exchange/csv.h"
#include "exchange/exchange_files.h"
#include "exchange/staged_file_system.h"
#include "exchange/text_encoding.h"
#include "exchange/transliteration.h"
#include "pattend/dates.h"
#include "pgrades/grade_entry.h"
#include "pgrades/grade_file.h"
#include "pgrades/marks.h"
#include "records/backups.h"
#include "records/class_counts.h"
#include "records/grade_record.h"
#include "records/record_file.h"

namespace quorvel {
namespace {

constexpr const char* kUsage =
    "usage: quorvel --import-marks CLASS PERIOD FILE.csv --column HEADER --date M/D --type X\n"
    "         --weight W [--description TEXT] [--raw-scores POINTS] [FOLDER] [--dry-run]\n"
    "         [--encoding NAME] [--columns FIELD=HEADER,...] [--first-last] [--transliterate]\n"
    "  adds the marks of column HEADER of FILE.csv to marking period PERIOD (1 or 2) of\n"
    "  class CLASS as a new column, each row matched to a student by student number or\n"
    "  name; raw scores out of POINTS (or the file's Points Possible row) become percents\n";

// The longest description the grade entry takes.
constexpr size_t kDescriptionLength = 55;

// Values stay as typed here; the heading's are checked in checkedColumn, and the raw score points
// only after the file has been read.
struct MarksOptions {
  RosterOptions roster;
  std::string column, date, type, weight, description, rawScores;
  bool dryRun = false;
};

// The options into `options` and the positional arguments into
// `positional`; returns a usage error or "".
std::string parseArguments(const std::vector<std::string>& args, MarksOptions& options,
                           std::vector<std::string>& positional) {
  // Each option points at the string it fills, so one branch of the loop serves them all. The
  // value of --columns goes to a local string instead, because it is parsed into the roster
  // options after the loop.
  const std::map<std::string, std::string*> valued = {
      {"--column", &options.column},
      {"--date", &options.date},
      {"--type", &options.type},
      {"--weight", &options.weight},
      {"--description", &options.description},
      {"--raw-scores", &options.rawScores},
      {"--encoding", &options.roster.encoding},
  };
  std::string columns;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto found = valued.find(a);
    if (found != valued.end() || a == "--columns") {
      // The argument after an option is taken as its value whatever it looks like: in
      // "--description --dry-run" the description becomes "--dry-run" and no dry run is set.
      if (i + 1 == args.size()) return a + " needs a value";
      *(found != valued.end() ? found->second : &columns) = args[++i];
    } else if (a == "--dry-run") {
      options.dryRun = true;
    } else if (a == "--first-last") {
      options.roster.firstLast = true;
    } else if (a == "--transliterate") {
      options.roster.transliterate = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      positional.push_back(a);
    }
  }
  if (!columns.empty()) {
    std::string problem = parseColumnsOption(columns, options.roster);
    if (!problem.empty()) return problem;
  }
  // An absent value and an empty one look the same here, and both are refused, except for --type:
  // a column may go without a letter, and the messages further down leave the letter out then.
  for (const char* required : {"--column", "--date", "--type", "--weight"}) {
    if (valued.at(required)->empty() && std::string(required) != "--type") {
      return std::string(required) + " is needed";
    }
  }
  return "";
}

// The heading and the entry mode, checked as the grade entry checks them.
struct Column {
  std::string date, identifier, description;  // code page 437
  float weight = 0;
  // Mode 1 takes answers as percents, mode 2 as raw scores out of possiblePoints. checkedColumn
  // leaves both at their defaults, since the points may come from a row of the file;
  // runImportMarks sets them before convertMarks runs.
  int entryMode = 1, possiblePoints = 0;
};

// Throws Failure with the reason when a value is one the grade entry
// refuses.
Column checkedColumn(const MarksOptions& options) {
  Column column;
  // The date is checked through the grade entry's own routine, which wants a console, so it gets a
  // headless one. It works on a copy, and the column keeps the date as typed.
  HeadlessConsole quiet;
  std::string date = options.date;
  if (checkEntryDate(quiet.con, date) == DateCheck::kInvalid) {
    throw Failure("--date " + options.date + ": a date is month/day, as 9/21 (month 1-12, day " +
                  "1-31, at most " + std::to_string(GradeEntry::kDateWidth) + " characters)");
  }
  column.date = options.date;
  if (options.type.size() > 1) {
    throw Failure("--type " + options.type + ": the work is named by a single letter, as T or Q");
  }
  column.identifier = upperCase(options.type);
  // The fraction is dropped before the range is tested: 999.5 becomes 999 and passes, 0.9 becomes
  // 0 and is refused. The negated test also refuses a value that is not a number.
  const double weight = std::floor(numericValue(options.weight));
  if (!(weight >= 1 && weight <= 999)) {
    throw Failure("--weight " + options.weight + ": a weight is 1 to 999");
  }
  column.weight = static_cast<float>(weight);
  const std::string text =
      options.roster.transliterate ? transliterated(options.description) : options.description;
  char32_t bad = 0;
  std::optional<std::string> pc = utf8ToCp437(text, &bad);
  if (!pc) {
    throw Failure("--description: the character " + describeCharacter(bad) +
                  " cannot be stored (it has no code-page-437 form)");
  }
  // Code page 437 uses one byte for a character, so the size after conversion is the number of
  // characters. Measured in UTF-8, an accented letter would count twice.
  if (pc->size() > kDescriptionLength) {
    throw Failure("--description holds " + std::to_string(pc->size()) +
                  " characters; a description holds at most " + std::to_string(kDescriptionLength));
  }
  column.description = *pc;
  return column;
}

// The possible points of a raw score typed as `text`, as the grade entry
// takes them (a whole number above 0); 0 when refused.
int pointsOf(const std::string& text) {
  // Rounding comes before the test, with halves going to the even number: 0.5 becomes 0 and is
  // refused, 99.5 becomes 100. The upper bound is the largest signed 16-bit value.
  const double points = roundHalfEven(numericValue(text));
  return points >= 1 && points <= 32767 ? static_cast<int>(points) : 0;
}

// A row of the file matched to a line of the class.
struct Match {
  int row = 0;
  std::string answer;  // the mark as the file has it; "" for none
  std::optional<int> mark;
};

// Joins line numbers for a message: 2 and 5 give "2 and 5"; 2, 5 and 9 give "2, 5 and 9".
std::string linesText(const std::vector<int>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
  }
  return text;
}

// The lines of `roster` (1-based) whose stored field `of` equals `key`.
template <class Field>
std::vector<int> linesWith(const std::vector<StudentRecord>& roster, const std::string& key,
                           Field of) {
  std::vector<int> lines;
  for (size_t i = 0; i < roster.size(); ++i) {
    // The key must already be in stored form without padding, since only the roster's side is
    // trimmed here.
    if (unpaddedField(of(roster[i])) == key) lines.push_back(static_cast<int>(i) + 1);
  }
  return lines;
}

// What the reading pass hands on. Marks in byLine are still unset at that point, because a Points
// Possible row may come after student rows and decides how answers are read.
struct MarksFile {
  std::map<int, Match> byLine;  // line of the class -> its row
  // Any entry in problems stops the import. The notes are printed even then, and the layout only
  // for a dry run.
  std::vector<std::string> problems, notes, layout;
  std::string encodingNote;
  int possiblePoints = 0;  // from a Points Possible row
};

// Reads the marks of `column` and matches each row to a student of
// `roster`.
MarksFile readMarksFile(const std::string& bytes, const std::string& fileName,
                        const MarksOptions& options, const std::vector<StudentRecord>& roster) {
  // The class list supplies the decoded text, the separator and the position of the header and the
  // mark column; the rows themselves are read again below.
  const ClassList list = readClassList(bytes, fileName, options.roster, options.column);
  MarksFile file;
  file.layout = list.layout;
  file.layout.push_back(
      "  marks: column " + columnLetter(static_cast<size_t>(list.extraColumn)) + ", \"" +
      cleanField(list.header.names[static_cast<size_t>(list.extraColumn)]) + "\"");
  file.encodingNote = list.encodingNote;
  CsvReader reader(list.text.utf8, list.header.separator, fileName);
  CsvRecord record;
  // Reads up to and including the header row and drops it, so that the loop below starts at the
  // first row after it.
  while (reader.recordNumber() < list.header.row && reader.next(record)) {
  }
  while (reader.next(record)) {
    const int row = reader.recordNumber();
    const std::string rowText = "row " + std::to_string(row) + ": ";
    std::string answer = unguardedText(cleanField(fieldAt(record, list.extraColumn)));
    // In a file separated by semicolons a decimal comma is the point.
    if (list.header.separator == ';') {
      for (char& c : answer) c = c == ',' ? '.' : c;
    }
    // The special rows are sorted out before any matching, since they would otherwise be reported
    // as students the class does not have.
    const RowKind kind = rowKind(list, record);
    if (kind == RowKind::kBlank) continue;
    if (kind == RowKind::kPointsPossible) {
      // A later row of this kind replaces the value of an earlier one. A 0 leaves the marks as
      // percents unless --raw-scores is given.
      file.possiblePoints = pointsOf(answer);
      file.notes.push_back(rowText + "the \"Points Possible\" row: " +
                           (file.possiblePoints > 0
                                ? std::to_string(file.possiblePoints) + " points"
                                : "no points for this column"));
      continue;
    }
    if (kind == RowKind::kTestStudent) {
      file.notes.push_back(rowText + "the test student, skipped");
      continue;
    }
    // From here each obstacle adds a problem and moves on to the next row, so the rest of the file
    // is still examined.
    const RowStudent student = studentOfRow(list, record, options.roster);
    if (!student.problems.empty()) {
      for (const std::string& p : student.problems) file.problems.push_back(rowText + p);
      continue;
    }
    if (student.answers.number.empty() && student.answers.lastName.empty()) {
      file.problems.push_back(rowText + "it has neither a student number nor a name");
      continue;
    }
    // The answers are turned into a record as an entered student would be, so number and name take
    // their stored form and can be compared with the roster's fields byte for byte.
    const StudentRecord probe = enteredStudent(student.answers, 0);
    const std::string number = unpaddedField(probe.studentNumber());
    const std::string name = unpaddedField(probe.studentName());
    std::vector<int> lines;
    std::string by = "student number " + fieldText(number);
    if (!number.empty()) {
      lines = linesWith(roster, number, [](const StudentRecord& s) { return s.studentNumber(); });
    }
    // The name is tried only when the number is missing or on no line of the class. A number found
    // on several lines is not settled by the name; it is reported as ambiguous below.
    if (lines.empty() && !student.answers.lastName.empty()) {
      lines = linesWith(roster, name, [](const StudentRecord& s) { return s.studentName(); });
      by = "the name " + fieldText(name);
    }
    // The message names just what was searched for: the number, the name, or both joined by "or".
    if (lines.empty()) {
      file.problems.push_back(
          rowText + "no student of the class has " +
          (number.empty() ? ""
                          : "student number " + fieldText(number) + (name.empty() ? "" : " or ")) +
          (name.empty() ? "" : "the name " + fieldText(name)));
      continue;
    }
    if (lines.size() > 1) {
      file.problems.push_back(rowText + by + " is on lines " + linesText(lines) +
                              " of the class; name the student by a number");
      continue;
    }
    const int line = lines[0];
    auto [at, fresh] = file.byLine.try_emplace(line, Match{row, answer, std::nullopt});
    if (!fresh) {
      file.problems.push_back(rowText + "the same student as row " +
                              std::to_string(at->second.row) + " (line " + std::to_string(line) +
                              ", " +
                              fieldText(roster[static_cast<size_t>(line - 1)].studentName()) + ")");
      continue;
    }
  }
  return file;
}

// The marks of the rows matched, converted as the mark prompt converts
// them; a problem for each the prompt refuses.
void convertMarks(MarksFile& file, const Column& column, const std::vector<StudentRecord>& roster,
                  int period) {
  for (auto& [line, match] : file.byLine) {
    // An empty cell is no problem: the student simply gets no mark, and a dry run shows the row as
    // empty.
    if (match.answer.empty()) continue;
    // Decimal commas of semicolon files are points by now, so a comma left over, as in "87,5" from
    // a comma-separated file, is ambiguous and is refused before the conversion sees it.
    match.mark = match.answer.find(',') == std::string::npos
                     ? markOfAnswer(match.answer, column.entryMode, column.possiblePoints)
                     : std::nullopt;
    const std::string rowText = "row " + std::to_string(match.row) + ": ";
    if (!match.mark) {
      file.problems.push_back(
          rowText + "\"" + match.answer + "\" is not a mark the grade entry takes (" +
          (column.entryMode == 2
               ? "a raw score of " + std::to_string(column.possiblePoints) + " points"
               : std::string("a percent")) +
          ", beginning with a digit)");
      continue;
    }
    // The count comes from the roster record, not the grade file. Only rows with a mark get this
    // far, so a student with a full period and an empty cell does not block the import.
    if (roster[static_cast<size_t>(line - 1)].entries(period) >= GradeRecord::kEntriesPerPeriod) {
      file.problems.push_back(rowText + "line " + std::to_string(line) + ", " +
                              fieldText(roster[static_cast<size_t>(line - 1)].studentName()) +
                              ", holds " + std::to_string(GradeRecord::kEntriesPerPeriod) +
                              " marks in period " + std::to_string(period) + " already");
    }
  }
}

// Adds the column with its marks to the class files of the data directory
// as the grade entry's steps do: on a staged copy, whose changed files are
// returned. Throws Failure for a duplicate heading or a full period.
std::vector<StagedFileSystem::Changed> addColumn(int classNumber, int period, int studentCount,
                                                 const Column& column, const MarksFile& file) {
  // Reads see the real files and changes stay in this object, so an exception thrown below leaves
  // the class as it was.
  StagedFileSystem staged(fileSystem());
  {
    // File access goes through the staged copy for the life of this block. The block closes before
    // the changed files are collected.
    UseFileSystem use(staged);
    HeadlessConsole h;
    // The grade entry's routines take their context from this state, so it is filled as a user's
    // choices would fill it. The files must be opened and the title line read before the heading
    // can be checked against the columns there.
    GradeState state;
    state.classNumber = classNumber;
    state.classDigit = static_cast<char>('0' + classNumber);
    state.period = period;
    state.studentCount = studentCount;
    state.choice = 1;
    state.line = 1;
    openGradeFiles(state);
    readTitleLine(state);
    // A heading is an entry without a mark: date, letter and weight identify the column, and the
    // mark is left as nullopt.
    state.pendingHeading = makeEntry(column.date, column.identifier, std::nullopt, column.weight);
    state.headingState = GradeState::kNotSearched;
    checkHeading(h.con, state);
    if (state.headingState == GradeState::kDuplicate) {
      throw Failure("period " + std::to_string(period) + " already has the column " + column.date +
                    " " + (column.identifier.empty() ? "" : column.identifier + " ") + "weight " +
                    std::to_string(static_cast<int>(column.weight)) +
                    " (the grade entry refuses it: TITLE DUPLICATION)");
    }
    // Being full matters only when the heading was not found, since only then is another column
    // required.
    if (state.headingState != GradeState::kFound && state.columnCount >= kMaxColumns) {
      closeGradeFiles(state);
      throw Failure("period " + std::to_string(period) + " holds " + std::to_string(kMaxColumns) +
                    " columns already");
    }
    // Set after the checks, so that the storing steps below treat the pending heading as one to
    // add.
    state.headingState = GradeState::kToAdd;
    storeDescription(state, column.description);
    state.entryMode = column.entryMode;
    state.possiblePoints = column.possiblePoints;
    // Letter and weight are read back from the encoded heading, not taken from the column again,
    // so each mark carries the values exactly as the heading holds them.
    const ParsedEntry heading = parseEntry(state.pendingHeading);
    // Goes through the class in line order. Students without a row, or with an empty cell, are
    // passed over and their grade records are not read.
    for (int line = 1; line <= studentCount; ++line) {
      auto match = file.byLine.find(line);
      if (match == file.byLine.end() || !match->second.mark) continue;
      state.line = line;
      // Each student is read just before the mark is stored, with state.line already set to the
      // same line.
      StudentGrades student = readStudent(state, line);
      const GradeEntry entry = makeEntry(entryDate(state.pendingHeading), heading.identifier,
                                         match->second.mark, heading.weight);
      if (!storeMark(h.con, state, student, entry)) {
        closeGradeFiles(state);
        throw Failure("the mark of line " + std::to_string(line) + " cannot be stored");
      }
    }
    // The files are closed before changedFiles is called, so that it is asked about finished
    // files.
    closeGradeFiles(state);
  }
  return staged.changedFiles();
}

}  // namespace

// Returns 0 when the column was added or a dry run completed, 2 for a command line that cannot be
// parsed, and 1 for a refused value, a problem in the file or a Failure.
int runImportMarks(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  MarksOptions options;
  std::vector<std::string> positional;
  const std::string usageError = parseArguments(args, options, positional);
  if (!usageError.empty()) {
    err << "quorvel: " << usageError << "\n" << kUsage;
    return 2;
  }
  if (positional.size() < 3 || positional.size() > 4) {
    err << kUsage;
    return 2;
  }
  const int classNumber = classArgument(positional[0], err);
  if (classNumber == 0) return 1;
  if (positional[1] != "1" && positional[1] != "2") {
    err << "quorvel: the marking period must be 1 or 2, not \"" << positional[1] << "\"\n";
    return 1;
  }
  const int period = positional[1][0] - '0';
  const std::string csvName = positional[2];
  const std::string folder = positional.size() == 4 ? positional[3] : "";
  const char digit = static_cast<char>('0' + classNumber);
  try {
    // Checked before any file is opened, so a bad heading is reported without reading the CSV
    // file.
    Column column = checkedColumn(options);
    // This must stay ahead of the DataFolder: a relative CSV name refers to the directory the
    // command was started in, which the next statement may leave.
    const std::string bytes = readWholeFile(csvName, kCsvSizeLimit);
    DataFolder data(folder);
    const ClassCounts counts = startedClassCounts(classNumber, folder);
    std::vector<StudentRecord> roster;
    {
      const std::vector<std::string> records =
          readAllRecords(classFileName(digit), kClassRecordLength);
      for (int line = 1; line <= counts.studentCount; ++line) {
        if (static_cast<size_t>(line) > records.size()) {
          failDamaged(classFileName(digit), "it holds " + std::to_string(records.size()) +
                                                " students, " + kCountFile + " counts " +
                                                std::to_string(counts.studentCount));
        }
        roster.push_back(StudentRecord{records[static_cast<size_t>(line - 1)]});
      }
    }
    MarksFile file = readMarksFile(bytes, csvName, options, roster);
    if (!file.encodingNote.empty()) out << file.encodingNote << "\n";
    if (options.dryRun) {
      for (const std::string& line : file.layout) out << line << "\n";
    }
    // Points given on the command line win over a Points Possible row, even if the file has one.
    if (!options.rawScores.empty()) {
      column.possiblePoints = pointsOf(options.rawScores);
      if (column.possiblePoints == 0) {
        throw Failure("--raw-scores " + options.rawScores + ": the points possible are a whole " +
                      "number above 0");
      }
    } else {
      column.possiblePoints = file.possiblePoints;
    }
    // Must be set before convertMarks, which reads the mode to tell a raw score from a percent.
    column.entryMode = column.possiblePoints > 0 ? 2 : 1;
    convertMarks(file, column, roster, period);
    for (const std::string& line : file.notes) out << "  " << line << "\n";
    if (!file.problems.empty()) {
      for (const std::string& p : file.problems) err << "quorvel: " << csvName << ": " << p << "\n";
      err << "quorvel: nothing was imported\n";
      return 1;
    }
    int marks = 0;
    for (const auto& [line, match] : file.byLine) marks += match.mark.has_value();
    // Runs for a dry run too, so a duplicate heading or a full period is reported there as it
    // would be in a real import.
    const std::vector<StagedFileSystem::Changed> changed =
        addColumn(classNumber, period, counts.studentCount, column, file);

    const std::string what =
        "the column " + column.date + " " +
        (column.identifier.empty() ? "" : column.identifier + " ") + "weight " +
        std::to_string(static_cast<int>(column.weight)) +
        (column.entryMode == 2
             ? ", raw scores of " + std::to_string(column.possiblePoints) + " points"
             : ", percents");
    if (options.dryRun) {
      out << "class " << classNumber << " period " << period << " would get " << what
          << " (a dry run: nothing was written):\n";
      for (int line = 1; line <= counts.studentCount; ++line) {
        out << "  line " << line << ", "
            << fieldText(roster[static_cast<size_t>(line - 1)].studentName()) << ": ";
        // Tells apart the two ways to end up without a mark: the student is not in the file, or
        // the row is there with an empty cell.
        auto match = file.byLine.find(line);
        if (match == file.byLine.end()) {
          out << "no mark (not in the file)\n";
        } else if (!match->second.mark) {
          out << "no mark (row " << match->second.row << " is empty)\n";
        } else {
          out << *match->second.mark << " (row " << match->second.row << ": "
              << match->second.answer << ")\n";
        }
      }
      return 0;
    }
    // The descriptions first, then the roster's entry counts, then the marks
    // and the heading: a stop between leaves counts that the grade records
    // do not hold yet, which are read as the entries held.
    std::vector<WholeFile> files;
    // The fixed list of names sets the order of replacement, whatever order the changed files come
    // in. A file that was not changed is left out and so is not rewritten.
    for (const std::string& name :
         {notesFileName(digit), classFileName(digit), gradeFileName(digit)}) {
      for (const StagedFileSystem::Changed& c : changed) {
        if (c.path != name) continue;
        const size_t length = name == notesFileName(digit)   ? kNoteRecordLength
                              : name == classFileName(digit) ? kClassRecordLength
                                                             : kGradeRecordLength;
        WholeFile whole{name, length, {}};
        // Cuts the bytes into records and fills a short last one with zeros. With a length of 60,
        // for instance, 130 bytes give two full records and a third of 10 bytes plus 50 zeros.
        for (size_t at = 0; at < c.bytes.size(); at += length) {
          std::string record = c.bytes.substr(at, length);
          record.resize(length, '\0');
          whole.records.push_back(std::move(record));
        }
        files.push_back(std::move(whole));
      }
    }
    // The backup has to come before the replacement, while the old files are still in place; a
    // Failure here leaves them unreplaced.
    backupClass(digit, "import-marks");
    replaceFiles(files);
    out << "class " << classNumber << " period " << period << ": added " << what << ", " << marks
        << (marks == 1 ? " mark" : " marks") << "\n";
    return 0;
  } catch (const Failure& e) {
    reportFailure(e, classNumber, folder, err);
    return 1;
  }
}

}  // namespace quorvel
