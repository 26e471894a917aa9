/*
 * Runs the whole grade section on a headless console with scripted keys and checks what Menu A and
 * Menu B show and where the choices lead. A check given to then() runs between the keys around it,
 * while the menu it looks at is still on the screen. Tests that need a class write its files
 * first, and some read them back afterwards to see what the section stored.
 */
#include "pgrades/grade_menus.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pgrades/grade_test_fixture.h"
#include "records/class_counts.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;

class GradeMenusScenario : public ScenarioTest {
 protected:
  // The script has to fit exactly: a key left over fails here, and a request for one key too many
  // throws ScriptExhausted.
  void run() {
    runGradeSection(con);
    EXPECT_TRUE(keys.scriptDone());
  }
  void expectMenuA() {
    EXPECT_EQ(screen.text(3, 20, 38), "*****GRADES***  MENU A  ***GRADES*****");
  }
  void expectMenuB() {
    EXPECT_EQ(screen.text(3, 20, 38), "*****GRADES***  MENU B  ***GRADES*****");
  }
};

TEST_F(GradeMenusScenario, MenuAOffersThePeriodsAndTheSemesterGrade) {
  // Starting in other colours shows that the section sets its own before it clears; a clear in
  // these would not give the far corner background 0.
  screen.setColor(12, 4);
  keys.then([&] {
        expectMenuA();
        EXPECT_EQ(screen.rowText(7), "DO YOU WISH TO WORK WITH ..............");
        EXPECT_EQ(screen.rowText(8), "");
        EXPECT_EQ(screen.rowText(9), "");
        EXPECT_EQ(screen.rowText(10), "              (1)  FIRST MARKING PERIOD");
        EXPECT_EQ(screen.rowText(12), "              (2)  SECOND MARKING PERIOD");
        EXPECT_EQ(screen.rowText(14), "              (3)  FINAL EXAMINATION");
        EXPECT_EQ(screen.rowText(16), "              (4)  SEMESTER GRADE");
        EXPECT_EQ(screen.rowText(18), "              any other key ... RETURN TO THE MAIN MENU");
        EXPECT_EQ(screen.cell(10, 15), (Cell{'(', 3, 0}));
        EXPECT_EQ(screen.cell(25, 80).bg, 0);
        EXPECT_FALSE(screen.cursorVisible());
        EXPECT_EQ(con.printer.form(), FaultForm::kGrades);
      })
      .type("X");
  run();
  EXPECT_EQ(con.printer.form(), FaultForm::kMainModule);
}

TEST_F(GradeMenusScenario, OtherKeysAndEnterAtTheClassPromptLeave) {
  for (const char* k : {"5", "0", "Q", "\r"}) {
    HeadlessConsole c;
    c.terminal.type(k);
    runGradeSection(c.con);
    EXPECT_TRUE(c.terminal.scriptDone()) << k;
    EXPECT_EQ(c.con.printer.form(), FaultForm::kMainModule) << k;  // restored on leaving
  }
  // ENTER is the last key of the script, so it has to leave the section; going back to Menu A
  // would ask for one more key.
  keys.type("1").then([&] { EXPECT_EQ(screen.text(3, 34, 13), "GRADE SECTION"); }).type("\r");
  run();
}

TEST_F(GradeMenusScenario, AnEmptyClassShowsMenuAAgain) {
  writeClassCounts(realFileSystem(), 2, 0, 1);
  keys.type("1").type("2\r").then([&] { expectMenuA(); }).type("X");
  const double start = keys.clock;
  run();
  EXPECT_GE(keys.clock - start, 2);
}

