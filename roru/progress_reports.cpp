#include "roru/progress_reports.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/text_fields.h"
#include "base/upper_case.h"
#include "console/epson.h"
#include "console/numbers.h"
#include "pattend/attendance_file.h"
#include "pgrades/grade_file.h"
#include "records/attendance_record.h"
#include "records/class_counts.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "roru/class_prompt.h"
#include "roru/comment_selection.h"
#include "roru/line_list.h"
#include "roru/school_info.h"

namespace quorvel {
namespace {

constexpr int kReportWidth = 132;
constexpr int kDefaultWidth = 80;

// The values of one pass through the section, set by the preparation
// dialogue and used by every print run of the pass.
struct ReportSettings {
  ClassChoice choice;
  int studentCount = 0;
  SchoolTexts school;
  int period = 1;
  int columns = 0;
  std::string headings;  // the period's 300-byte entry area of the title line
  std::string classTitle;
  std::string date;
  bool byList = false;
  std::vector<int> lines;
  std::string threshold;
  char commentMode = '\0';
  DayTable days;
};

// A graded item listed under the requirements.
struct Requirement {
  int column = 0;
  std::string text;  // the 57 characters of its description
  float weight = 0;
};

// Everything one report prints of a student, read before any of it is sent.
struct ReportStudent {
  StudentRecord roster;
  std::optional<int> average;  // the period average, when he has one
  std::string aligned;         // alignColumns of his entries
  AttendanceRecord attendance;
  std::array<std::string, kMaxComments> comments;
};

std::string blanks(int count) {
  return std::string(count > 0 ? static_cast<size_t>(count) : 0, ' ');
}

std::string centred(const std::string& text, int width) {
  const std::string side = blanks(centringBlanks(text.size(), width));
  return side + text + side;
}

// The dots and blanks from which the leader of a requirement line is cut: a
// dot at every odd position, a blank at every even one.
std::string leader() {
  std::string dots(63, ' ');
  for (size_t i = 0; i < dots.size(); i += 2) dots[i] = '.';
  return dots;
}

// A description and its leader, 58 characters, or the whole description
// when it leaves no room for a leader.
std::string describedText(const std::string& text) {
  const size_t length = trimmedTextAt(text, 0, text.size()).size();
  if (length >= 55) return text;
  const bool even = length % 2 == 0;
  static const std::string kLeader = leader();
  const size_t dots = even ? 56 - length : 55 - length;
  return text.substr(0, even ? length + 2 : length + 3) + kLeader.substr(kLeader.size() - dots);
}

// The width of the points column: 4, or what the widest weight needs.
size_t pointsWidth(const std::vector<Requirement>& requirements) {
  size_t width = 4;
  for (const Requirement& r : requirements) width = std::max(width, numberText(r.weight).size());
  return width;
}

// The requirement lines of the pass: every heading with a description. A
// number that names no description record (past the end of the file, where
// nothing but zero bytes would be read, or the counter record 1 and below)
// gives a blank description; the check reports such a number.
std::vector<Requirement> readRequirements(const ReportSettings& pass, const RecordFile& notes) {
  std::vector<Requirement> requirements;
  for (int c = 1; c <= pass.columns; ++c) {
    const ParsedEntry heading = parseEntry(pass.headings, c);
    if (heading.valueBlank || heading.value == 0) continue;
    const int number = heading.value;
    // Record 1 is the counter and none lies below it: no description there.
    requirements.push_back(
        Requirement{c, number < 2 ? blanks(NoteRecord::kTextWidth) : readDescription(notes, number),
                    heading.weight});
  }
  return requirements;
}

// The days of `record` marked `mark`, as "m/d " each, underlined in condensed
// print, a new line, indented by a tab, after about 100 characters of dates;
// then a blank line and the high carriage return that comes before the next
// line; the underline is left on.
void printDateLine(Printer& printer, const ReportSettings& pass, const AttendanceRecord& record,
                   char mark) {
  printer.write(epson::kUnderlineOn);
  printer.write(epson::kEscCondensed);
  int count = 0;
  for (int d = 1; d <= pass.days.count; ++d) {
    if (record.mark(d) != mark) continue;
    const DayDate date = dayDate(pass.days, d);
    const std::string text = date.month + "/" + date.day + " ";
    printer.write(text);
    count += static_cast<int>(text.size());
    if (count >= 100) {
      printer.writeLine();
      printer.write(epson::kHorizontalTab);
      count = -17;
    }
  }
  printer.writeLine(epson::kCondensedEnd);
  printer.writeLine();
  printer.write(epson::kEscCarriageReturnHigh);
}

// The student's attendance record. One past the end of the file (a missing
// file is created empty) reads as zero bytes: no marks, no dates printed.
AttendanceRecord attendanceOf(const RecordFile& attendance, int slot) {
  if (AttendanceRecord::forSlot(slot) > attendance.recordCount()) {
    return AttendanceRecord{attendance.read(AttendanceRecord::forSlot(slot))};
  }
  return readStudentAttendance(attendance, slot);
}

// "(c)" with c right-justified in 2 characters.
std::string itemNumber(int c) { return "(" + rightJustified(std::to_string(c), 2) + ")"; }

void printGradeList(Printer& printer, const ReportSettings& pass, const std::string& aligned) {
  for (int c = 1; c <= pass.columns; ++c) {
    const ParsedEntry entry = parseEntry(aligned, c);
    printer.write(itemNumber(c) + (entry.valueBlank ? "    " : numberText(entry.value) + "%  "));
    if (pass.columns > 10 && (c == 10 || c == 20)) {
      printer.writeLine();
      printer.write(epson::kHorizontalTab);
    }
  }
}

// `text` between two underline codes.
void printUnderlined(Printer& printer, const std::string& text) {
  printer.write(epson::kUnderlineOn);
  printer.write(text);
  printer.write(epson::kUnderlineOff);
}

void printReport(Printer& printer, const ReportSettings& pass,
                 const std::vector<Requirement>& requirements, const ReportStudent& s) {
  printer.write(epson::kDoubleStrikeOn);
  printer.write(blanks(25));
  printer.write(epson::kDoubleWidthOn);
  printer.write("PROGRESS REPORT");
  printer.writeLine(epson::kDoubleWidthOff);
  for (const std::string* text : {&pass.school.schoolName, &pass.school.streetAddress,
                                  &pass.school.cityStateZip, &pass.school.phoneNumber}) {
    printer.writeLine(blanks(centringBlanks(text->size(), 80)) + *text);
  }
  printer.write(epson::kDoubleStrikeOff);

  printer.tab(5);
  printer.write(epson::kUnderlineOn);
  printer.write(blanks(3) + s.roster.studentName());
  printer.tab(60);
  printer.write(centred(pass.date, 16));
  printer.writeLine(epson::kUnderlineOff);
  printer.tab(8);
  printer.write("STUDENT NAME");
  printer.tab(64);
  printer.writeLine("DATE");
  printer.writeLine();

  printer.tab(8);
  printUnderlined(printer, blanks(3) + s.roster.homeroom() + blanks(3));
  printer.tab(40);
  printUnderlined(printer, blanks(2) + s.roster.counselorCode() + blanks(2));
  printer.tab(55);
  printUnderlined(printer, centred(pass.classTitle, 20));
  printer.writeLine();
  printer.tab(9);
  printer.write("HOMEROOM");
  printer.tab(36);
  printer.write("COUNSELOR");
  printer.tab(58);
  printer.writeLine("SUBJECT");
  printer.writeLine();

  for (const char* line : {"Listed below is the record of each item required this marking period.",
                           "Blank grades do not count at all.  The point value indicates how",
                           "heavily each grade weighs upon the final average.  If you would",
                           "like a conference, please call for an appointment."}) {
    printer.tab(5);
    printer.writeLine(line);
  }
  printer.writeLine();

  printer.tab(5);
  printer.write("GRADES: ");
  printer.write(epson::kEscCondensed);
  printGradeList(printer, pass, s.aligned);
  printer.writeLine(epson::kCondensedEnd);
  printer.writeLine();

  printer.tab(5);
  printer.write("MARKING PERIOD AVERAGE: ");
  if (s.average) printUnderlined(printer, writtenNumber(*s.average) + "%");
  printer.writeLine();
  printer.writeLine();

  printer.tab(5);
  printer.write("ABSENCES:");
  printDateLine(printer, pass, s.attendance, 'A');
  printer.write(epson::kUnderlineOff);
  printer.write(blanks(4) + "TARDINESS:");
  printDateLine(printer, pass, s.attendance, 'T');
  printer.writeLine(epson::kUnderlineOff);

  printer.writeLine(blanks(16) + "THE GRADES FOR CLASS " + pass.choice.digit +
                    " DURING MARKING PERIOD" + writtenNumber(pass.period));
  printer.writeLine(blanks(22) + "ARE FOR THE FOLLOWING REQUIREMENTS:");
  printer.writeLine(blanks(67) + "POINTS");
  printer.writeLine(blanks(66) + "POSSIBLE");
  const size_t points = pointsWidth(requirements);
  for (const Requirement& r : requirements) {
    printer.writeLine("    " + itemNumber(r.column) + "  " + describedText(r.text) +
                      rightJustified(numberText(r.weight), points));
  }
  printer.write(epson::kEscCarriageReturnHigh);
  printer.writeLine(epson::kUnderlineOff);

  printer.writeLine("    COMMENTS: " + s.comments[0]);
  for (size_t k = 1; k < kMaxComments; ++k) {
    printer.tab(15);
    printer.writeLine(s.comments[k]);
  }
  printer.writeLine();
  printer.tab(51);
  printUnderlined(printer, centred(pass.school.teacherName, 20));
  printer.tab(56);
  printer.writeLine("INSTRUCTOR");
  printer.write(epson::kFormFeed);
}

void drawProgressBox(Screen& screen, int line, int studentCount) {
  const std::string empty(29, ' ');
  const std::string count =
      "    " + numberText(line) + " DOWN AND " + numberText(studentCount - line) + " TO GO     ";
  screen.setColor(0, 7);
  screen.writeAt(12, 24, empty);
  screen.writeAt(13, 24, count.substr(0, 29));
  screen.writeAt(14, 24, empty);
  screen.writeAt(15, 24, std::string("(strike \"S\" to stop printing)    ").substr(0, 29));
  screen.writeAt(16, 24, empty);
  screen.setColor(7, 1);
}

// Whether the student on `line` gets a report: his line is listed, or his
// period average (two blanks read as the integer 8224) is not above the
// threshold.
bool wanted(const ReportSettings& pass, int line, const GradeRecord& record) {
  if (pass.byList) return std::find(pass.lines.begin(), pass.lines.end(), line) != pass.lines.end();
  return markOf(record, pass.period) <= numericValue(pass.threshold);
}

// One print run. False when the teacher called it off at the printer prompt
// or in the printer-fault dialogue of the probe, before anything was printed.
bool printRun(Console& con, const ReportSettings& pass, GradeState& state,
              const RecordFile& attendance, bool& tableLoaded, bool& reportDone) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 10, "SET PRINTER.....PRESS ANY KEY WHEN READY .. or ENTER to abort");
  con.keyboard.flush();
  const char key = con.keyboard.waitOneKey();
  screen.clear();
  if (key == '\r') return false;

