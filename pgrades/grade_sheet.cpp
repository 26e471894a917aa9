#include "pgrades/grade_sheet.h"

#include <cstdio>
#include <string>

#include "base/text_fields.h"
#include "console/box_chars.h"
#include "console/epson.h"
#include "console/numbers.h"
#include "pgrades/marks.h"

namespace quorvel {
namespace {

using namespace box;

constexpr int kPageRows = 36;

// A mark in a cell of `width`, right-justified without the sign position of
// a positive number ("85", "-3"); a longer one shows its first characters.
std::string markCell(int mark, size_t width) { return numberCell(numberText(mark), width); }

// Reads one key for a question, echoes it in colour 7 and ends the line.
char answerKey(Console& con) {
  const char key = con.keyboard.waitOneKey();
  con.screen.setColor(7);
  if (static_cast<unsigned char>(key) >= 32) con.screen.write(std::string(1, key));
  con.screen.writeLine();
  con.screen.setColor(3);
  return key;
}

bool isYes(char key) { return key == 'Y' || key == 'y'; }

// The column headings and rules of a period sheet of `columns` columns.
struct SheetFrame {
  std::string header[5];
  std::string rule;
  std::string thin;
  std::string bottom;  // with the end of condensed print, no line end
};

SheetFrame buildFrame(const GradeRecord& title, int period, int columns, bool worksheet) {
  static const char* const kLabels[5] = {"  #  ", "MONTH", "DAY", "IDENT", "WEIGHT"};
  static const char kLetters[5] = {' ', 'A', 'V', 'G', ' '};
  SheetFrame frame;
  const std::string area = entryArea(title, period);
  for (int line = 0; line < 5; ++line) {
    std::string text = leftJustified(std::string(6, ' ') + kLabels[line], 15);
    text += kVertical2;
    for (int k = 1; k <= columns; ++k) {
      std::string cell;
      if (line == 0) {
        cell = std::to_string(k);
      } else if (!worksheet) {
        ParsedEntry heading = parseEntry(area, k);
        if (line == 1) cell = heading.month;
        if (line == 2) cell = heading.day;
        if (line == 3) cell = heading.identifier;
        if (line == 4 && heading.weight >= 1 && heading.weight <= 999) {
          cell = numberCell(numberText(heading.weight), 3, Overflow::kKeepEnd);
        }
      }
      text += rightJustified(cell, 3);
      text += k < columns ? kVertical1 : kVertical2;
    }
    text += ' ';
    text += worksheet ? ' ' : kLetters[line];
    text += ' ';
    text += kVertical2;
    frame.header[line] = text;
  }
  const std::string double3(3, kHorizontal2);
  const std::string single3(3, kHorizontal1);
  frame.rule = std::string(15, kHorizontal2) + kCross2;
  frame.thin = std::string(15, kHorizontal1) + kCross1On2;
  frame.bottom = std::string(15, kHorizontal2) + kUpTee2;
  for (int k = 1; k <= columns; ++k) {
    const bool last = k == columns;
    frame.rule += double3 + (last ? kCross2 : kCross2On1);
    frame.thin += single3 + (last ? kCross1On2 : kCross1);
    frame.bottom += double3 + (last ? kUpTee2 : kUpTee2On1);
  }
  frame.rule += double3 + kRightTee2;
  frame.thin += single3 + kRightTee1On2;
  frame.bottom += double3 + kBottomRight2;
  frame.bottom += epson::kCondensedEnd;
  return frame;
}

// The name field of a row: the student number when names are suppressed.
std::string nameField(const StudentRecord& roster, bool suppress) {
  return suppress ? roster.studentNumber() + std::string(5, ' ') : roster.studentName();
}

void printExamSheet(Console& con, GradeState& state, bool suppress) {
  Printer& printer = con.printer;
  printer.writeLine(std::string("CLASS  ") + state.classDigit + "            FINAL EXAMINATION");
  printer.writeLine();
  printer.writeLine();
  for (int line = 1; line <= state.studentCount; ++line) {
    StudentGrades student = readStudent(state, line);
    std::string text =
        rightJustified2(line) + " " + nameField(student.roster, suppress).substr(0, 12);
    text += kVertical2;
    text += hasMark(student.record, 3) ? markCell(markOf(student.record, 3), 4) + " "
                                       : std::string(5, ' ');
    text += kVertical2;
    printer.writeLine(text);
    if (con.stopPrinting()) break;
  }
  printer.write(epson::kFormFeed);
}

// The line of the student at `line` (a blank line past the class, on a
// worksheet): his marks under their headings and his average.
std::string studentLine(GradeState& state, const GradeRecord& title, int columns, int line,
                        bool worksheet, bool suppress) {
  const int period = state.period;
  StudentGrades student;
  std::string name(12, ' ');
  if (line <= state.studentCount) {
    student = readStudent(state, line);
    if (worksheet) student.entries = 0;
    name = nameField(student.roster, suppress);
  }
  std::string text = rightJustified2(line) + " " + name.substr(0, 12) + kVertical2;
  for (int k = 1; k <= columns; ++k) {
    const int slot = slotOfColumn(student, period, entryAt(title, period, k));
    text += slot == 0 ? std::string(3, ' ')
                      : markCell(parseEntry(entryAt(student.record, period, slot)).value, 3);
    text += k < columns ? kVertical1 : kVertical2;
  }
  text += student.entries > 0 && hasMark(student.record, period)
              ? markCell(markOf(student.record, period), 3)
              : std::string(3, ' ');
  return text + kVertical2;
}

// The end of page 1 and the heading of page 2.
void startPageTwo(Printer& printer, const GradeState& state, const SheetFrame& frame) {
  printer.write(frame.bottom);
  printer.write(epson::kFormFeed);
  // The form feed starts the new page at its left edge: the heading is not to
  // be broken at the width of the line before it.
  printer.setWidth(255);
  printer.writeLine("CLASS " + numberText(state.classNumber) + "      MARKING PERIOD" +
                    numberText(state.period) + "   PAGE 2");
  printer.setWidth(132);
  printer.write(epson::kCondensed);
  for (int i = 0; i < 4; ++i) printer.writeLine(frame.header[i]);
  printer.writeLine(frame.rule);
}

void printPeriodSheet(Console& con, GradeState& state, bool worksheet, bool suppress) {
  Printer& printer = con.printer;
  Screen& screen = con.screen;
  GradeRecord title = readTitleLine(state);
  const int columns = worksheet ? kMaxColumns : state.columnCount;
  if (columns == 0) {
    screen.clear();
    screen.writeAt(10, 33, "NO GRADES YET");
    con.pause(3);
    return;
  }
  printer.write("CLASS " + writtenNumber(state.classNumber) + "      MARKING PERIOD" +
                writtenNumber(state.period));
  printer.flush();  // the abort key is tested before the line ends
  if (state.abortKey == 'S') return;
  printer.writeLine();
  printer.setWidth(132);
  printer.write(epson::kCondensed);
  const SheetFrame frame = buildFrame(title, state.period, columns, worksheet);
  for (const std::string& line : frame.header) printer.writeLine(line);
  printer.writeLine(frame.rule);

  const int rows = worksheet && state.studentCount < kPageRows ? kPageRows : state.studentCount;
  for (int line = 1; line <= rows; ++line) {
    printer.writeLine(studentLine(state, title, columns, line, worksheet, suppress));

    if (line == rows) {
      printer.write(frame.bottom);
    } else if (line % 2 == 0 && line != kPageRows) {
      printer.writeLine(frame.thin);
    }
    if (line == kPageRows && rows > kPageRows) {
      startPageTwo(printer, state, frame);
    }
    if (con.stopPrinting()) {
      // Stopped without the bottom border: condensed print still has to end,
      // or the next printout would come out condensed.
      if (line < rows) printer.write(epson::kCondensedEnd);
      break;
    }
  }
  printer.write(epson::kFormFeed);
}

}  // namespace

void printGradeSheet(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  screen.setColor(3);
  bool worksheet = false;
  if (state.period != 3) {
    screen.writeAt(10, 5, "DO YOU WANT TO MAKE A WORKSHEET WITH BLANK COLUMNS ?");
    worksheet = isYes(answerKey(con));
  }
  bool suppress = false;
  if (!worksheet) {
    screen.writeAt(12, 5, "SHOULD I SUPPRESS THE STUDENT NAME (Y/N) ? ");
    suppress = isYes(answerKey(con));
  }
  screen.clear();
  con.keyboard.flush();
  screen.writeAt(10, 4,
                 "SET PRINTER... or use ENTER to return to MENU B... any other key to PRINT");
  if (con.keyboard.waitOneKey() == '\r') return;
  screen.clear();
  screen.writeAt(10, 31, "ONE MOMENT PLEASE");
  screen.writeAt(12, 25, "(strike \"S\" to stop printing)");

  PrintJob job(con.printer);
  con.printer.nameJob("class " + std::string(1, state.classDigit) +
                      (state.period == 3 ? " examination list"
                       : worksheet       ? " worksheet"
                                         : " grade sheet"));
  con.printer.setWidth(81);
  if (!con.printer.probe()) return;
  if (state.period == 3) {
    printExamSheet(con, state, suppress);
  } else {
    printPeriodSheet(con, state, worksheet, suppress);
  }
}

}  // namespace quorvel
