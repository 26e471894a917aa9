/*
 * Drives the grade section with scripted keystrokes on a headless console and checks the
 * title-line editor by the bytes it leaves on disk. The fixture writes class 3 with three students
 * and keeps copies of both files and of the student records. A test queues keys, with screen
 * checks in between that run when the script reaches them, then runs the section and compares the
 * files with expected bytes. Those are made by patching the saved copies at fixed offsets, so a
 * stray change elsewhere in a compared record shows up too.
 */
#include "pgrades/title_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "base/failure.h"
#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;

// The six bytes that follow a period's 25 entries of 12 bytes, at offset 300: the average as a
// 16-bit integer and four spaces, or six spaces when there is no mark to average.
std::string result(std::optional<int> average) {
  return average ? int16Bytes(*average) + "    " : std::string(6, ' ');
}

// Five columns of period 1, descriptions 2 to 6. ADAMS has marks in
// columns 1, 3, 4 and 5, BAKER in 1 and 2, CRUZ in 3 only.
class TitleLineScenario : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
    fixture::setHeadings(3, 1, {heading(1), heading(2), heading(3), heading(4), heading(5)});
    // Marks are packed with no gap for a missing column, so the mark of column 3 sits in the
    // second slot, at byte 12. The stored average is rounded: 310 / 4 = 77.5 gives 78.
    fixture::setEntries(3, 1, 1, {mark(1, 80), mark(3, 60), mark(4, 70), mark(5, 100)}, 78);
    fixture::setEntries(3, 2, 1, {mark(1, 70), mark(2, 90)}, 80);
    fixture::setEntries(3, 3, 1, {mark(3, 50)}, 50);
    // This entry has the date and letter of period 1's column 3, so an edit that strayed into
    // period 2 would alter it and fail the comparison of this record.
    fixture::setEntries(3, 3, 2, {entry("9/21", 'T', 44, 1.0f)}, 44);  // period 2 has no column
    // The copies come last, after the fixture's writes, because the expected bytes are built from
    // them.
    gradesBefore = fileBytes("GRADE3.GDS");
    rosterBefore = fileBytes("CLASS3.GDS");
    for (int line = 1; line <= 3; ++line) before[line] = fixture::gradeRecordOf(3, line);
  }
  // Index 0 is a filler, so that k is the column number. The dates ascend, which is the order the
  // columns are kept in.
  static constexpr const char* kDates[6] = {"", "9/5", "9/12", "9/21", "10/3", "10/20"};
  static constexpr char kIdents[6] = {' ', 'T', 'Q', 'T', 'Q', 'P'};
  // Heading k, its description record k + 1.
  static std::string heading(int k) { return entry(kDates[k], kIdents[k], k + 1, 1.0f); }
  static std::string mark(int k, int value) { return entry(kDates[k], kIdents[k], value, 1.0f); }
  // Menu A period 1, class 3, Menu B choice 5, the title-line editor.
  void titleEditor() { keys.type("1").type("3\r").type("5").type("2\r"); }
  void run() {
    runGradeSection(con);
    // A key left over means the section ended earlier than the script expected.
    EXPECT_TRUE(keys.scriptDone());
  }
  // The title line as before with its first headings of period 1 and its
  // column count replaced.
  std::string titleWith(const std::vector<std::string>& headings) {
    std::string title = gradesBefore.substr(0, 640);
    // Slots beyond the given headings keep their old bytes. After a deletion, four headings fill
    // bytes 0 to 47, so the test itself has to blank the fifth slot at 48.
    for (size_t k = 0; k < headings.size(); ++k) title.replace(k * 12, 12, headings[k]);
    title.replace(300, 2, int16Bytes(static_cast<int>(headings.size())));
    return title;
  }
  std::string gradesBefore;
  std::string rosterBefore;
  std::string before[4];
};

