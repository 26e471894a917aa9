/*
 * Turns one class of the record book into two tables, marks and attendance, and writes them as CSV
 * or as a workbook. Control starts in runExport, which settles the arguments and output paths
 * before it reads any data, then has readClassTables load the class and build the rows from cells
 * made by the small helpers. The finished tables hold plain typed cells, so csvTable and
 * writeWorkbook need nothing more from the record book. A cell's meaning comes from its position
 * alone, so the header code and the row code must append columns in the same sequence.
 */
#include "exchange/class_export.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "base/failure.h"
#include "base/whole_file.h"
#include "console/cp437.h"
#include "exchange/csv.h"
#include "exchange/exchange_files.h"
#include "exchange/workbook_module.h"
#include "pattend/attendance_file.h"
#include "pgrades/grade_file.h"
#include "records/attendance_record.h"
#include "records/class_counts.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"

namespace quorvel {
namespace {

// A weight as the teacher typed it: a whole number without decimals.
std::string weightText(float weight) {
  char text[32];
  // %g drops trailing zeros, so 2.0 gives "2" while 1.5 keeps its decimal as "1.5".
  std::snprintf(text, sizeof text, "%g", static_cast<double>(weight));
  return text;
}

// "P1 9/21 T w2 CHAPTER 3 TEST": the period, the date, the identifier (when
// there is one), the weight and the description (when there is one).
std::string headingTitle(int period, const GradeEntry& heading,
                         const std::vector<std::string>& notes) {
  const ParsedEntry parsed = parseEntry(heading);
  std::string title = "P" + std::to_string(period) + " " + fieldText(entryDate(heading));
  // A lone blank and an empty string both count as no identifier; without this test the title
  // would get a stray gap before the weight.
  if (parsed.identifier != " " && !parsed.identifier.empty()) {
    title += " " + fieldText(parsed.identifier);
  }
  title += " w" + weightText(parsed.weight);
  // In a heading the value field is the one-based number of a description in the notes file, not a
  // mark. Value 2 reads notes[1]; value 1, a blank value or a number past the end of the file
  // gives a title without a description.
  if (!parsed.valueBlank && parsed.value >= 2 &&
      static_cast<size_t>(parsed.value) <= notes.size()) {
    NoteRecord note;
    note.bytes = notes[static_cast<size_t>(parsed.value - 1)];
    const std::string description = fieldText(noteText(note));
    if (!description.empty()) title += " " + description;
  }
  return title;
}

// The semester average as the semester grading left it. The grading stamps
// its weights into every component that has a mark, and a period average
// stored afterwards is stored without the stamp. A semester field still
// holding the zero bytes of a new student's record, with no component so
// stamped, was never computed and is empty (a computed average of 0 is
// stamped); a semester average with a marked component unstamped is older
// than that component: `stale` names the component.
SheetCell semesterCell(const GradeRecord& record, std::string& stale) {
  // `marked` tells whether any component (periods 1 and 2, then the examination as 3) has a mark,
  // `stamped` whether any of those marks carries a weight. Together they separate a computed 0
  // from a field nobody ever filled.
  bool marked = false, stamped = false;
  stale.clear();
  for (int period = 1; period <= 3; ++period) {
    if (!hasMark(record, period)) continue;
    marked = true;
    if (hasResultWeight(record, period)) {
      // Only the first unstamped component is named. With period 1 stamped and both period 2 and
      // the examination unstamped, the text is "the period 2 average".
      stamped = true;
    } else if (stale.empty()) {
      stale = period == 3 ? "the examination mark"
                          : "the period " + std::to_string(period) + " average";
    }
  }
  if (!hasMark(record, 4)) return SheetCell::empty();
  // Zero bytes alone prove nothing. With no stamped component the field was never computed, so the
  // warning text is cleared too; with at least one stamp the zero is a real average and falls
  // through to the staleness test below.
  if (semesterFieldZero(record) && (!marked || !stamped)) {
    stale.clear();  // never computed
    return SheetCell::empty();
  }
  return stale.empty() ? SheetCell::ofNumber(markOf(record, 4)) : SheetCell::empty();
}

// Periods 1 and 2 are the period averages and 3 is the examination. A missing mark gives an empty
// cell, never a 0, which a spreadsheet would count in an average. The semester average goes
// through semesterCell instead, because it needs the staleness test.
SheetCell markCell(const GradeRecord& record, int period) {
  return hasMark(record, period) ? SheetCell::ofNumber(markOf(record, period)) : SheetCell::empty();
}

// A text field of the roster as a cell: nothing when blank.
SheetCell textCell(const std::string& stored) {
  std::string text = fieldText(stored);
  return text.empty() ? SheetCell::empty() : SheetCell::ofText(std::move(text));
}

// A two-character month or day form ("9" stored as " 9") as written.
std::string leadingBlankDropped(const std::string& form) {
  std::string text = fieldText(form);
  // fieldText can leave a blank in front, so one is cut here: " 9" gives "9" and "12" is
  // unchanged. The length test comes first because an empty form has no character to look at.
  return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

std::string numberText(double value) {
  char text[32];
  // Fifteen significant digits write whole marks without a decimal point (85 gives "85") and keep
  // fractions free of binary rounding noise.
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

// Loads the roster, grades and notes whole, builds both header rows, then walks the roster once
// and fills a marks row and an attendance row for each student. A request for one period is met at
// the end by cutting columns out of complete rows, so the code before that has a single layout to
// keep.
ClassTables readClassTables(int classNumber, int onlyPeriod) {
  // The file names take the class as one character, so the number must be a single digit.
  const char digit = static_cast<char>('0' + classNumber);
  // Reading the counters settles the roster against them: it holds a record
  // for every student, each with its own slot.
  const ClassCounts counts = readClassCounts(classNumber);
  const std::vector<std::string> roster = readAllRecords(classFileName(digit), kClassRecordLength);
  const std::vector<std::string> grades = readAllRecords(gradeFileName(digit), kGradeRecordLength);
  const std::vector<std::string> notes = readAllRecords(notesFileName(digit), kNoteRecordLength);
  // The first grade record is no student's: it holds the column headings of both periods. With an
  // empty grade file the title keeps its initial state, and the slot check below then refuses the
  // first student.
  GradeRecord title;
  if (!grades.empty()) title.bytes = grades[0];
  GradeState state;
  state.classDigit = digit;
  // Indexed by the period number itself; element 0 stays empty.
  std::vector<GradeEntry> headings[3];
  for (int period = 1; period <= 2; ++period) {
    const int columns = columnCount(state, title, period);
    for (int c = 1; c <= columns; ++c) headings[period].push_back(entryAt(title, period, c));
  }
  DayTable days;
  // A class may have no attendance file yet. The file stays open here because each student's
  // record is read from it by slot in the loop below.
  std::optional<RecordFile> attendance;
  if (std::filesystem::exists(attendanceFileName(digit))) {
    attendance.emplace(attendanceFileName(digit), kAttendanceRecordLength);
    days = readDayTable(*attendance);
  }

  ClassTables tables;
  tables.marks.title = "Marks";
  tables.attendance.title = "Attendance";
  std::vector<SheetCell> header = {
      SheetCell::ofText("Line"),      SheetCell::ofText("Student number"),
      SheetCell::ofText("Name"),      SheetCell::ofText("Homeroom"),
      SheetCell::ofText("Counselor"), SheetCell::ofText("Grade level")};
  for (int period = 1; period <= 2; ++period) {
    for (const GradeEntry& h : headings[period])
      header.push_back(SheetCell::ofText(headingTitle(period, h, notes)));
    header.push_back(SheetCell::ofText("Period " + std::to_string(period) + " average"));
  }
  for (const char* t : {"Examination", "Semester average", "Absences", "Tardies"}) {
    header.push_back(SheetCell::ofText(t));
  }
  tables.marks.rows.push_back(std::move(header));
  std::vector<SheetCell> dayHeader = {
      SheetCell::ofText("Line"), SheetCell::ofText("Student number"), SheetCell::ofText("Name")};
  for (int i = 1; i <= days.count; ++i) {
    const DayDate date = readDayDate(days, i);
    dayHeader.push_back(
        SheetCell::ofText(leadingBlankDropped(date.month) + "/" + leadingBlankDropped(date.day)));
  }
  tables.attendance.rows.push_back(std::move(dayHeader));

  // Lines count from 1 and the roster vector from 0. The index needs no check of its own because
  // the counters were settled against the roster above.
  for (int line = 1; line <= counts.studentCount; ++line) {
    StudentRecord student;
    student.bytes = roster[static_cast<size_t>(line - 1)];
    const int slot = student.recordSlot();
    // Slots count from 1 and slot 1 is the title record, so a student's slot runs from 2 to the
    // number of grade records. With 3 records, slots 2 and 3 are valid. Testing for values below 2
    // first also keeps a negative slot from becoming a huge unsigned number in the second
    // comparison.
    if (slot < 2 || static_cast<size_t>(slot) > grades.size()) {
      failDamaged(classFileName(digit), "line " + std::to_string(line) +
                                            " points at grade record " + std::to_string(slot) +
                                            ", outside " + gradeFileName(digit));
    }
    GradeRecord record;
    record.bytes = grades[static_cast<size_t>(slot - 1)];
    std::vector<SheetCell> row = {
        SheetCell::ofNumber(line),         textCell(student.studentNumber()),
        textCell(student.studentName()),   textCell(student.homeroom()),
        textCell(student.counselorCode()), textCell(student.gradeLevel())};
    for (int period = 1; period <= 2; ++period) {
      const int entries = student.entries(period);
      // The entry count comes straight from the file and bounds the search below, so it is checked
      // before entryAt is asked for anything beyond the record.
      if (entries < 0 || entries > GradeRecord::kEntriesPerPeriod) {
        failDamaged(classFileName(digit), "line " + std::to_string(line) + " has " +
                                              std::to_string(entries) + " entries in period " +
                                              std::to_string(period));
      }
      // Marks are matched to headings by column identity, not by position, since a student can
      // lack entries that others have. The first matching entry wins; a heading without a match
      // still adds an empty cell, which keeps the later columns aligned.
      for (const GradeEntry& h : headings[period]) {
        SheetCell mark;
        for (int e = 1; e <= entries; ++e) {
          const GradeEntry entry = entryAt(record, period, e);
          if (sameColumn(entry, h)) {
            mark = SheetCell::ofNumber(parseEntry(entry).value);
            break;
          }
        }
        row.push_back(mark);
      }
      row.push_back(markCell(record, period));
    }
    row.push_back(markCell(record, 3));
    std::string stale;
    row.push_back(semesterCell(record, stale));
    if (!stale.empty()) {
      tables.warnings.push_back("line " + std::to_string(line) + ", " +
                                fieldText(student.studentName()) + ": the semester average " +
                                std::to_string(markOf(record, 4)) + " is older than " + stale +
                                ", stored after it; it is exported empty (the semester grades "
                                "of Menu B compute it anew)");
    }

    // The three identifying cells are copied now because `row` is moved into the marks table
    // further down.
    std::vector<SheetCell> dayRow = {row[0], row[1], row[2]};
    AttendanceRecord marks = blankAttendanceRecord();
    // The attendance file is touched only when days were recorded. Otherwise the blank record
    // stands in and both counts run over zero days.
    if (days.count > 0) marks = readStudentAttendance(*attendance, slot);
    row.push_back(SheetCell::ofNumber(countMarks(marks, 'A', days.count)));
    row.push_back(SheetCell::ofNumber(countMarks(marks, 'T', days.count)));
    for (int i = 1; i <= days.count; ++i) {
      const char mark = marks.mark(i);
      // The stored mark is a single CP437 byte, and symbols above the ASCII range need converting
      // because text cells are UTF-8. A blank means present and becomes an empty cell.
      dayRow.push_back(mark == ' ' ? SheetCell::empty()
                                   : SheetCell::ofText(cp437ToUtf8(std::string_view(&mark, 1))));
    }
    tables.marks.rows.push_back(std::move(row));
    tables.attendance.rows.push_back(std::move(dayRow));
  }
  // Works on the header and the student rows alike, as they share one layout: 6 roster columns,
  // each period's headings plus its average, then four closing columns. With two headings per
  // period, `first` and `second` are both 3, so period 1 keeps columns 6 to 8, period 2 keeps 9 to
  // 11, and 3 keeps 12 and 13, the examination and semester average. The roster columns go in
  // front and the last two columns, the absence and tardy counts, go behind. A new roster or
  // closing column means changing these numbers.
  if (onlyPeriod != 0) {
    // The columns kept: the roster's, the period's, absences and tardies.
    const size_t rosterColumns = 6, first = headings[1].size() + 1, second = headings[2].size() + 1;
    const size_t from = onlyPeriod == 1   ? rosterColumns
                        : onlyPeriod == 2 ? rosterColumns + first
                                          : rosterColumns + first + second;
    const size_t to = from + (onlyPeriod == 1 ? first : onlyPeriod == 2 ? second : 2);
    for (std::vector<SheetCell>& row : tables.marks.rows) {
      std::vector<SheetCell> kept(row.begin(), row.begin() + rosterColumns);
      kept.insert(kept.end(), row.begin() + static_cast<long>(from),
                  row.begin() + static_cast<long>(to));
      kept.insert(kept.end(), row.end() - 2, row.end());
      // Assigned last, since `kept` is copied out of this same row.
      row = std::move(kept);
    }
  }
  return tables;
}

std::string csvTable(const Table& table, char separator) {
  // The byte-order mark lets spreadsheet programs recognize the text as UTF-8.
  std::string out = "\xEF\xBB\xBF";
  for (const std::vector<SheetCell>& row : table.rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += separator;
      const SheetCell& cell = row[c];
      // Numbers skip guardedText, so a negative mark such as -5 stays a number. Text is guarded
      // first and quoted second, which puts the guard inside the quotes. An empty cell matches
      // neither test and leaves only its separators.
      if (cell.kind == SheetCell::Kind::kNumber) out += numberText(cell.number);
      if (cell.kind == SheetCell::Kind::kText) out += csvField(guardedText(cell.text), separator);
    }
    out += "\r\n";
  }
  return out;
}

void writeWorkbook(const std::vector<const Table*>& tables, const std::string& path) {
  // The module is looked up on the first call and kept for later ones, so a CSV export never asks
  // for it.
  static const auto* const module =
      static_cast<const WorkbookModule*>(moduleTable("workbook", "the workbook writer"));
  // The module writes beside the target, and the target is replaced only after it reports no
  // error. On an error the temporary file is removed before failFile throws, since nothing after
  // the throw would do it.
  const std::string temporary = wholeFileTemporary(path);
  const std::string error = module->write(tables, temporary);
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    failFile(temporary, error);
  }
  commitWholeFile(path);
}

std::string attendanceFileNameFor(const std::string& path) {
  const std::filesystem::path p(path);
  // Only the last extension is split off: "out/a.b.csv" gives "out/a.b-attendance.csv", and a name
  // without one simply gets the suffix.
  std::filesystem::path named =
      p.parent_path() / (p.stem().string() + "-attendance" + p.extension().string());
  return named.string();
}

namespace {

constexpr const char* kUsage =
    "usage: quorvel --export CLASS [--format csv|xlsx] [-o FILE] [FOLDER]\n"
    "         [--period 1|2|3] [--delimiter ';']\n"
    "  writes class CLASS (1-7) of the record book in FOLDER (the current directory when none\n"
    "  is given) for a spreadsheet: a workbook, or two CSV files (FILE and FILE-attendance);\n"
    "  -o - writes the marks as CSV to standard output; --period 1 or 2 only that marking\n"
    "  period's marks, 3 the examination and the semester average\n";

bool endsWithGds(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // The extension is compared in lower case, so "CLASS4.GDS" and "x.gds" are both caught. The cast
  // matters because tolower is undefined for negative char values.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".gds";
}

}  // namespace

// Checks run from cheap to costly: option syntax and values (status 2), then class number and
// output names (status 1), then the folders and the data. Nothing is written until the tables are
// complete, so a refused command leaves existing output files alone.
int runExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string format;
  std::string output;
  std::string period;
  std::string delimiter = ",";
  std::vector<std::string> positional;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option takes the next argument whatever it looks like, so "-o -" works, and a repeated
    // option keeps its last value. An option at the very end has no value and falls through to the
    // error branch, which is why that message also mentions a missing value. Of the options, only
    // --format has a form with an equals sign.
    if ((a == "--format" || a == "-o" || a == "--period" || a == "--delimiter") &&
        i + 1 < args.size()) {
      (a == "-o"         ? output
       : a == "--format" ? format
       : a == "--period" ? period
                         : delimiter) = args[++i];
    } else if (a.rfind("--format=", 0) == 0) {
      // 9 is the length of "--format=".
      format = a.substr(9);
    } else if (a.size() > 1 && a[0] == '-') {
      err << "quorvel: unknown option or missing value: " << a << "\n" << kUsage;
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.empty() || positional.size() > 2) {
    err << kUsage;
    return 2;
  }
  // An explicit --format wins over the file name. With no -o, or with "-", there is no extension
  // and the result is csv.
  if (format.empty()) {
    std::string ext = std::filesystem::path(output).extension().string();
    format = ext == ".xlsx" || ext == ".XLSX" ? "xlsx" : "csv";
  }
  if (format != "csv" && format != "xlsx") {
    err << "quorvel: the format is csv or xlsx, not \"" << format << "\"\n" << kUsage;
    return 2;
  }
  // Accepts the two typed characters backslash and t, or the word tab. After the next check the
  // delimiter is exactly one character, so delimiter[0] below is all of it.
  if (delimiter == "\\t" || delimiter == "tab") delimiter = "\t";
  if (delimiter != "," && delimiter != ";" && delimiter != "\t") {
    err << "quorvel: the delimiter is ',', ';' or tab, not \"" << delimiter << "\"\n" << kUsage;
    return 2;
  }
  if (!period.empty() && period != "1" && period != "2" && period != "3") {
    err << "quorvel: the period is 1, 2 or 3, not \"" << period << "\"\n" << kUsage;
    return 2;
  }
  const bool toStandardOutput = output == "-";
  if (toStandardOutput && format == "xlsx") {
    err << "quorvel: a workbook is not written to standard output; name a file with -o\n";
    return 2;
  }
  const int classNumber = classArgument(positional[0], err);
  // classArgument has already written its message to `err`; 0 is no valid class and marks the
  // refusal.
  if (classNumber == 0) return 1;
  const std::string folder = positional.size() == 2 ? positional[1] : "";
  if (output.empty()) output = "class" + std::to_string(classNumber) + "." + format;
  // Computed in every case, though it is written only for CSV files; both names pass the check
  // below before any data is read.
  const std::string second = attendanceFileNameFor(output);
  for (const std::string& name : {output, second}) {
    if (endsWithGds(name)) {
      err << "quorvel: " << name << ": will not write over a data file of the record book\n";
      return 1;
    }
  }
  try {
    // Made absolute before DataFolder is constructed, so a relative -o name refers to the
    // directory the command was started in and not to the record book's folder.
    const std::string outputPath = absolutePath(output);
    const std::string secondPath = absolutePath(second);
    if (!toStandardOutput &&
        !std::filesystem::is_directory(std::filesystem::path(outputPath).parent_path())) {
      failFile(output, "no such folder");
    }
    ClassTables tables;
    {
      // The data folder is in use only within this scope; the output is written after it ends.
      // startedClassCounts must come before readClassTables, which requires a started class.
      DataFolder data(folder);
      startedClassCounts(classNumber, folder);
      tables = readClassTables(classNumber, period.empty() ? 0 : period[0] - '0');
    }
    // Warnings go to `err`, so CSV sent to standard output stays clean, and they do not change the
    // exit status.
    for (const std::string& w : tables.warnings) err << "quorvel: warning: " << w << "\n";
    if (toStandardOutput) {
      out << csvTable(tables.marks, delimiter[0]);
    } else if (format == "xlsx") {
      writeWorkbook({&tables.marks, &tables.attendance}, outputPath);
      out << "class " << classNumber << ": wrote " << output << "\n";
    } else {
      replaceWholeFile(outputPath, csvTable(tables.marks, delimiter[0]), 0666);
      replaceWholeFile(secondPath, csvTable(tables.attendance, delimiter[0]), 0666);
      out << "class " << classNumber << ": wrote " << output << " and " << second << "\n";
    }
    return 0;
  } catch (const Failure& e) {
    reportFailure(e, classNumber, folder, err);
    return 1;
  }
}

}  // namespace quorvel
