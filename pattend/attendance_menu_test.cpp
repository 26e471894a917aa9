/*
 * Plays whole visits to the attendance menu from scripted keys, then checks the screen, the sounds
 * and the bytes of the class's files. `type` queues keys and `then` queues a check that runs when
 * the script gets to it, so a screen can be examined in the middle of a visit. The script is laid
 * out first and the menu runs through it afterwards. Each test starts from the class written by
 * `SetUp`; some change `c` and write it again. Nearly every script ends in "0", which leaves the
 * menu.
 */
#include "pattend/attendance_menu.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pattend/attendance_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::attendanceBytes;

class AttendanceMenuTest : public ScenarioTest {
 protected:
  // Class 3: three students on slots 2, 3 and 5 (slot 4 left the class),
  // two days on file.
  void SetUp() override {
    // The base class goes first, since writing the class relies on what it sets up.
    ScenarioTest::SetUp();
    c.lastSlot = 5;
    c.days = {" 9 5", " 926"};
    c.roster = {{"ADAMS,ANN", 2, "A ", 1, 0}, {"BAKER,BOB", 3, " T", 0, 1}, {"COLE,CAL", 5, "  "}};
    c.departed = {{"DAVIS,DI", 4, "AA", 2, 0}};
    fixture::writeClass(c);
  }

  std::string record(int n) { return fixture::storedRecord("atten3.GDS", 128, n); }

  // Every .GDS file of the class as stored.
  std::string allFiles() {
    // The bars keep the files apart, so bytes moving from the end of one to the start of the next
    // cannot compare as equal.
    return fileBytes("atten3.GDS") + "|" + fileBytes("CLASS3.GDS") + "|" + fileBytes("COUNT.GDS");
  }

  fixture::Class c;
};

