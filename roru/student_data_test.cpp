/*
 * Drives modifyStudents with scripted keys on a class of three and checks the screen, the tones
 * and the roster bytes. The checks queued with then run between keystrokes, so each sees the
 * screen as it stands before the next key. Comparing the complete file at the end shows that
 * viewing writes nothing and that a change touches one field of one line. SetUp writes a fresh
 * class for each test, and the test that loops over several changes restores it for each case.
 */
#include "roru/student_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roru/roster_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// The values reach the edges of the layout: a blank homeroom, a level of one digit, and a name of
// 17 characters where the screen shows 14. Slots run from 2 to 4 while lines run from 1 to 3, so a
// mix-up of the two would show.
const std::vector<Pupil> kClass = {
    {"00001", "ADAMS,ZOE", "A10", "A", "12", 2},
    {"00002", "BAKER,BOB", "", "B", "9", 3},
    {"00003", "CARTER,CLARENCE L", "B7", "C", "10", 4},
};

// Row 5 of the student screen, as the layout spells it out.
std::string studentRow(int line, const std::string& number, const std::string& name14,
                       const std::string& homeroom, const std::string& counselor,
                       const std::string& level) {
  // Each value is padded to its full field width, because the screen prints the fields with their
  // blanks. The blanks around the line number come from the way numbers are written.
  return "STUDENT " + std::to_string(line) + " =>" + "  (1) " + padded(number, 9) + " (2) " +
         padded(name14, 14) + " (3) " + padded(homeroom, 4) + " (4) " + padded(counselor, 1) +
         "   " + " (5) " + padded(level, 2);
}

class StudentDataTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    writeFileBytes("CLASS5.GDS", rosterBytes(kClass));
    // Class 5 has three students, and its last slot is 4.
    writeCounts(5, 3, 4);
  }
  void expectRow5(const std::string& row) {
    // rowText drops trailing blanks, so the expected row is cut the same way; a level of "9" would
    // otherwise leave a blank at its end.
    std::string shown = screen.rowText(5);
    EXPECT_EQ(shown, row.substr(0, row.find_last_not_of(' ') + 1));
  }
};

TEST_F(StudentDataTest, TheLinePromptAndTheStudentScreen) {
  keys.then([&] {
    EXPECT_EQ(screen.text(3, 30, 19), "MODIFY STUDENT DATA");
    EXPECT_EQ(screen.cell(3, 30).fg, 2);
  });
  keys.type("5\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(3), "TOTAL NUMBER OF STUDENTS => 3");
    EXPECT_EQ(screen.rowText(6), "         ENTER LINE # YOU WISH TO VIEW ?");
    EXPECT_EQ(screen.rowText(8), "              or just ENTER to exit to the MAIN MENU");
    EXPECT_EQ(screen.cell(6, 10).fg, 3);
  });
  // Sent without ENTER, so that the next check finds the digit still on the screen at column 42,
  // just after the 32 characters of the prompt that starts at column 10.
  keys.type("1");
  keys.then([&] { EXPECT_EQ(screen.cell(6, 42).fg, 7); });  // the typing
  // A key typed while the student screen is drawn is discarded.
  keys.type("\r").typeAhead("3");
  // Had the early "3" been kept, it would have been taken as a choice of the home room field. The
  // empty rows 3 and 6 show that the line prompt was wiped.
  keys.then([&] {
    EXPECT_EQ(screen.rowText(3), "");
    EXPECT_EQ(screen.rowText(4), "    THE CURRENT DATA IS");
    expectRow5(studentRow(1, "00001", "ADAMS,ZOE", "A10", "A", "12"));
    EXPECT_EQ(screen.cell(5, 1).fg, 7);
    EXPECT_EQ(screen.cell(5, 1).bg, 1);
    EXPECT_EQ(screen.rowText(6), "");
    EXPECT_EQ(screen.rowText(7), "    WHICH DO YOU WISH TO CHANGE;");
    EXPECT_EQ(screen.rowText(9), "    (1) STUDENT #");
    EXPECT_EQ(screen.rowText(10), "    (2) NAME");
    EXPECT_EQ(screen.rowText(11), "    (3) HOME ROOM");
    EXPECT_EQ(screen.rowText(12), "    (4) COUNSELOR CODE");
    EXPECT_EQ(screen.rowText(13), "    (5) GRADE LEVEL");
    EXPECT_EQ(screen.rowText(15),
              "any other key... NOTHING AT THIS TIME & jump to another student");
    EXPECT_EQ(screen.rowText(17), "    TOUCH THE NUMBER OF YOUR CHOICE");
    EXPECT_EQ(screen.rowText(18),
              std::string(19, ' ') + "or the up or down arrow to move to the next student");
    EXPECT_EQ(screen.cell(7, 5).fg, 3);
  });
  keys.type("x");
  keys.then([&] { EXPECT_EQ(screen.rowText(3), "TOTAL NUMBER OF STUDENTS => 3"); });
  // The "x" went back to the line prompt; this ENTER leaves from there.
  keys.type("\r");
  modifyStudents(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("CLASS5.GDS"), rosterBytes(kClass));
}