TEST_F(TitleLineScenario, DeletingColumnThreeOfFive) {
  titleEditor();
  keys.then([&] {
    EXPECT_EQ(screen.text(1, 1, 32), "THE CURRENT DATA IS AS FOLLOWS: ");
    EXPECT_EQ(screen.text(2, 3, 15), "( 1) 9/5   T 1 ");
    EXPECT_EQ(screen.text(2, 28, 15), "( 2) 9/12  Q 1 ");
    EXPECT_EQ(screen.text(3, 3, 15), "( 4) 10/3  Q 1 ");
    EXPECT_EQ(screen.cell(2, 3).bg, 1);
    EXPECT_EQ(screen.cell(10, 77).bg, 1);
    EXPECT_EQ(screen.text(13, 1, 54), "ENTER THE INDEX NUMBER OF THE GRADE YOU WISH TO CHANGE");
    EXPECT_EQ(screen.text(20, 20, 2), "? ");
  });
  // The answer -1 switches from changing to deleting, and the next number names the column.
  // Afterwards number 4 is the former column 5, since later columns move up by one.
  keys.type("-1\r").type("3\r").then([&] {
    EXPECT_EQ(screen.text(3, 3, 15), "( 4) 10/20 P 1 ");  // the list shown again
  });
  keys.type("\r").type("X");
  run();
  std::string title = titleWith({heading(1), heading(2), heading(4), heading(5)});
  title.replace(48, 12, std::string(12, ' '));  // the freed slot
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(title));

  std::string adams = before[1];
  // The marks of columns 4 and 5 close up from bytes 24 and 36 to 12 and 24, and the slot at 36 is
  // blanked.
  adams.replace(12, 36, mark(4, 70) + mark(5, 100) + std::string(12, ' '));
  adams.replace(300, 6, result(83));  // 250 / 3
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(adams));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), before[2]);  // BAKER had no mark there
  std::string cruz = before[3];
  cruz.replace(0, 12, std::string(12, ' '));
  // With the single mark gone the average becomes blank, not 0.
  cruz.replace(300, 6, result(std::nullopt));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 3)), visible(cruz));

  std::string roster = rosterBefore;
  // Roster records are 50 bytes with the period 1 entry count at byte 36, so the third student's
  // count is at 100 + 36. The counts fall from 4 to 3 and from 1 to 0.
  roster.replace(36, 2, int16Bytes(3));
  roster.replace(100 + 36, 2, int16Bytes(0));
  EXPECT_EQ(visible(fileBytes("CLASS3.GDS")), visible(roster));
  EXPECT_EQ(fileBytes("GRADE3.GDS").size(), gradesBefore.size());
  EXPECT_FALSE(fileExists("GRADE3.GDS.new"));
}

TEST_F(TitleLineScenario, ChangingAWeightChangesEveryAverageItCountsIn) {
  titleEditor();
  keys.type("3\r").then([&] {
    EXPECT_EQ(screen.text(6, 23, 25), "current data =>9/21 T 1  ");
    EXPECT_EQ(screen.text(8, 6, 37), "DATE IN FORM OF MONTH/DAY ..EG. 9/21 ");
  });
  keys.type("9/21\r").type("T\r").type("3\r");
  keys.type("\r").type("X");
  run();
  std::vector<std::string> headings = {heading(1), heading(2), entry("9/21", 'T', 4, 3.0f),
                                       heading(4), heading(5)};
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(titleWith(headings)));
  std::string adams = before[1];
  adams.replace(12, 12, entry("9/21", 'T', 60, 3.0f));
  adams.replace(300, 6, result(72));  // (80 + 180 + 70 + 100) / 6 = 71.7
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(adams));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), before[2]);
  std::string cruz = before[3];
  // A single mark averages to itself at any weight, so the 50 at byte 300 stays and just the entry
  // changes.
  cruz.replace(0, 12, entry("9/21", 'T', 50, 3.0f));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 3)), visible(cruz));
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBefore);
}

TEST_F(TitleLineScenario, ALaterDateMovesTheColumnAndEachMark) {
  titleEditor();
  // 10/5 falls between column 4 (10/3) and column 5 (10/20), so column 3 becomes the fourth.
  keys.type("3\r").type("10/5\r").type("T\r").type("1\r").type("\r").type("X");
  run();
  const std::string moved = entry("10/5", 'T', 4, 1.0f);  // description kept
  EXPECT_EQ(visible(fixture::titleRecord(3)),
            visible(titleWith({heading(1), heading(2), heading(4), moved, heading(5)})));
  std::string adams = before[1];
  adams.replace(12, 24, mark(4, 70) + entry("10/5", 'T', 60, 1.0f));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(adams));  // average 78 still
  std::string cruz = before[3];
  cruz.replace(0, 12, entry("10/5", 'T', 50, 1.0f));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 3)), visible(cruz));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), before[2]);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBefore);
}

// Student entries carry a date and a letter but no column number, so marks under two equal
// headings could not be told apart. The refused change must therefore write nothing, and the
// deletion after it must take one mark only.
TEST_F(TitleLineScenario, AHeadingMadeEqualToAnotherIsRefusedAndADeletionTakesOnlyItsMarks) {
  fixture::WatchedConsole w;
  HeadlessTerminal& k = w.terminal;
  k.type("1").type("3\r").type("5").type("2\r");
  k.type("2\r").type("10/20\r").type("P\r").type("1\r");  // 9/12 Q made the 10/20 paper
  k.then([&] {
    EXPECT_EQ(fileBytes("GRADE3.GDS"), gradesBefore);
    EXPECT_EQ(w.con.screen.text(2, 28, 15), "( 2) 9/12  Q 1 ");  // the list again, unchanged
  });
  k.type("-1\r").type("5\r");  // then the paper column goes
  k.type("\r").type("X");
  runGradeSection(w.con);
  EXPECT_TRUE(k.scriptDone());
  ASSERT_FALSE(w.terminal.shots.empty());
  EXPECT_EQ(w.terminal.shots[0].seconds, 2);
  EXPECT_EQ(w.terminal.shots[0].screen.text(10, 10, 27), "TITLE DUPLICATION TRY AGAIN");
  EXPECT_EQ(w.terminal.beeps, 2);
  std::string title = titleWith({heading(1), heading(2), heading(3), heading(4)});
  title.replace(48, 12, std::string(12, ' '));
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(title));
  std::string adams = before[1];
  adams.replace(36, 12, std::string(12, ' '));  // his paper mark, 100, alone went
  // (80 + 60 + 70) / 3 = 70.
  adams.replace(300, 6, result(70));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(adams));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), before[2]);  // BAKER's quiz 90 is still his
  EXPECT_EQ(fixture::gradeRecordOf(3, 3), before[3]);
}