TEST_F(AttendanceMenuTest, TheMenuShowsItsSevenChoicesAndOtherKeysLeaveIt) {
  // "0" and "8" are the digits next to the valid range; "X" and ENTER are no numbers at all.
  for (const char* key : {"0", "8", "9", "X", "\r"}) {
    // A new console per key, so that the one tone and the finished script belong to this key
    // alone.
    HeadlessConsole k;
    k.terminal.type(key);
    runAttendanceMenu(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << key;
    EXPECT_EQ(k.terminal.tones, (std::vector<Tone>{{200, 4.5}})) << key;
    const Screen& s = k.con.screen;
    EXPECT_EQ(s.rowText(2), std::string(29, ' ') + "ATTENDANCE MENU");
    EXPECT_EQ(s.rowText(5), "1. ENTER ABSENCES AND TARDINESS");
    EXPECT_EQ(s.rowText(6), "");
    EXPECT_EQ(s.rowText(7), "2. PRINT CLASS ATTENDENCE RECORD");
    EXPECT_EQ(s.rowText(9),
              "3. ATTENDANCE REPORT ... THOSE ABSENT MORE THAN OR EQUAL TO A SELECTED AMOUNT");
    EXPECT_EQ(s.rowText(11), "4.    \"        \"     ... THOSE ABSENT DURING A SELECTED DAY");
    EXPECT_EQ(s.rowText(13), "5. VIEW THE HISTORY OF A SINGLE STUDENT");
    EXPECT_EQ(s.rowText(15),
              "6. CHANGE AN ABSENT OR TARDY MARK TO \"PRESENT\" OR INSERT ANOTHER SYMBOL");
    EXPECT_EQ(s.rowText(17), "7. DELETE AN ENTIRE DAY'S RECORD");
    EXPECT_EQ(s.rowText(19), "any other key ... RETURN to the MAIN MENU");
  }
}

TEST_F(AttendanceMenuTest, EachChoiceAsksItsClassUnderItsOwnTitle) {
  // Choice 4 is left out, because it does not go through this class step.
  struct Case {
    const char* choice;
    std::string title;
  } cases[] = {
      {"1", "ENTER ABSENCES AND TARDINESS"},
      {"2", "PRINT CLASS ATTENDENCE RECORD"},
      {"3", "ATTENDANCE REPORT ... THOSE ABSENT MORE THAN OR EQUAL TO A SELECTED AMOUNT"},
      {"5", "VIEW THE HISTORY OF A SINGLE STUDENT"},
      {"6", "CHANGE AN ABSENT OR TARDY MARK TO \"PRESENT\" OR INSERT ANOTHER SYMBOL"},
      {"7", "DELETE AN ENTIRE DAY'S RECORD"},
  };
  for (const Case& k : cases) {
    HeadlessConsole h2;
    // Class 0 is no class and leads back to the menu, which the last "0" then leaves.
    h2.terminal.type(k.choice)
        .then([&] {
          // The leading blanks are cut, so that the words are compared and not the column.
          const std::string row = h2.con.screen.rowText(3);
          EXPECT_EQ(row.substr(row.find_first_not_of(' ')), k.title) << k.choice;
        })
        .type("0\r")
        .then([&] {
          EXPECT_EQ(h2.con.screen.rowText(2), std::string(29, ' ') + "ATTENDANCE MENU") << k.choice;
        })
        .type("0");
    runAttendanceMenu(h2.con);
    EXPECT_TRUE(h2.terminal.scriptDone()) << k.choice;
    // One tone per drawing: the first menu and the one after the class step.
    EXPECT_EQ(h2.terminal.tones.size(), 2u) << k.choice;
  }
}

TEST_F(AttendanceMenuTest, TheMenuIsLightGreyOnBlack) {
  // Other colours are set first, so the menu has to choose its own and clear with them. The far
  // corner checked below shows that the clearing reached the whole screen.
  con.screen.setColor(14, 1, 2);
  keys.type("0");
  runAttendanceMenu(con);
  EXPECT_EQ(screen.cell(2, 30).fg, 7);
  EXPECT_EQ(screen.cell(2, 30).bg, 0);
  EXPECT_EQ(screen.cell(24, 80).bg, 0);
}

TEST_F(AttendanceMenuTest, AnExtendedKeyLeavesTheMenuWithItsScanCodeTaken) {
  keys.type(Key{0, scan::kDown}).type("7");
  runAttendanceMenu(con);
  // If the arrow's scan code were still waiting, it would come out here in place of the 7.
  EXPECT_EQ(con.keyboard.waitOneKey(), '7');
}

TEST_F(AttendanceMenuTest, KeysTypedBeforeTheMenuIsShownAreDiscarded) {
  // Taken as a choice, the "1" would open the class step, and the "0" would then be typed there.
  keys.typeAhead("1").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(screen.rowText(2), std::string(29, ' ') + "ATTENDANCE MENU");
}

TEST_F(AttendanceMenuTest, ClassZeroAndAnEmptyClassGoBackToTheMenu) {
  // Class 4 has no students. The script first gives ENTER for no class and then names this one.
  writeClassCounts(realFileSystem(), 4, 0, 3);
  keys.type("1")
      .then([&] { EXPECT_EQ(screen.text(3, 26, 28), "ENTER ABSENCES AND TARDINESS"); })
      .type("\r")
      .type("5")
      .type("4\r")
      .type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_FALSE(fileExists("atten4.GDS"));

  // Calls the step directly, because in a full visit the menu would clear the message before it
  // could be checked.
  keys.type("4\r");
  double start = keys.clock;
  EXPECT_FALSE(openClassForAttendance(con, 7).has_value());
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  // The message stays for the 4 passed to `countsUnlessEmpty`.
  EXPECT_DOUBLE_EQ(keys.clock - start, 4);
}

TEST_F(AttendanceMenuTest, ANewDayCountsEveryApprovalAndEnterLeadsToTheTardySection) {
  // 9/10 falls between the two days on file, so adding it also moves the marks of 9/26.
  keys.type("1").type("3\r").type("9/10\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(3), "TOTAL # OF STUDENTS =>  3");
    EXPECT_EQ(screen.rowText(5), std::string(31, ' ') + "ABSENT SECTION");
    EXPECT_EQ(screen.cell(5, 32).fg, 23);
    EXPECT_EQ(screen.cell(5, 32).bg, 4);
    // A new date shows as typed: 9, a blank, "/10".
    EXPECT_EQ(screen.rowText(6), std::string(29, ' ') + "CLASS  3 DATE 9 /10");
    EXPECT_EQ(screen.cell(6, 30).bg, 4);
    EXPECT_EQ(screen.cell(6, 29).bg, 0);
    EXPECT_EQ(screen.rowText(10),
              "ENTER THE LINE NUMBERS OF ABSENT STUDENTS SEPARATED BY A SLASH (or space)");
    EXPECT_EQ(screen.rowText(12), "FOR EXAMPLE       3/12/26 15");
    EXPECT_EQ(screen.rowText(15), "          or just enter to go to the tardiness section");
    // The list is typed on row 18 after six blanks, hence column 7.
    EXPECT_EQ(screen.cursorRow(), 18);
    EXPECT_EQ(screen.cursorColumn(), 7);
  });
  keys.type("\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(5), std::string(31, ' ') + "TARDY  SECTION");
    EXPECT_EQ(screen.cell(5, 32).bg, 1);
    EXPECT_EQ(screen.rowText(10),
              "ENTER THE LINE NUMBERS OF TARDY STUDENTS SEPARATED BY A SLASH (or space)");
    EXPECT_EQ(screen.rowText(15), "          or just enter to go to the ATTENDANCE  MENU");
  });
  keys.type("3 3/9\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(3),
                  "YOU HAVE SELECTED THE FOLLOWING STUDENTS ... TOUCH Y TO APPROVE OR N TO SKIP");
        // The name fills 17 characters, so nine blanks follow COLE,CAL, and the tenth belongs to
        // the question.
        EXPECT_EQ(screen.rowText(5), "LINE # ==> 3 COLE,CAL" + std::string(10, ' ') + "?");
        EXPECT_TRUE(screen.cursorVisible());
      })
      .type("Y")
      .then([&] {
        EXPECT_EQ(screen.rowText(5), "LINE # ==> 3 COLE,CAL" + std::string(10, ' ') + "? Y");
        EXPECT_EQ(screen.rowText(6), "LINE # ==> 3 COLE,CAL" + std::string(10, ' ') + "?");
      })
      .type("Y")
      .then([&] { EXPECT_FALSE(screen.cursorVisible()); })
      .type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  // 9/10 became day 2 for everyone; approved twice on a new day, raised twice.
  EXPECT_EQ(record(1), attendanceBytes(3, 0, "   "));
  // The last digits of 9/5, 9/10 and 9/26, which shows the new day in the middle.
  EXPECT_EQ(record(4), attendanceBytes(0, 0, "506"));
  EXPECT_EQ(record(6), attendanceBytes(1, 0, "A  "));
  EXPECT_EQ(record(7), attendanceBytes(0, 1, "  T"));
  // DAVIS has left the class, but his marks move as well, so they stay with their dates.
  EXPECT_EQ(record(8), attendanceBytes(2, 0, "A A"));
  EXPECT_EQ(record(9), attendanceBytes(0, 2, " T "));
}