  Printer& printer = con.printer;
  PrintJob job(printer);
  printer.nameJob("class " + std::string(1, pass.choice.digit) + " progress reports");
  printer.setWidth(kReportWidth);
  con.abortKey = 'X';
  if (!printer.probe()) return false;
  printer.write(epson::kVerticalTabAtLine30);

  // The same for every report: read at the first one, once a run.
  std::optional<std::vector<Requirement>> requirements;
  for (int line = 1; line <= pass.studentCount; ++line) {
    if (pass.commentMode != 'Y') drawProgressBox(screen, line, pass.studentCount);
    StudentGrades student = readStudent(state, line);
    char commentEnd = ' ';
    if (wanted(pass, line, student.record)) {
      ReportStudent s;
      s.roster = student.roster;
      if (hasMark(student.record, pass.period)) s.average = markOf(student.record, pass.period);
      s.aligned = alignColumns(pass.headings, entryArea(student.record, pass.period), pass.columns,
                               student.entries);
      s.attendance = attendanceOf(attendance, student.slot);
      if (!requirements) requirements = readRequirements(pass, state.files->notes);
      if (pass.commentMode == 'Y') {
        CommentChoice choice = selectComments(con, tableLoaded, s.roster.studentName(), s.average,
                                              countMarks(s.attendance, 'A', pass.days.count),
                                              countMarks(s.attendance, 'T', pass.days.count));
        s.comments = choice.comments;
        commentEnd = choice.endKey;
      }
      printReport(printer, pass, *requirements, s);
      reportDone = true;
    }
    if (con.stopPrinting() || commentEnd == 'S' || commentEnd == 's') {
      reportDone = false;
      break;
    }
  }
  if (!reportDone) printer.write(epson::kFormFeed);
  printer.setWidth(kDefaultWidth);
  return true;
}

