/*
 * Runs the whole grade section on scripted keys and checks the student view on the headless
 * screen. The steps queued with then() look at the screen at their place between the keys, so the
 * script has to be complete before run() starts the section. Each scenario ends by going back
 * through the line prompt to the menu and leaving with X.
 */
#include "pgrades/grade_view.h"

#include <gtest/gtest.h>

#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;

// Class 3 with three students who differ in period 1: the first has five entries, the second none,
// the third one. The averages are handed in, not worked out from the entries, because the view
// prints what the record holds.
class GradeViewScenario : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
    std::vector<std::string> five;
    for (int d = 1; d <= 5; ++d)
      five.push_back(entry("9/" + std::to_string(d * 5), 'T', 80 + d, 10.0f));
    // Replaces the 9/25 entry, so the one that opens the second row also has a two-digit month, a
    // negative mark and a fractional weight.
    five[4] = entry("10/15", 'Q', -3, 2.5f);
    fixture::setHeadings(3, 1, five);  // a period with columns keeps the lists
    fixture::setEntries(3, 1, 1, five, 76);
    fixture::setEntries(3, 3, 1, {entry("9/5", 'P', 100, 1.0f)}, 100);
  }
  void run() {
    runGradeSection(con);
    // A key left over would mean the section ended earlier than the script expects.
    EXPECT_TRUE(keys.scriptDone());
  }
};

TEST_F(GradeViewScenario, MarksStandFourToARowWithTheAverage) {
  keys.type("1").type("3\r").type("4");
  keys.then([&] {
        EXPECT_EQ(screen.text(8, 10, 31), "TOTAL NUMBER OF STUDENTS =>  3 ");
        EXPECT_EQ(screen.text(12, 27, 23), "ENTER STUDENT LINE # ? ");
        EXPECT_EQ(screen.text(14, 27, 33), "or JUST ENTER to return to MENU B");
      })
      .type("1\r");
  keys.then([&] {
        EXPECT_EQ(screen.rowText(1), std::string(29, ' ') + "LINE # =>  1 ADAMS,JOHN");
        EXPECT_EQ(screen.text(4, 4, 17), "9/5   T 10  => 81");
        EXPECT_EQ(screen.text(4, 23, 17), "9/10  T 10  => 82");
        EXPECT_EQ(screen.text(4, 61, 17), "9/20  T 10  => 84");
        EXPECT_EQ(screen.text(5, 4, 18), "10/15 Q 2.5 =>-3  ");
        EXPECT_EQ(screen.rowText(6), "");
        // The marks end on row 5 and two line ends follow, which puts the average on row 7.
        EXPECT_EQ(screen.text(7, 33, 14), "AVERAGE =  76 ");
        EXPECT_EQ(screen.cell(4, 4).fg, 6);
        EXPECT_EQ(screen.cell(4, 10).fg, 6);
        EXPECT_EQ(screen.cell(4, 16).fg, 7);
        EXPECT_EQ(screen.cell(7, 33).fg, 6);
        // The label fills columns 33 to 42 and the number begins with a blank, so column 44 holds
        // its first digit.
        EXPECT_EQ(screen.cell(7, 44).fg, 7);
        EXPECT_EQ(screen.text(20, 15, 51), "TOUCH ANY KEY WHEN READY TO JUMP TO ANOTHER STUDENT");
        EXPECT_EQ(screen.text(21, 12, 57),
                  "or use the up or down arrow to change to the next student");
        EXPECT_FALSE(screen.cursorVisible());
      })
      .type(Key{0, scan::kDown});
  keys.then([&] {
        EXPECT_EQ(screen.text(1, 30, 27), "LINE # =>  2 BAKER,MARY    ");
        EXPECT_EQ(screen.rowText(4), "");
        EXPECT_EQ(screen.text(10, 33, 13), "NO GRADES YET");
        // The first student's average stood on this row, so it shows that the old marks are erased
        // before the next student is drawn.
        EXPECT_EQ(screen.rowText(7), "");
      })
      .type(" ")
      .type("\r")
      .type("X");
  run();
}

// With 3 students, 99999 becomes 4 and wraps to 1; up gives 0 and wraps to 3; down gives 4 and
// wraps to 1; up wraps to 3 again, and the last up reaches 2 without a tone.
TEST_F(GradeViewScenario, TheArrowsWrapAroundWithTones) {
  keys.type("1").type("3\r").type("4").type("99999\r");
  keys.then([&] { EXPECT_EQ(screen.text(1, 40, 10), " 1 ADAMS,J"); })
      .type(Key{0, scan::kUp})
      .then([&] { EXPECT_EQ(screen.text(1, 40, 10), " 3 CRUZ,AN"); })
      .type(Key{0, scan::kDown})
      .then([&] { EXPECT_EQ(screen.text(1, 40, 10), " 1 ADAMS,J"); })
      .type(Key{0, scan::kUp})
      .type(Key{0, scan::kUp})
      .then([&] { EXPECT_EQ(screen.text(1, 40, 10), " 2 BAKER,M"); })
      .type(Key{0, scan::kF1})  // another extended key: back to the prompt
      .type("-2\r")
      .type("0\r")
      .type("X");
  run();
  std::vector<Tone> wraps;
  // Keeps the two wrap pitches only, so other tones of the section do not count.
  for (const Tone& t : keys.tones)
    if (t.hz == 400 || t.hz == 500) wraps.push_back(t);
  EXPECT_EQ(wraps, (std::vector<Tone>{{400, 0.5}, {500, 0.5}, {400, 0.5}, {500, 0.5}}));
  EXPECT_EQ(keys.beeps, 1);  // the negative line
}

// Student 2 has an examination mark and student 1 has none, for whom the label stands alone.
TEST_F(GradeViewScenario, TheExaminationShowsOneMark) {
  fixture::setMark(3, 2, 3, 88);
  keys.type("3").type("3\r").type("4").type("2\r");
  keys.then([&] {
        EXPECT_EQ(screen.rowText(4), "FINAL EXAM =  88");
        EXPECT_EQ(screen.rowText(6), "TYPE ANY KEY WHEN READY");
      })
      .type(Key{0, scan::kDown})  // an arrow is any key here: it types nothing after it
      .type("1\r")
      .then([&] { EXPECT_EQ(screen.rowText(4), "FINAL EXAM ="); })
      .type(" ")
      .type("\r")
      .type("X");
  run();
}

// A full list: 25 entries make six rows of four and one more, so rows 4 to 10 are used, the last
// with its first column only, and the average falls on row 12.
TEST_F(GradeViewScenario, TwentyFiveMarksFillSevenRows) {
  std::vector<std::string> all;
  for (int k = 1; k <= 25; ++k) all.push_back(entry("9/" + std::to_string(k), 'T', k, 1.0f));
  fixture::setHeadings(3, 1, all);
  fixture::setEntries(3, 2, 1, all, 13);
  keys.type("1").type("3\r").type("4").type("2\r");
  keys.then([&] {
        EXPECT_EQ(screen.text(10, 4, 17), "9/25  T 1   => 25");
        EXPECT_EQ(screen.text(10, 23, 5), "     ");
        EXPECT_EQ(screen.text(12, 33, 14), "AVERAGE =  13 ");
      })
      .type(" ")
      .type("\r")
      .type("X");
  run();
}

}  // namespace
}  // namespace quorvel