TEST_F(AttendanceMenuTest, OnADayOnFileAMarkEqualToTheSymbolChangesNothing) {
  keys.type("1").type("3\r").type("9/5\r");
  keys.then([&] { EXPECT_EQ(screen.rowText(6), std::string(29, ' ') + "CLASS  3 DATE  9/ 5"); });
  // ADAMS is already absent on 9/5, so his Y changes nothing and his second question is skipped
  // with N. COLE's blank becomes "A" and his absences go to 1.
  keys.type("1/1/3\r").type("Y").type("N").type("Y");
  // T over A: the tardy counter rises, the absence counter keeps its rise.
  keys.type("1\r").type("Y").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(record(1), attendanceBytes(2, 0, "  "));
  // His "A" is now a "T", with both counters at 1.
  EXPECT_EQ(record(6), attendanceBytes(1, 1, "T "));
  EXPECT_EQ(record(7), attendanceBytes(0, 1, " T"));
  EXPECT_EQ(record(9), attendanceBytes(1, 0, "A "));
}

TEST_F(AttendanceMenuTest, AnArrowKeyAtTheApprovalSkipsTheStudentAndLeavesNoLetter) {
  const std::string before = fileBytes("atten3.GDS");
  keys.type("1").type("3\r").type("9/26\r").type("3\r").type(Key{0, scan::kDown});
  keys.then([&] {
    EXPECT_EQ(screen.rowText(5), std::string(31, ' ') + "TARDY  SECTION");
    // Row 18 is where the list is typed, so a scan code taken as a letter would stand here.
    EXPECT_EQ(screen.rowText(18), "");
  });
  keys.type("\r").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("atten3.GDS"), before);
}

TEST_F(AttendanceMenuTest, AStoredDateTypedAgainIsFoundByItsTwoCharacterForm) {
  keys.type("1").type("3\r").type("9/26\r");
  keys.then([&] { EXPECT_EQ(screen.rowText(6), std::string(29, ' ') + "CLASS  3 DATE  9/26"); });
  keys.type("\r").type("2\r").type("Y").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(record(1), attendanceBytes(2, 0, "  "));
  EXPECT_EQ(record(7), attendanceBytes(0, 1, " T"));  // already T: unchanged
}

TEST_F(AttendanceMenuTest, TheDayStaysRecordedWhenNoStudentIsMarked) {
  keys.type("1").type("3\r").type("8/30\r").type("\r").type("\r").type("0");
  runAttendanceMenu(con);
  // The new day comes first, so its 8 stands before the two nines, and the "A" of ADAMS moves to
  // day 2.
  EXPECT_EQ(record(2), attendanceBytes(0, 0, "899"));
  EXPECT_EQ(record(6), attendanceBytes(1, 0, " A "));
}