int askMarkingPeriod(Console& con) {
  for (;;) {
    con.screen.clear();
    con.screen.locate(10, 10);
    const int period = con.keyboard.readInteger("MARKING PERIOD 1 OR 2 ", true);
    if (period == 1 || period == 2) return period;
    con.beep();
  }
}

// The threshold or the line list; false when the teacher went back.
bool askSelection(Console& con, ReportSettings& pass) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 1,
                 "     WHAT IS THE HIGHEST PERCENTAGE GRADE FOR WHICH YOU WANT A REPORT PRINTED");
  screen.writeLine();
  screen.writeLine();
  screen.writeLine();
  screen.write("        or enter an \"");
  screen.setColor(31);
  screen.write(" * ");
  screen.setColor(7);
  screen.writeLine("\" if you wish to identify particular students");
  con.tone(200, 4.5);
  screen.writeLine();
  const std::string answer = con.keyboard.readItem(blanks(30), true);
  screen.clear();
  if (answer.empty()) return false;
  if (answer != "*") {
    pass.threshold = answer;
    return true;
  }
  screen.writeAt(10, 22, "ENTER THE LINE NUMBERS OF THE STUDENTS");
  screen.writeAt(12, 17, "REQUIRING REPORTS SEPARATED BY A SLASH (or space)");
  screen.writeLine();
  screen.writeLine();
  screen.writeLine("                           FOR EXAMPLE    3/12/22 15");
  screen.writeLine("                          (or just enter to continue)");
  screen.writeLine();
  screen.writeLine();
  screen.setColor(7);
  const std::string list = con.keyboard.readItem(blanks(27), true);
  screen.clear();
  pass.byList = true;
  pass.lines = parseLineList(con, list);
  return !pass.lines.empty();
}

