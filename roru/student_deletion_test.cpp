/*
 * Runs deleteStudents against class files on disk and a scripted keyboard. A scenario typically
 * lays down a roster, counters, grades and attendance with known bytes, queues the class number,
 * the line list and the Y/N answers, and compares files and screen afterwards. Screen checks that
 * matter only during the dialogue are queued between the keys, so they run while the program waits
 * for input. Keys and checks must therefore be queued before the call, in the order the dialogue
 * asks for them.
 */
#include "roru/student_deletion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "roru/roster_test_fixtures.h"
#include "roru/sorting.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// Student n of the fixture class: number 000nn, name PUPILnn, slot n + 3
// (the class had three students deleted before).
Pupil pupil(int n) {
  // Two digits keep the number at five characters and the name at a fixed length, so n must stay
  // within 0 to 99. pupil(3) gives 00003, PUPIL03,A and slot 6.
  std::string two = (n < 10 ? "0" : "") + std::to_string(n);
  return {"000" + two, "PUPIL" + two + ",A", "R" + two, "C", "9", n + 3};
}

std::vector<Pupil> pupils(const std::vector<int>& lines) {
  std::vector<Pupil> list;
  list.reserve(lines.size());
  for (int n : lines) list.push_back(pupil(n));
  return list;
}

std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int n = from; n <= to; ++n) v.push_back(n);
  return v;
}

class StudentDeletionTest : public ScenarioTest {
 protected:
  // Class 3 of `count` fixture students, last slot 60.
  void makeClass(int count) {
    writeFileBytes("CLASS3.GDS", rosterBytes(pupils(range(1, count))));
    writeCounts(3, count, 60);
    // 60 grade records of 640 bytes match the last slot of 60; attendance has 64 records of 128
    // bytes, because four header records precede the slots.
    writeFileBytes("GRADE3.GDS", std::string(60 * 640, 'g'));
    writeFileBytes("atten3.GDS", std::string(64 * 128, 'a'));
  }
  // A deletion leaves the grades and attendance of every student in place.
  void expectGradesAndAttendanceKept() {
    EXPECT_EQ(fileBytes("GRADE3.GDS"), std::string(60 * 640, 'g'));
    EXPECT_EQ(fileBytes("atten3.GDS"), std::string(64 * 128, 'a'));
  }
};

TEST_F(StudentDeletionTest, TheListScreen) {
  makeClass(3);
  keys.then([&] {
    EXPECT_EQ(screen.text(3, 32, 16), "DELETE A STUDENT");
    EXPECT_EQ(screen.cell(3, 32).fg, 12);
  });
  keys.type("3\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(10),
                  "ENTER THE LINE NUMBERS TO BE DELETED SEPARATED BY A SLASH (or space)");
        EXPECT_EQ(screen.rowText(12), "FOR EXAMPLE       3/12/26 15");
        // FOR EXAMPLE fills columns 1 to 11 and seven blanks follow, so column 19 holds the 3 of
        // the sample list, already in the second colour.
        EXPECT_EQ(screen.cell(12, 1).fg, 2);
        EXPECT_EQ(screen.cell(12, 19).fg, 7);
        EXPECT_EQ(screen.rowText(15), "          or just enter to return to the main menu");
        EXPECT_EQ(screen.cell(15, 11).fg, 2);
        // The list is typed in row 18, after the six blanks of the prompt, hence column 7.
        EXPECT_EQ(screen.cursorRow(), 18);
        EXPECT_EQ(screen.cursorColumn(), 7);
      })
      .type("\r");
  deleteStudents(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils(range(1, 3))));
  // deleteStudents sounds no tone itself; this one comes from a function it calls, and an empty
  // answer adds no other.
  std::vector<Tone> tones = {{200, 4.5}};
  EXPECT_EQ(keys.tones, tones);
}

TEST_F(StudentDeletionTest, TheListedLinesAreAskedAboutInLineOrder) {
  struct Case {
    const char* list;
    const char* answers;
    std::vector<int> asked;  // the lines asked about, in order
    std::vector<int> kept;
    // True when the list draws a complaint. In 3//12 the empty item ends the list, so 12 is not
    // asked about.
    bool badData;
  } cases[] = {
      {"3//12",
       "Y",
       {3},
       {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       true},
      {"12/3",
       "yY",
       {3, 12},
       {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20},
       false},
      {"3/99",
       "Y",
       {3},
       {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       false},
      {"20 1/7", "NNN", {1, 7, 20}, range(1, 20), false},
      {"5/5",
       "NY",
       {5, 5},
       {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       false},
      {"5/5",
       "Y",
       {5},
       {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20},
       false},
  };
  for (const Case& c : cases) {
    makeClass(20);
    // A new console for each case starts the cursor, the beep count and the key script afresh,
    // while makeClass restores the files.
    HeadlessConsole k;
    k.terminal.type("3\r").type(std::string(c.list) + "\r");
    std::string answers = c.answers;
    for (size_t i = 0; i < answers.size(); ++i) {
      // The check runs later, inside deleteStudents, when the loop has moved on; i is therefore
      // captured by value, while the rest still exists then and can be captured by reference.
      k.terminal.then([&, i] {
        // Each question stands below the earlier ones (rows of three).
        int first = c.badData ? 2 : 1;
        // The complaint takes row 1 and pushes the questions down by one. Without it, the second
        // question of 12/3 stands in row 1 + 1 * 3 = 4.
        int row = first + static_cast<int>(i) * 3;
        std::string two = (c.asked[i] < 10 ? "0" : "") + std::to_string(c.asked[i]);
        EXPECT_EQ(k.con.screen.rowText(row),
                  "SHOULD I DELETE 000" + two + "     PUPIL" + two + ",A")
            << c.list << " question " << i;
        EXPECT_EQ(k.con.screen.rowText(row + 1), "(TOUCH Y OR N) ?") << c.list;
        EXPECT_TRUE(k.con.screen.cursorVisible());
      });
      k.terminal.type(std::string(1, answers[i]));
    }
    deleteStudents(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << c.list;
    EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils(c.kept))) << c.list;
    // The student count falls but the last slot stays 60, so the slots of deleted students are not
    // handed out again.
    EXPECT_EQ(countsOf(3), countRecord(static_cast<int>(c.kept.size()), 60)) << c.list;
    EXPECT_EQ(k.terminal.beeps, c.badData ? 3 : 0) << c.list;
    EXPECT_EQ(k.con.screen.rowText(10), std::string(17, ' ') + "ONE MOMENT PLEASE") << c.list;
    EXPECT_FALSE(k.con.screen.cursorVisible());
    expectGradesAndAttendanceKept();
  }
}

TEST_F(StudentDeletionTest, TheAnswerIsEchoedWithAnEmptyLine) {
  makeClass(4);
  keys.type("3\r").type("2/3\r").type("n");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(2), "(TOUCH Y OR N) ? N");
    EXPECT_EQ(screen.cell(2, 18).fg, 7);
    EXPECT_EQ(screen.cell(1, 1).fg, 2);
    EXPECT_EQ(screen.rowText(3), "");
    EXPECT_EQ(screen.rowText(4), "SHOULD I DELETE 00003     PUPIL03,A");
  });
  keys.type("\r");
  deleteStudents(con);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils(range(1, 4))));
}

