/*
 * Turns three typed weights into weighted semester averages, printed for a class or shown for one
 * student, and stores them in the grade records. runFinalGrading collects the weights and hands
 * over to printClass or showOneStudent. Both get a student from semesterAverage, which works on a
 * record in memory through loadSemesterComponents; the average is stored only when they pass that
 * student to writeStudent. GradeState carries the class size, the open files and the next menu, so
 * the ways out of runFinalGrading go through leave.
 */
#include "pgrades/final_grades.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "console/box_chars.h"
#include "console/epson.h"
#include "console/numbers.h"
#include "pgrades/averages.h"
#include "records/fields.h"

namespace quorvel {
namespace {

using namespace box;

// Student lines on the first page. The break comes once, after this line, and page 2 takes the
// rest.
constexpr int kPageRows = 36;

// A result cell: blank without a mark, else the last three characters of the
// mark as text.
std::string markCell(const GradeRecord& record, int period) {
  return hasMark(record, period)
             ? numberCell(numberText(markOf(record, period)), 3, Overflow::kKeepEnd)
             : std::string(3, ' ');
}

// A rule: 17 times `fill` under the name, then the four 3-column cells of
// `fill` with the joints before them and `end` after the last.
std::string rule(char fill, char first, char inner, char third, char end) {
  // The rule is 34 columns wide, 17 + 4 x 3 + 5 joints. The 17 match a student line: 2 for the
  // line number, a blank and 14 for the name.
  const std::string cell(3, fill);
  return std::string(17, fill) + first + cell + inner + cell + inner + cell + third + cell + end;
}

void printHeading(Printer& printer, const GradeState& state, const std::string (&weightText)[3],
                  bool secondPage) {
  printer.writeLine("CLASS " + writtenNumber(state.classNumber) + "     FINAL GRADES" +
                    (secondPage ? "      PAGE 2" : ""));
  printer.writeLine();
  // The labels read downwards, one letter a row: 1st, 2nd, EXM, AVG.
  static const char* const kCells[3][4] = {
      {" 1 ", " 2 ", " E ", " A "}, {" s ", " n ", " X ", " V "}, {" t ", " d ", " M ", " G "}};
  for (const auto& cells : kCells) {
    printer.writeLine(std::string(17, ' ') + kVertical2 + cells[0] + kVertical1 + cells[1] +
                      kVertical1 + cells[2] + kVertical2 + cells[3] + kVertical2);
  }
  printer.writeLine("     WEIGHT      " + std::string(1, kVertical2) + weightText[0] + kVertical1 +
                    weightText[1] + kVertical1 + weightText[2] + kVertical2 + "   " + kVertical2);
  printer.writeLine(rule(kHorizontal2, kCross2, kCross2On1, kCross2, kRightTee2));
}

// Computes and stores the semester average of the student at `line` in the
// record in hand.
StudentGrades semesterAverage(GradeState& state, int line, const SemesterWeights& weights) {
  // loadSemesterComponents fills both sums by reference, and storeAverage puts the result in slot
  // 4, behind the three components. The file is unchanged until the caller writes the student.
  float s = 0;
  float sw = 0;
  StudentGrades student = loadSemesterComponents(state, line, weights, s, sw);
  storeAverage(s, sw, student.record, 4);
  return student;
}

void leave(GradeState& state) {
  closeGradeFiles(state);
  state.menuState = GradeState::kMenuA;
}

void printClass(Console& con, GradeState& state, const SemesterWeights& weights,
                const std::string (&weightText)[3]) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 5, "SHOULD I SUPPRESS THE STUDENT NAME?");
  // A capital N alone prints names; another key, a lower-case n included, prints student numbers.
  const bool names = con.keyboard.waitOneKey() == 'N';
  screen.clear();
  screen.writeAt(10, 5, "SET PRINTER & STRIKE ANY KEY WHEN READY (or ENTER to return to MENU A)");
  // ENTER leaves before the print job is opened and before a record is read, so no average is
  // stored.
  if (con.keyboard.waitOneKey() == '\r') return;
  screen.clear();
  screen.writeAt(10, 23, "ONE MOMENT PLEASE");
  screen.writeAt(12, 17, "(strike \"S\" to stop printing)");

  Printer& printer = con.printer;
  PrintJob job(printer);
  printer.nameJob("class " + std::string(1, state.classDigit) + " final grades");
  state.abortKey = 'X';
  // A failed probe also returns ahead of the loop, with the records as they were.
  if (!printer.probe()) return;
  printHeading(printer, state, weightText, false);
  for (int line = 1; line <= state.studentCount; ++line) {
    StudentGrades student = semesterAverage(state, line, weights);
    const GradeRecord& r = student.record;
    const std::string name = names ? student.roster.studentName().substr(0, 14)
                                   : student.roster.studentNumber() + std::string(5, ' ');
    printer.writeLine(rightJustified2(line) + " " + name + kVertical2 + markCell(r, 1) +
                      kVertical1 + markCell(r, 2) + kVertical1 + markCell(r, 3) + kVertical2 +
                      markCell(r, 4) + kVertical2);
    const bool last = line == state.studentCount;
    if (last || line == kPageRows) {
      printer.writeLine(rule(kHorizontal2, kUpTee2, kUpTee2On1, kUpTee2, kBottomRight2));
    }
    if (line == kPageRows && !last) {
      printer.write(epson::kFormFeed);
      printHeading(printer, state, weightText, true);
    } else if (line % 2 == 0 && !last) {
      printer.writeLine(rule(kHorizontal1, kCross1On2, kCross1, kCross1On2, kRightTee1On2));
    }
    writeStudent(state, student);
    if (last) break;
    if (con.stopPrinting()) break;
  }
  printer.writeLine(epson::kFormFeed);
}