TEST_F(AttendanceMenuTest, AnEmptyDateGoesBackToTheMenu) {
  std::string before = allFiles();
  keys.type("1").type("3\r").type("\r").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(allFiles(), before);
}

TEST_F(AttendanceMenuTest, AClassWithNoDaysIsPreparedWhenOpened) {
  c.days = {};
  // With no days on file this mark belongs to none. The filling at opening removes it, together
  // with the absence counter of ADAMS, although no date is entered.
  c.roster[0].marks = "X";
  fixture::writeClass(c);
  keys.type("1").type("3\r").type("\r").type("0");
  runAttendanceMenu(con);
  std::string blank = attendanceBytes(0, 0, "");
  std::string expected;
  // Last slot 5 plus the four headers.
  for (int r = 1; r <= 9; ++r) expected += blank;
  EXPECT_EQ(fileBytes("atten3.GDS"), expected);
}

TEST_F(AttendanceMenuTest, AHundredAndFirstDayIsRefusedWithEveryFileUnchanged) {
  c.days.clear();
  // Thirty-one September dates and then 10/1 sixty-nine times: only the count of 100 matters, and
  // that 11/2 is not among them.
  for (int i = 1; i <= 100; ++i)
    c.days.push_back(i <= 31 ? " 9" + std::string(i < 10 ? " " : "") + std::to_string(i) : "10 1");
  fixture::writeClass(c);
  const std::string before = allFiles();
  for (const char* choice : {"1", "6"}) {
    keys.type(choice).type("3\r").type("11/2\r").type("0");
    double start = keys.clock;
    runAttendanceMenu(con);
    EXPECT_TRUE(keys.scriptDone()) << choice;
    // At least 3, since other steps of the visit may move the clock too.
    EXPECT_GE(keys.clock - start, 3) << choice;
    // The beeps add up over the loop: one after choice 1, two after choice 6, so each visit was
    // refused once.
    EXPECT_EQ(keys.beeps, choice[0] == '1' ? 1 : 2);
    EXPECT_EQ(allFiles(), before) << choice;
  }
  // Called step by step, so that the message can be read before the menu clears it and its time
  // measured alone.
  keys.type("3\r").type("11/2\r");
  std::optional<AttendanceClass> cls = openClassForAttendance(con, 1);
  ASSERT_TRUE(cls.has_value());
  double start = keys.clock;
  EXPECT_FALSE(chooseAttendanceDay(con, *cls, true).has_value());
  EXPECT_EQ(screen.rowText(12), std::string(19, ' ') + "ATTENDANCE FILE IS FULL (100 DAYS)");
  EXPECT_EQ(keys.beeps, 3);
  EXPECT_DOUBLE_EQ(keys.clock - start, 3 + kBeepSeconds);  // the message's hold and a beep
  // Ends the open files before the bytes are compared, so that nothing still held by them is
  // missed.
  cls.reset();
  EXPECT_EQ(allFiles(), before);

  // A date already on file is still worked on.
  keys.type("1").type("3\r").type("9/3\r").type("3\r").type("Y").type("\r").type("0");
  runAttendanceMenu(con);
  EXPECT_EQ(fixture::storedAttendance('3', 9).mark(3), 'A');
}

TEST_F(AttendanceMenuTest, ADamagedAttendanceFileIsReportedNamingIt) {
  std::string bytes = fileBytes("atten3.GDS");
  // The low byte of the day count, which was 2.
  bytes[0] = 101;
  writeFileBytes("atten3.GDS", bytes);
  keys.type("1").type("3\r");
  try {
    // The menu does not catch the failure; it reaches the caller.
    runAttendanceMenu(con);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_EQ(std::string(f.what()), "damaged file atten3.GDS: the day count is 101");
  }
  EXPECT_EQ(fileBytes("atten3.GDS"), bytes);
}

TEST_F(AttendanceMenuTest, AStudentWithoutARecordIsReportedBeforeAnythingIsWritten) {
  c.roster.push_back({"EVANS,EVE", 6, ""});  // slot 6 is beyond the last slot: no record
  fixture::writeClass(c);
  const std::string before = fileBytes("atten3.GDS");
  // 9/5 is on file, so choosing it adds no day, and the missing record 10 is noticed when the mark
  // is read, before a write.
  keys.type("1").type("3\r").type("9/5\r").type("4\r").type("Y");
  EXPECT_THROW(runAttendanceMenu(con), Failure);
  EXPECT_EQ(fileBytes("atten3.GDS"), before);
}

}  // namespace
}  // namespace quorvel