// 1 to print again, 2 for another class, anything else for the main menu.
double afterRunMenu(Console& con) {
  Screen& screen = con.screen;
  screen.setColor(7, 1);
  screen.clear();
  screen.writeAt(10, 1,
                 " (1) PRINT ANOTHER COPY   (2) CHANGE TO ANOTHER CLASS  (3) RETURN TO MAIN MENU");
  con.keyboard.flush();
  screen.locate(13, 39);
  return con.keyboard.readNumber("", true);
}

enum class Next { kClassPrompt, kMainMenu };

// One pass: from the class prompt to the next class prompt or the main menu.
Next runPass(Console& con, bool& tableLoaded, bool& reportDone) {
  Screen& screen = con.screen;
  const std::optional<ClassChoice> chosen = beginClassOperation(con, "PROGRESS REPORTS", 6);
  if (!chosen) return Next::kMainMenu;
  ReportSettings pass;
  pass.choice = *chosen;
  screen.setColor(7, 1, 1);
  screen.clear();
  // A count that no class can have is taken for an empty class here.
  const std::optional<ClassCounts> counts =
      readClassCountsWithinLimits(con.files, pass.choice.number);
  if (!counts || counts->studentCount == 0) {
    reportClassEmpty(con, 4);
    return Next::kClassPrompt;
  }
  pass.studentCount = counts->studentCount;
  pass.school = loadSchoolInfo(con);

  GradeState state;
  state.classNumber = pass.choice.number;
  state.classDigit = pass.choice.digit;
  state.studentCount = pass.studentCount;
  openGradeFiles(con.files, state);
  pass.period = askMarkingPeriod(con);
  state.period = pass.period;
  const GradeRecord title = readTitleLine(state);
  pass.columns = state.columnCount;
  pass.headings = entryArea(title, pass.period);
  screen.locate(12, 10);
  pass.classTitle = con.keyboard.readItem("CLASS TITLE ", true);
  screen.locate(14, 10);
  pass.date = con.keyboard.readItem("DATE eg. 10/9/86 ", true);
  if (!askSelection(con, pass)) return Next::kClassPrompt;

  const RecordFile attendance(con.files, attendanceFileName(pass.choice.digit),
                              kAttendanceRecordLength);
  pass.days = readDayTable(attendance);
  screen.clear();
  screen.locate(10, 10);
  const std::string answer =
      con.keyboard.readItem("DO YOU WANT TO SELECT INDIVIDUALIZED COMMENTS", true);
  pass.commentMode = answer.empty() ? '\0' : upperCase(answer[0]);

  for (;;) {
    if (!printRun(con, pass, state, attendance, tableLoaded, reportDone)) {
      return Next::kClassPrompt;
    }
    const double choice = afterRunMenu(con);
    tableLoaded = false;
    if (choice == 1) continue;
    return choice == 2 ? Next::kClassPrompt : Next::kMainMenu;
  }
}

}  // namespace

std::string alignColumns(std::string_view headings, std::string_view entries, int n, int k) {
  std::string aligned;
  for (int c = 1; c <= n; ++c) {
    const int slot = slotOfColumnIn(entries, k, entryInArea(headings, c));
    aligned += slot == 0 ? GradeEntry{}.bytes : entryInArea(entries, slot).bytes;
  }
  return aligned;
}

int centringBlanks(size_t length, int width) {
  const double h = roundHalfEven(width / 2.0 - static_cast<double>(length) / 2.0);
  return h < 0 ? 0 : static_cast<int>(h);
}

void runProgressReports(Console& con) {
  bool tableLoaded = false;
  bool reportDone = false;
  while (runPass(con, tableLoaded, reportDone) == Next::kClassPrompt) {
  }
}

}  // namespace quorvel