TEST_F(TitleLineScenario, AFailureHalfwayLeavesEveryFileAsBefore) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* keys;
    const char* file;  // named in the message
  } cases[] = {
      {"BAKER's entry count of 30, deleting",
       [] {
         StudentRecord r = fixture::rosterAt(3, 2);
         // A period has room for 25 entries, so 30 cannot be a real count. The damage is at the
         // second student, after the first has already passed the check.
         r.setEntries(1, 30);
         fixture::writeRecord("CLASS3.GDS", 50, 2, r.bytes);
       },
       "-1\r3\r", "damaged file CLASS3.GDS"},
      {"BAKER's grade record outside the grade file, changing",
       [] {
         StudentRecord r = fixture::rosterAt(3, 2);
         r.setRecordSlot(40);
         fixture::writeRecord("CLASS3.GDS", 50, 2, r.bytes);
       },
       "3\r10/5\rT\r1\r", "damaged file CLASS3.GDS"},
      {"the new grade file cannot be created", [] { ASSERT_EQ(mkdir("GRADE3.GDS.new", 0700), 0); },
       "-1\r3\r", "GRADE3.GDS.new"},
  };
  for (const Case& c : cases) {
    c.damage();
    // Read after the damage, so that the comparison below covers what the editor did and not the
    // damage itself.
    const std::string grades = fileBytes("GRADE3.GDS");
    const std::string roster = fileBytes("CLASS3.GDS");
    // A new console for each case keeps keys left unread by a failure out of the next one.
    HeadlessConsole other;
    other.terminal.type("1").type("3\r").type("5").type("2\r").type(c.keys);
    try {
      runGradeSection(other.con);
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.file), std::string::npos) << c.what << f.what();
    }
    EXPECT_EQ(fileBytes("GRADE3.GDS"), grades) << c.what;
    EXPECT_EQ(fileBytes("CLASS3.GDS"), roster) << c.what;
    // This undoes damage to the roster. The directory made by the last case is not removed here,
    // so a case placed after it would meet it too.
    writeFileBytes("CLASS3.GDS", rosterBefore);
  }
}

TEST_F(TitleLineScenario, APeriodWithoutColumnsAndNumbersNamingNoHeading) {
  fixture::WatchedConsole w;
  HeadlessTerminal& k = w.terminal;
  Screen& shown = w.con.screen;
  k.type("2").type("3\r").type("5").type("2\r");
  k.type("7");  // Menu B at once; on to Menu A
  k.type("1").type("3\r").type("5").type("2\r").type("6\r");
  // The 6 is one past the five headings; below, 9 and 0 are tried as columns to delete.
  k.then([&] { EXPECT_EQ(shown.text(3, 20, 22), "*****GRADES***  MENU B"); });
  k.type("5").type("2\r").type("-1\r").type("9\r");
  k.then([&] { EXPECT_EQ(shown.text(3, 20, 22), "*****GRADES***  MENU B"); });
  k.type("5").type("2\r").type("-1\r").type("0\r");
  k.then([&] { EXPECT_EQ(shown.text(3, 20, 22), "*****GRADES***  MENU B"); });
  k.type("X");
  runGradeSection(w.con);
  EXPECT_TRUE(k.scriptDone());
  ASSERT_FALSE(w.terminal.shots.empty());
  EXPECT_EQ(w.terminal.shots[0].seconds, 2);
  EXPECT_EQ(w.terminal.shots[0].screen.text(10, 1, 38), "       NO GRADES PRESENT              ");
  // Bytes 300 to 639 of the title record are left out of the comparison; the period 1 headings and
  // the student records must be unchanged.
  EXPECT_EQ(fileBytes("GRADE3.GDS").substr(0, 300), gradesBefore.substr(0, 300));
  EXPECT_EQ(fileBytes("GRADE3.GDS").substr(640), gradesBefore.substr(640));
}

}  // namespace
}  // namespace quorvel
