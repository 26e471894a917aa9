/*
 * Runs the grade section: Menu A picks a period, a prompt picks the class, and Menu B carries out
 * choices on its open files. One GradeState passes through all of it, and its menuState steers the
 * nested loops, which compare it by size. A value of kReopen or more keeps the class and opens its
 * files again, kMenuA goes back to the choice of period, and kMainMenu ends the section. The
 * operations called from here can steer the loops by setting it.
 */
#include "pgrades/grade_menus.h"

#include "console/numbers.h"
#include "pgrades/final_grades.h"
#include "pgrades/grade_descriptions.h"
#include "pgrades/grade_editor.h"
#include "pgrades/grade_entry.h"
#include "pgrades/grade_file.h"
#include "pgrades/grade_sheet.h"
#include "pgrades/grade_view.h"
#include "roru/class_prompt.h"

namespace quorvel {
namespace {

// The key 0 and a key that is no digit both give 0, which the two menus treat as "any other key".
int keyValue(char key) { return key >= '0' && key <= '9' ? key - '0' : 0; }

// Shows Menu A; the period chosen (0 for any other key).
int showMenuA(Console& con) {
  Screen& screen = con.screen;
  screen.showCursor(false);
  screen.setColor(7, 0, 0);
  screen.clear();
  screen.setColor(3);
  screen.writeAt(3, 20, "*****GRADES***  MENU A  ***GRADES*****");
  screen.locate(7, 1);
  screen.writeLine("DO YOU WISH TO WORK WITH ..............");
  screen.writeLine();
  screen.writeLine();
  for (const char* line :
       {"              (1)  FIRST MARKING PERIOD", "              (2)  SECOND MARKING PERIOD",
        "              (3)  FINAL EXAMINATION", "              (4)  SEMESTER GRADE"}) {
    screen.writeLine(line);
    screen.writeLine();
  }
  screen.writeLine("              any other key ... RETURN TO THE MAIN MENU");
  // Keys typed ahead are dropped so that they cannot answer the menu before it is seen.
  con.keyboard.flush();
  int period = keyValue(con.keyboard.waitOneKey());
  screen.setColor(7);
  screen.clear();
  screen.setColor(3);
  return period;
}

// Shows Menu B; the choice (0 for a key that is no digit).
int showMenuB(Console& con, GradeState& state) {
  // Three names are enough because runGradeSection sends period 4 to runFinalGrading; period must
  // be 1 to 3 here, or the index below leaves the array.
  static const char* const kPeriodNames[] = {"FIRST MARKING PERIOD", "SECOND MARKING PERIOD",
                                             "  FINAL EXAMINATION"};
  Screen& screen = con.screen;
  screen.showCursor(false);
  state.abortKey = 'X';
  screen.setColor(7);
  screen.clear();
  screen.writeAt(3, 20, "*****GRADES***  MENU B  ***GRADES*****");
  screen.writeAt(5, 35, "CLASS => ");
  screen.writeNumber(state.classNumber);
  screen.writeAt(6, 29, kPeriodNames[state.period - 1]);
  screen.locate(8, 1);
  screen.setColor(3);
  for (const char* line :
       {" (1)  ENTER GRADES",
        " (2)  INSERT A GRADE FOR A SINGLE STUDENT (for previously omitted grades.)",
        " (3)  PRINT GRADES", " (4)  VIEW STUDENT GRADES",
        " (5)  EDIT EXISTING GRADES (to change previously entered grades)",
        " (6)  PRINT OUT or EDIT DESCRIPTIONS OF GRADES",
        " (7)  CHANGE TO ANOTHER CLASS OR MARKING PERIOD (MENU A)"}) {
    screen.writeLine(line);
    screen.writeLine();
  }
  screen.writeLine(" any other key ... RETURN TO THE MAIN MENU");
  con.tone(200, 4.5);
  con.keyboard.flush();
  screen.setColor(7);
  int choice = keyValue(con.keyboard.waitOneKey());
  screen.clear();
  screen.setColor(3);
  return choice;
}

// Reads the title line before a choice: a period without columns gets the
// integer 0 there, and every student's entry count of it becomes 0.
void prepareColumns(GradeState& state) {
  GradeRecord title = readTitleLine(state);
  // A period that has columns is left alone. For the examination readTitleLine reports 0, so its
  // title line is rewritten before each choice from 1 to 6.
  if (state.columnCount != 0) return;
  setColumnCount(title, state.period, 0);
  writeTitleLine(state, title);
  if (state.period != 1 && state.period != 2) return;
  RecordFile& roster = state.files->roster;
  // Without columns no student may count entries, so the whole roster is set to 0 to agree with
  // the title line. The examination has no count there and has returned above.
  for (int line = 1; line <= state.studentCount; ++line) {
    StudentRecord student;
    student.bytes = roster.read(line);
    student.setEntries(state.period, 0);
    roster.write(line, student.bytes);
  }
}

void runMenuB(Console& con, GradeState& state) {
  state.menuState = GradeState::kMenuB;
  while (state.menuState >= GradeState::kMenuB) {
    state.choice = showMenuB(con, state);
    state.line = 1;
    // Catches 0, 8 and 9; the files are closed before the section is left.
    if (state.choice < 1 || state.choice > 7) {
      closeGradeFiles(state);
      state.menuState = GradeState::kMainMenu;
      return;
    }
    if (state.choice == 7) {
      state.menuState = GradeState::kMenuA;
      closeGradeFiles(state);
      return;
    }
    // An answer given for all students holds within one choice and must not carry over to the
    // next.
    state.sameGradeMode = 1;
    prepareColumns(state);
    // A period with 25 columns has no room for another heading, so entering grades is refused
    // while the other choices stay open. If menuState is still kMenuB after the message,
    // runGradeSection reads the counts and opens the files again, then shows Menu B.
    if (state.columnCount >= kMaxColumns && state.choice == 1) {
      showMaximumMessage(con, state);
      return;
    }
    con.keyboard.flush();
    switch (state.choice) {
      case 1:
        if (state.period == 3) {
          enterExamGrades(con, state);
        } else {
          enterGrades(con, state);
        }
        break;
      case 2:
        insertSingleGrade(con, state);
        break;
      case 3:
        printGradeSheet(con, state);
        break;
      case 4:
        viewGrades(con, state);
        break;
      case 5:
        editGrades(con, state);
        break;
      // This can only be 6, as 7 and the keys outside 1 to 7 have returned above.
      default:
        descriptionsMenu(con, state);
        break;
    }
    // What the choice wrote survives a power cut before Menu B is shown.
    syncGradeFiles(state);
  }
}

}  // namespace

void runGradeSection(Console& con) {
  GradeState state;
  // Keeps a pointer to state.abortKey, so state has to be declared first and outlive it.
  PrintSection section(con.printer, FaultForm::kGrades, &state.abortKey);
  state.menuState = GradeState::kMenuA;
  while (state.menuState > GradeState::kMainMenu) {
    state.period = showMenuA(con);
    state.sameGradeMode = 1;
    if (state.period < 1 || state.period > 4) return;
    ClassChoice choice = chooseClass(con, "GRADE SECTION");
    if (choice.number == 0) return;
    state.classNumber = choice.number;
    state.classDigit = choice.digit;
    state.menuState = GradeState::kReopen;
    while (state.menuState >= GradeState::kReopen) {
      // The counts are read again on each pass, so a student count changed since the last one is
      // picked up before the files are opened.
      const std::optional<ClassCounts> counts = countsUnlessEmpty(con, state.classNumber, 2);
      if (!counts) {
        state.menuState = GradeState::kMenuA;
        break;
      }
      state.studentCount = counts->studentCount;
      openGradeFiles(state);
      // The inner loop ends when the called function sets menuState below kReopen; otherwise the
      // same class and period are opened once more.
      if (state.period == 4) {
        runFinalGrading(con, state);
      } else {
        runMenuB(con, state);
      }
    }
  }
}

}  // namespace quorvel