TEST_F(StudentDataTest, TheArrowsStepThroughTheClassAndWrapAround) {
  keys.type("5\r").type("1\r");
  keys.type(Key{0, scan::kUp});
  keys.then([&] {
    expectRow5(studentRow(3, "00003", "CARTER,CLARENC", "B7", "C", "10"));
    EXPECT_EQ(keys.tones.back(), (Tone{500, 0.25}));
  });
  keys.type(Key{0, scan::kUp});
  keys.then([&] { expectRow5(studentRow(2, "00002", "BAKER,BOB", "", "B", "9")); });
  keys.type(Key{0, scan::kDown});
  keys.type(Key{0, scan::kDown});
  keys.then([&] {
    expectRow5(studentRow(1, "00001", "ADAMS,ZOE", "A10", "A", "12"));
    EXPECT_EQ(keys.tones.back(), (Tone{400, 0.25}));
  });
  // Other extended keys go back to the line prompt.
  keys.type(Key{0, scan::kLeft});
  keys.then([&] { EXPECT_EQ(screen.rowText(3), "TOTAL NUMBER OF STUDENTS => 3"); });
  keys.type("2\r").type(Key{0, scan::kF1});
  keys.type("\r");
  modifyStudents(con);
  EXPECT_TRUE(keys.scriptDone());
  // The complete list, so it also proves that plain steps and the other extended keys are silent.
  // The 200 tone sounds before the four that modifyStudents plays on opening the roster.
  std::vector<Tone> expected = {{200, 4.5}, {100, 1.5},  {200, 1.5}, {300, 1.5},
                                {400, 1.5}, {500, 0.25}, {400, 0.25}};
  EXPECT_EQ(keys.tones, expected);
  EXPECT_EQ(fileBytes("CLASS5.GDS"), rosterBytes(kClass));
}

TEST_F(StudentDataTest, ALineBeyondTheClassIsRefused) {
  keys.type("5\r").type("4\r");
  keys.then([&] {
    EXPECT_EQ(keys.beeps, 1);
    EXPECT_EQ(screen.rowText(6), "         ENTER LINE # YOU WISH TO VIEW ?");
  });
  keys.type("2.5\r");  // rounds to 2
  keys.then([&] { expectRow5(studentRow(2, "00002", "BAKER,BOB", "", "B", "9")); });
  // The first ENTER is neither an arrow nor a digit, so it leaves the student screen; the 0 then
  // leaves the line prompt.
  keys.type("\r").type("0\r");
  modifyStudents(con);
  EXPECT_TRUE(keys.scriptDone());
}

TEST_F(StudentDataTest, AChangeIsStoredInUpperCaseCutToItsField) {
  // The typed texts show the cut at each width: "room12" keeps 4 characters, "xy" keeps 1, and the
  // long name keeps 17 with its leading blank and its comma. The empty answer blanks the name.
  struct Case {
    const char* key;
    const char* typed;
    Pupil changed;  // line 3 afterwards
  } cases[] = {
      {"3", "room12", {"00003", "CARTER,CLARENCE L", "ROOM", "C", "10", 4}},
      {"2", "", {"00003", "", "B7", "C", "10", 4}},
      {"2", " lee, ann marie-louise", {"00003", " LEE, ANN MARIE-L", "B7", "C", "10", 4}},
      {"1", "7", {"7", "CARTER,CLARENCE L", "B7", "C", "10", 4}},
      {"4", "xy", {"00003", "CARTER,CLARENCE L", "B7", "X", "10", 4}},
      {"5", "9", {"00003", "CARTER,CLARENCE L", "B7", "C", "9", 4}},
  };
  for (const Case& c : cases) {
    writeFileBytes("CLASS5.GDS", rosterBytes(kClass));
    HeadlessConsole k;
    Screen& s = k.con.screen;
    k.terminal.type("5\r").type("3\r").type(c.key);
    k.terminal.then([&] {
      EXPECT_EQ(s.rowText(19), std::string("    CHANGE #") + c.key + " TO...");
      EXPECT_EQ(s.cell(19, 5).fg, 3);
      EXPECT_EQ(s.rowText(21), "    ?");
      // The question starts at column 5 and is two characters long, so typing begins at column 7.
      EXPECT_EQ(s.cursorColumn(), 7);
      EXPECT_EQ(k.terminal.tones.back(), (Tone{1000, 0.1}));
    });
    k.terminal.type(c.typed);
    k.terminal.then([&] {
      // The empty answer leaves no typed character whose colour could be checked.
      if (*c.typed) {
        EXPECT_EQ(s.cell(21, 7).fg, 7);  // the typing
      }
    });
    k.terminal.type("\r");
    k.terminal.then([&] {
      // The same student again, with the new value and the question gone.
      Pupil p = c.changed;
      EXPECT_EQ(s.rowText(5).substr(0, 12), "STUDENT 3 =>") << c.typed;
      EXPECT_EQ(s.text(19, 5, 20), std::string(20, ' '));
      EXPECT_EQ(s.text(21, 5, 20), std::string(20, ' '));
      // The number starts at column 19, after the 12 characters of "STUDENT 3 =>" and the 6 of its
      // label. The other fields are checked through the file below.
      EXPECT_EQ(s.text(5, 19, 9), padded(p.number, 9)) << c.typed;
    });
    // "q" goes back to the line prompt and ENTER ends the call.
    k.terminal.type("q").type("\r");
    modifyStudents(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
    EXPECT_EQ(fileBytes("CLASS5.GDS"), rosterBytes({kClass[0], kClass[1], c.changed})) << c.typed;
  }
}

TEST_F(StudentDataTest, AnEmptyClassIsReported) {
  // The roster file still holds three records, so the class counts as empty by its counter alone.
  writeCounts(5, 0, 4);
  // No key follows the class number: the message must give way by itself, after at least 3 seconds
  // on the terminal's clock, without a line being asked for.
  keys.type("5\r");
  double start = keys.clock;
  modifyStudents(con);
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  EXPECT_GE(keys.clock - start, 3.0);
}

}  // namespace
}  // namespace quorvel