TEST_F(StudentDeletionTest, ALineListedTwiceIsAskedAgainOnlyAfterN) {
  makeClass(4);
  keys.type("3\r").type("2/2/2/3\r").type("nyn");  // line 2: N, then Y; line 3: N
  deleteStudents(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils({1, 3, 4})));
  EXPECT_EQ(countsOf(3), countRecord(3, 60));
}

TEST_F(StudentDeletionTest, AnExtendedKeyAnswersOnlyItsOwnQuestion) {
  // Alt+2 gives NUL and the scan code 121, the letter y: the NUL is the
  // answer to line 1, and line 2 waits for its own answer.
  makeClass(3);
  keys.type("3\r").type("1/2\r").type(Key{0, 121});
  keys.then([&] {
    EXPECT_EQ(screen.rowText(4), "SHOULD I DELETE 00002     PUPIL02,A");
    EXPECT_EQ(screen.rowText(5), "(TOUCH Y OR N) ?");
  });
  keys.type("n");
  deleteStudents(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils(range(1, 3))));
  EXPECT_EQ(countsOf(3), countRecord(3, 60));
}

TEST_F(StudentDeletionTest, DeletingEveryStudentLeavesAnEmptyClassWithItsLastSlot) {
  makeClass(3);
  keys.type("3\r").type("1 2 3\r").type("YYY");
  deleteStudents(con);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), "");
  EXPECT_EQ(countsOf(3), countRecord(0, 60));
  expectGradesAndAttendanceKept();

  HeadlessConsole k;
  k.terminal.type("3\r");
  const double start = k.terminal.clock;
  // Sorting shows that another operation takes the emptied class for an empty one and leaves its
  // roster alone.
  sortClass(k.con);
  EXPECT_EQ(k.con.screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  EXPECT_GE(k.terminal.clock - start, 2.0);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), "");
}

// Each of these lists gives no line numbers, so deleteStudents returns before it reads the
// counters or opens the roster.
TEST_F(StudentDeletionTest, NoListTouchesNoFile) {
  makeClass(5);
  const std::string count = fileBytes("COUNT.GDS");
  for (const char* list : {"\r", "/\r", "0\r", "abc\r"}) {
    HeadlessConsole k;
    k.terminal.type("3\r").type(list);
    deleteStudents(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << list;
    EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils(range(1, 5)))) << list;
    EXPECT_EQ(fileBytes("COUNT.GDS"), count) << list;
  }
  // "0" and "/" are bad data; an empty answer or one without digits is none.
  HeadlessConsole k;
  k.terminal.type("3\r").type("0\r");
  deleteStudents(k.con);
  EXPECT_EQ(k.con.screen.rowText(1), "BAD DATA");
  EXPECT_EQ(k.terminal.beeps, 3);
}

TEST_F(StudentDeletionTest, AnEmptyClassIsReported) {
  // The list is asked for before the counters are read, so even an empty class needs an answer to
  // it; a bare Enter would return without the message.
  keys.type("6\r").type("1\r");
  const double start = keys.clock;
  deleteStudents(con);
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  EXPECT_GE(keys.clock - start, 2.0);
  EXPECT_EQ(fileBytes("CLASS6.GDS"), "");
}

TEST_F(StudentDeletionTest, TheRosterSurvivesAFailedRewrite) {
  makeClass(4);
  const std::string count = fileBytes("COUNT.GDS");
  // The new roster cannot be written: where it would go stands a folder.
  ASSERT_EQ(mkdir("CLASS3.GDS.new", 0700), 0);
  keys.type("3\r").type("2\r").type("Y");
  // The new roster is written before the counters and the rename, so the failure comes while the
  // old roster and its count still agree.
  EXPECT_THROW(deleteStudents(con), Failure);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterBytes(pupils(range(1, 4))));
  EXPECT_EQ(fileBytes("COUNT.GDS"), count);
  rmdir("CLASS3.GDS.new");
}

}  // namespace
}  // namespace quorvel
