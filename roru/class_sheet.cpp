#include "roru/class_sheet.h"

#include <string>
#include <vector>

#include "base/text_fields.h"
#include "console/box_chars.h"
#include "console/epson.h"
#include "console/numbers.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"

namespace quorvel {
namespace {

// Block and grid must add up: 28 + 1 for the opening vertical + 5 groups of 10 = 79. A change here
// has to be matched in studentBlock.
constexpr size_t kBlockWidth = 28;
constexpr int kPageOneLines = 36;
constexpr int kAllLines = 50;

// The five strings of the grid, 79 characters wide with the block.
struct Grid {
  std::string headingRow, headingRule, cells, separatorRule, bottomRule;
};

// A rule: the block's width of double horizontals, then five groups of
// `group` each closed by `joint` (the last by `end`).
std::string rule(char first, const std::string& group, char joint, char end) {
  std::string s(kBlockWidth, box::kHorizontal2);
  s += first;
  // The fifth group takes `end` in place of `joint`, which closes the right edge of the grid.
  for (int g = 1; g <= 5; ++g) s += group + (g < 5 ? joint : end);
  return s;
}

// Five groups of five cells of `inside`, divided by single verticals, each
// group closed by a double vertical.
std::string cellGroups(char inside) {
  std::string s(1, box::kVertical2);
  for (int g = 0; g < 5; ++g) {
    for (int c = 0; c < 5; ++c) {
      s += inside;
      s += c < 4 ? box::kVertical1 : box::kVertical2;
    }
  }
  return s;
}

Grid buildGrid() {
  Grid grid;
  grid.headingRow = std::string(kBlockWidth, ' ') + cellGroups(' ');
  std::string headingGroup;
  // Five doubles with four tees between them make 9 characters, as long as plainGroup below, so
  // the tees stand over the single verticals of the cells.
  for (int c = 0; c < 5; ++c) {
    headingGroup += box::kHorizontal2;
    if (c < 4) headingGroup += box::kUpTee2On1;
  }
  grid.headingRule = rule(box::kCross2, headingGroup, box::kCross2, box::kRightTee2);
  grid.cells = cellGroups('_');
  std::string plainGroup(9, box::kHorizontal2);
  grid.separatorRule = rule(box::kCross2, plainGroup, box::kCross2, box::kRightTee2);
  grid.bottomRule = rule(box::kUpTee2, plainGroup, box::kUpTee2, box::kBottomRight2);
  return grid;
}

// The line number right-justified in two characters and a blank.
std::string lineLabel(int line) {
  return rightJustified(std::to_string(line), 2, Overflow::kWhole) + " ";
}

// The 28-character identification block of `student` on `line`.
std::string studentBlock(int line, const StudentRecord& student, int option) {
  std::string block = lineLabel(line);
  if (option == 1) {
    block += student.studentNumber().substr(0, 5) + " ";
    // A homeroom left blank is four blanks, not an empty string; its space then goes to the name,
    // 16 characters instead of 12.
    if (student.homeroom() != "    ") {
      block += student.studentName().substr(0, 12) + student.homeroom();
    } else {
      block += student.studentName().substr(0, 16);
    }
    block += student.counselorCode();
  } else {
    block += student.studentNumber() + " " + student.studentName().substr(0, 15);
  }
  std::string level = student.gradeLevel();
  // A level below 10 moves to the right column: "9" becomes " 9", while "12" stays. A blank level
  // has the value 0 and gives two blanks.
  block += numericValue(level) >= 10 ? level : " " + level.substr(0, 1);
  // Cuts as well as pads: under option 2 the grade level lies past character 28 and is dropped.
  return leftJustified(block, kBlockWidth);
}

int askMarkingPeriod(Console& con) {
  for (;;) {
    con.screen.setColor(3, 0, 0);
    con.screen.clear();
    con.screen.writeAt(10, 18, "MARKING PERIOD ? ");
    con.screen.setColor(7, 0);
    int period = con.keyboard.readInteger("", false);
    if (period == 1 || period == 2) return period;
    con.beep();
  }
}

int askPrintingOption(Console& con) {
  Screen& screen = con.screen;
  for (;;) {
    screen.setColor(7, 0, 0);
    screen.clear();
    screen.setColor(3);
    screen.writeAt(6, 15, "SELECT ONE OF THE FOLLOWING PRINTING OPTIONS:");
    screen.writeAt(8, 15, "(1) INCLUDE STUDENT NUMBER-(5), STUDENT NAME-(12),");
    screen.writeAt(9, 15, "            HOMEROOM-(4), COUNSELOR-(1), AND GRADE LEVEL-(2)");
    screen.writeAt(11, 15, "(2) INCLUDE STUDENT NUMBER-(9), AND STUDENT NAME-(15),");
    screen.writeAt(15, 1,
                   "      (The number after each item indicates how much space is available.)");
    screen.writeAt(16, 1,
                   "      If you need to see all of a long number e.g. a SSN, select option 2.");
    screen.locate(20, 38);
    screen.setColor(7);
    double option = con.keyboard.readNumber("", true);
    // Compared before the conversion, so 1.5 is not taken for 1. Any other answer draws the menu
    // again, without a beep.
    if (option == 1 || option == 2) return static_cast<int>(option);
  }
}

void printHeading(Printer& printer, const Grid& grid) {
  for (int i = 0; i < 3; ++i) printer.writeLine(grid.headingRow);
  printer.writeLine(grid.headingRule);
}

}  // namespace

void printClassSheet(Console& con) {
  // Clears an 'S' left from an earlier printout, which would otherwise end this one at the check
  // after the title line.
  con.abortKey = 'X';
  Screen& screen = con.screen;
  const std::optional<OpenedClass> opened = openClass(con, "PRINT A CLASS SHEET", 3);
  if (!opened) return;
  const ClassChoice choice = opened->choice;
  const ClassCounts counts = opened->counts;
  const int period = askMarkingPeriod(con);
  const int option = askPrintingOption(con);

  screen.clear();
  screen.setColor(3, 0, 0);
  screen.writeAt(10, 18, "ONE MOMENT PLEASE");
  // One element more than there are lines, so that a line number is its own index; element 0 is
  // unused.
  std::vector<std::string> blocks(kAllLines + 1);
  {
    RecordFile roster(classFileName(choice.digit), kClassRecordLength);
    for (int line = 1; line <= kAllLines; ++line) {
      // Records are read only up to the student count; the remaining lines get their number and 25
      // blanks, which keeps the grid aligned.
      blocks[line] = line <= counts.studentCount
                         ? studentBlock(line, StudentRecord{roster.read(line)}, option)
                         : lineLabel(line) + std::string(kBlockWidth - 3, ' ');
    }
  }

  screen.setColor(3, 0, 0);
  screen.clear();
  screen.locate(10, 18);
  screen.writeLine("SET PRINT HEAD TO TOP OF PAPER AND");
  screen.writeLine();
  screen.locate(std::nullopt, 23);
  screen.write("TYPE ANY KEY WHEN READY");
  // Keys typed while the roster was being read must not answer the question about the paper.
  con.keyboard.flush();
  con.keyboard.waitAnyKey();

  screen.clear();
  screen.writeAt(10, 31, "ONE MOMENT PLEASE");
  screen.writeAt(12, 25, "(strike \"S\" to stop printing)");

  Printer& printer = con.printer;
  PrintJob job(printer);
  printer.nameJob("class " + std::string(1, choice.digit) + " class sheet");
  printer.write("CLASS ");
  // writeNumber puts a blank on both sides of the number, hence "CLASS  1 " from "CLASS " and 1.
  printer.writeNumber(choice.number);
  printer.write("      MARKING PERIOD");
  printer.writeNumber(period);
  printer.writeLine();
  // Set when the user answers a printer fault on the title line with S; nothing of the grid is
  // sent then.
  if (con.abortKey == 'S') return;

  const Grid grid = buildGrid();
  printer.writeLine();
  printer.writeLine();
  printer.setWidth(100);
  printHeading(printer, grid);
  const int lastLine = counts.studentCount <= kPageOneLines ? kPageOneLines : kAllLines;
  for (int line = 1; line <= lastLine; ++line) {
    printer.writeLine(blocks[line] + grid.cells);
    const bool pageEnd = line == kPageOneLines || line == kAllLines;
    if (line % 2 == 0 && !pageEnd) printer.writeLine(grid.separatorRule);
    if (pageEnd) {
      // No line end here: the carriage return and form feed that follow take its place.
      printer.write(grid.bottomRule);
      printer.write("\r" + std::string(epson::kFormFeed));
    }
    if (line == kPageOneLines && counts.studentCount > kPageOneLines) {
      // numberText has no blank after the number, unlike writeNumber, so the spacing of this title
      // differs from that of page one.
      printer.writeLine("CLASS  " + numberText(choice.number) + "      MARKING PERIOD" +
                        numberText(period) + "   PAGE 2");
      printer.writeLine();
      printer.writeLine();
      printHeading(printer, grid);
    }
    // Asked once per line, after the row and its rule are out, so a stop never splits a row. The
    // form feed then ejects the unfinished page.
    if (con.stopPrinting()) {
      printer.write(epson::kFormFeed);
      printer.writeLine();
      return;
    }
  }
}

}  // namespace quorvel