void showOneStudent(Console& con, GradeState& state, const SemesterWeights& weights) {
  Screen& screen = con.screen;
  int line = 0;
  for (;;) {
    double value = roundHalfEven(numericValue(askTyped(con, "ENTER STUDENT LINE #")));
    if (value >= 1 && value <= state.studentCount) {
      line = static_cast<int>(value);
      break;
    }
    con.beep();
  }
  StudentGrades student = semesterAverage(state, line, weights);
  screen.clear();
  screen.locate(8, 1);
  screen.writeLine("THE FINAL MARKS FOR " + lineAndName(line, student.roster) + " ARE : ");
  screen.setColor(6);
  screen.writeLine();
  screen.writeLine();
  static const char* const kLabels[4] = {"IST MARKING PERIOD ", "2ND MARKING PERIOD ",
                                         "FINAL EXAMINATION ", "SEMESTER AVERAGE ..."};
  // Slot 4 holds the average just stored in memory, so it is shown like a mark and stays blank
  // when there is none.
  for (int period = 1; period <= 4; ++period) {
    if (period == 4) {
      screen.setColor(6);
      screen.writeLine();
    }
    screen.setColor(6);
    screen.write(kLabels[period - 1]);
    if (hasMark(student.record, period)) {
      screen.tab(22);
      screen.setColor(7);
      screen.writeNumber(markOf(student.record, period));
    }
    screen.writeLine();
  }
  screen.setColor(3);
  screen.writeLine();
  screen.writeLine();
  // The record is written and the files closed before the wait, so the average does not depend on
  // the final key. The flush keeps keys typed ahead from dismissing the marks unseen.
  writeStudent(state, student);
  closeGradeFiles(state);
  con.keyboard.flush();
  screen.write("STRIKE ANY KEY WHEN READY");
  con.keyboard.waitOneKey();
}

}  // namespace

StudentGrades loadSemesterComponents(GradeState& state, int line, const SemesterWeights& weights,
                                     float& s, float& sw) {
  StudentGrades student = readStudent(state, line);
  s = 0;
  sw = 0;
  for (int period = 1; period <= 3; ++period) {
    // A period without a mark adds to neither sum, so it does not count as zero. Marks 72 and 80
    // with weights 2 and 1 and a blank second period give sw = 3 and s = 72 x 2 + 80 x 1 = 224, an
    // average of about 74.67, stored as 75.
    if (!hasMark(student.record, period)) continue;
    setResultWeight(student.record, period, weights.weight[period - 1]);
    sw = sw + weights.weight[period - 1];
  }
  for (int period = 1; period <= 3; ++period) {
    if (!hasMark(student.record, period)) continue;
    s = s + static_cast<float>(markOf(student.record, period)) * weights.weight[period - 1];
  }
  return student;
}

void runFinalGrading(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  screen.setColor(7);
  screen.clear();
  screen.setColor(3);
  screen.writeAt(2, 31, "FINAL GRADING SECTION");
  screen.locate(5, 1);
  screen.writeLine("WHAT WEIGHT SHOULD BE GIVEN TO THE FOLLOWING:");
  screen.writeLine();
  screen.writeLine();
  SemesterWeights weights;
  std::string weightText[3];
  static const char* const kQuestions[3] = {"THE 1ST. MARKING PERIOD", "THE 2ND. MARKING PERIOD",
                                            "THE FINAL EXAMINATION"};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) screen.writeLine();
    // The fraction is cut before the range test: 2.9 counts as 2, 0.9 becomes 0 and is refused,
    // and 999.9 passes as 999, the widest that fits a three-column cell.
    double weight = std::floor(numericValue(askTyped(con, kQuestions[i])));
    if (weight < 1 || weight > 999) {
      con.beep();
      leave(state);
      return;
    }
    weights.weight[i] = static_cast<float>(weight);
    weightText[i] = numberCell(numberText(weight), 3, Overflow::kKeepEnd);
  }
  screen.writeLine();
  double scope =
      numericValue(askTyped(con, "DO YOU WANT ...(1) THE WHOLE CLASS ... OR ...(2) ONE STUDENT"));
  // The answer is compared unrounded, so 1.5 or 3 matches neither choice and goes back to Menu A
  // without a beep.
  if (scope == 1) {
    printClass(con, state, weights, weightText);
  } else if (scope == 2) {
    showOneStudent(con, state, weights);
  }
  leave(state);
}

}  // namespace quorvel