TEST_F(GradeMenusScenario, MenuBNamesTheClassAndPeriod) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  const char* names[] = {"FIRST MARKING PERIOD", "SECOND MARKING PERIOD", "  FINAL EXAMINATION"};
  for (int period = 1; period <= 3; ++period) {
    HeadlessConsole c;
    c.terminal.type(std::to_string(period)).type("3\r");
    // The script ends at Menu B on purpose: the exception at the next key request leaves the menu
    // on the screen for the checks below.
    EXPECT_THROW(runGradeSection(c.con), ScriptExhausted);
    Screen& s = c.con.screen;
    EXPECT_EQ(s.text(3, 20, 38), "*****GRADES***  MENU B  ***GRADES*****");
    EXPECT_EQ(s.text(5, 35, 12), "CLASS =>  3 ");
    // The 21 columns read fit the longest name; a shorter one is compared over its own length, 19
    // for the examination with its two leading spaces.
    EXPECT_EQ(s.text(6, 29, 21).substr(0, std::string(names[period - 1]).size()),
              names[period - 1]);
    EXPECT_EQ(s.cell(5, 35).fg, 7);
    const char* options[] = {
        " (1)  ENTER GRADES",
        " (2)  INSERT A GRADE FOR A SINGLE STUDENT (for previously omitted grades.)",
        " (3)  PRINT GRADES",
        " (4)  VIEW STUDENT GRADES",
        " (5)  EDIT EXISTING GRADES (to change previously entered grades)",
        " (6)  PRINT OUT or EDIT DESCRIPTIONS OF GRADES",
        " (7)  CHANGE TO ANOTHER CLASS OR MARKING PERIOD (MENU A)",
        " any other key ... RETURN TO THE MAIN MENU"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.rowText(8 + 2 * i), options[i]);
    EXPECT_EQ(s.cell(8, 2).fg, 3);
    EXPECT_EQ(c.terminal.tones.back(), (Tone{200, 4.5}));
  }
}

TEST_F(GradeMenusScenario, ChoicesSevenFiveAndSixAndLeaving) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  // Choice 7 goes back to Menu A, so a period and a class have to be chosen again after it.
  keys.type("1").type("3\r").type("7").then([&] { expectMenuA(); });
  // The edit sub-menu and the description menu answered with ENTER.
  keys.type("2").type("3\r").type("5").type("\r").then([&] { expectMenuB(); });
  keys.type("6").type("\r").then([&] { expectMenuB(); }).type("8");
  run();
  EXPECT_EQ(fixture::titleRecord(3), newTitleRecord().bytes);
}

TEST_F(GradeMenusScenario, APeriodWithoutColumnsEmptiesEveryStudentsList) {
  fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY"});
  // No headings are set, so the title record has no column for these entries.
  fixture::setEntries(3, 1, 1, {entry("9/21", 'T', 85, 10.0f)}, 85);
  fixture::setEntries(3, 2, 2, {entry("9/21", 'T', 70, 10.0f)}, 70);
  std::string title = fixture::titleRecord(3);
  setBlank(title, 300, 6);
  fixture::writeRecord("GRADE3.GDS", 640, 1, title);
  keys.type("1").type("3\r").type("4").type("\r").type("X");
  run();
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(1), 0);
  EXPECT_EQ(fixture::rosterAt(3, 2).entries(2), 1);  // the other period keeps its list
  EXPECT_EQ(fixture::titleRecord(3), newTitleRecord().bytes);
}

TEST_F(GradeMenusScenario, TheSemesterGradeNeverShowsMenuB) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  keys.type("4").type("3\r");
  // The first key request after the class number already finds this screen, so Menu B did not come
  // in between.
  keys.then([&] { EXPECT_EQ(screen.text(2, 31, 21), "FINAL GRADING SECTION"); })
      .type("0\r")
      .then([&] { expectMenuA(); })
      .type("X");
  run();
}

TEST_F(GradeMenusScenario, ADamagedTitleLineIsReportedNamingTheFile) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  std::string title = fixture::titleRecord(3);
  putInt16(title, 606, 6, 40);
  fixture::writeRecord("GRADE3.GDS", 640, 1, title);
  keys.type("2").type("3\r").type("3");
  try {
    runGradeSection(con);
    ADD_FAILURE() << "accepted";
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("GRADE3.GDS"), std::string::npos) << f.what();
  }
  // This holds after an exception too, so the form is put back as the stack unwinds and not just
  // on a normal return.
  EXPECT_EQ(con.printer.form(), FaultForm::kMainModule);
}

}  // namespace
}  // namespace quorvel
