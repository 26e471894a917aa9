#include "roru/sorting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "roru/roster_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// Five students, entered in slot order 2 to 6; on file in the line order
// 4, 2, 6, 3, 5 (by slot).
const Pupil kBrown = {"00300", "BROWN,AL", "B12", "C", "9", 2};
const Pupil kAdams = {"00500", "ADAMS,ZOE", "A10", "A", "12", 3};
const Pupil kBrowne = {"00100", "BROWNE,AB", "C01", "B", "10", 4};
const Pupil kClark = {"00200", "CLARK,JO", "", "D", "", 5};
const Pupil kAble = {"00400", "ABLE,MAX", "B05", "E", "11", 6};

const Pupil& bySlot(int slot) {
  static const Pupil* all[] = {&kBrown, &kAdams, &kBrowne, &kClark, &kAble};
  return *all[slot - 2];
}

std::string rosterOfSlots(const std::vector<int>& slots) {
  std::string bytes;
  for (int slot : slots) bytes += rosterRecord(bySlot(slot));
  return bytes;
}

// A grade record whose result fields of periods 1 to 4 (offsets 300, 606,
// 612, 618) hold the given marks; nullopt leaves two blanks.
std::string gradeRecord(const std::vector<std::optional<int>>& marks) {
  std::string r(640, '\0');
  const size_t offsets[] = {300, 606, 612, 618};
  const size_t widths[] = {6, 6, 6, 2};
  for (size_t p = 0; p < 4; ++p) {
    std::string field(widths[p], ' ');
    if (marks[p]) field.replace(0, 2, int16Bytes(*marks[p]));
    r.replace(offsets[p], widths[p], field);
  }
  return r;
}

class SortingTest : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    writeFileBytes("CLASS4.GDS", rosterOfSlots({4, 2, 6, 3, 5}));
    writeCounts(4, 5, 6);
  }
};

TEST_F(SortingTest, EachKeyOrdersTheRoster) {
  struct Case {
    const char* choice;
    std::vector<int> slots;
  } cases[] = {
      {"1", {6, 3, 2, 4, 5}},  // BROWN, before BROWNE,: the comma is below the letters
      {"2", {5, 3, 6, 2, 4}},  // the blank homeroom first
      {"3", {3, 4, 2, 5, 6}}, {"4", {3, 6, 4, 2, 5}},  // 12, 11, 10, 9, then the empty level (0)
      {"5", {4, 5, 2, 6, 3}}, {"6", {2, 3, 4, 5, 6}},  // the order of entry
  };
  const std::string counts = fileBytes("COUNT.GDS");
  for (const Case& c : cases) {
    writeFileBytes("CLASS4.GDS", rosterOfSlots({4, 2, 6, 3, 5}));
    HeadlessConsole k;
    k.terminal.type("4\r").type(std::string(c.choice) + "\r").type("\r");
    sortClass(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
    EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots(c.slots)) << c.choice;
    EXPECT_EQ(fileBytes("COUNT.GDS"), counts);
  }
}

TEST_F(SortingTest, TheMenuAndTheMessages) {
  keys.then([&] {
    EXPECT_EQ(screen.text(3, 32, 17), "SORT A CLASS LIST");
    EXPECT_EQ(screen.cell(3, 32).fg, 6);
  });
  keys.type("4\r");
  keys.then([&] {
    EXPECT_EQ(screen.text(2, 35, 9), "SORT MENU");
    EXPECT_EQ(screen.text(3, 36, 8), "CLASS 4 ");
    EXPECT_EQ(screen.text(5, 1, 80),
              "    (1)  ALPHABETICALLY BY LAST NAME     (5)  BY STUDENT NUMBER                 ");
    EXPECT_EQ(screen.text(7, 1, 64),
              "    (2)  BY HOMEROOM ASSIGNMENT          (6)  BY ORIGINAL ENTRY ");
    EXPECT_EQ(screen.rowText(9), "    (3)  BY COUNSELOR ASSIGNMENT         (7)  BY GRADE AVERAGE");
    EXPECT_EQ(screen.rowText(11),
              "    (4)  BY GRADE LEVEL                  (8)  CHANGE TO ANOTHER CLASS");
    EXPECT_EQ(screen.cell(5, 5).fg, 3);
    EXPECT_EQ(screen.rowText(14), "     or enter to RETURN TO MAIN MENU ?");
    EXPECT_EQ(screen.cell(14, 6).fg, 7);
  });
  keys.type("7\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(17), std::string(33, ' ') + "SORT BY");
    EXPECT_EQ(screen.text(18, 1, 57), "          (1) 1ST MARKING PERIOD         (3) FINAL EXAM  ");
    EXPECT_EQ(screen.rowText(19), "          (2) 2ND MARKING PERIOD         (4) FINAL AVERAGE");
    EXPECT_EQ(screen.cell(18, 11).fg, 3);
    EXPECT_EQ(screen.text(21, 35, 2), "? ");
    EXPECT_EQ(screen.cell(21, 35).fg, 7);
    EXPECT_EQ(screen.cursorColumn(), 37);
  });
  keys.type("1\r");
  keys.then([&] {
    // Back at the sort menu after the sort.
    EXPECT_EQ(screen.text(2, 35, 9), "SORT MENU");
  });
  keys.type("\r");
  sortClass(con);
  EXPECT_TRUE(keys.scriptDone());
  std::vector<Tone> start = {{200, 4.5}};
  EXPECT_EQ(keys.tones, start);
}

TEST_F(SortingTest, SortingAClassOfOneShowsBothMessages) {
  writeFileBytes("CLASS4.GDS", rosterOfSlots({3}));
  screen.setColor(7, 1);
  screen.write("old");
  double start = keys.clock;
  sortRoster(con, '4', 1, 0, 1);
  // "SORTING PLEASE WAIT" is covered by "SORTING COMPLETE" and blanks.
  EXPECT_EQ(screen.rowText(1), "");
  EXPECT_EQ(screen.rowText(10), std::string(17, ' ') + "SORTING COMPLETE");
  EXPECT_EQ(screen.cell(10, 18).fg, 3);
  EXPECT_EQ(screen.cell(10, 18).bg, 0);
  EXPECT_EQ(screen.cell(10, 41).fg, 3);  // the last of the eight blanks
  EXPECT_GE(keys.clock - start, 0.25);
  EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots({3}));
  // Both were seen: the first while sorting, the second during its pause.
  EXPECT_TRUE(keys.sawAt(Shown::At::kShow, 10, "SORTING PLEASE WAIT"));
  EXPECT_TRUE(keys.sawAt(Shown::At::kPause, 10, "SORTING COMPLETE"));
}

TEST_F(SortingTest, EqualKeysKeepTheirOrder) {
  std::vector<Pupil> pupils = {
      {"1", "W", "B", "X", "10", 9}, {"2", "X", "A", "Y", "9", 3},  {"3", "Y", "B", "X", "10", 5},
      {"4", "Z", "A", "Y", "9", 2},  {"5", "V", "A", "X", "10", 7},
  };
  struct Case {
    const char* choice;
    std::vector<const char*> names;
  } cases[] = {
      {"2", {"X", "Z", "V", "W", "Y"}},
      {"3", {"W", "Y", "V", "X", "Z"}},
      {"4", {"W", "Y", "V", "X", "Z"}},
  };
  for (const Case& c : cases) {
    writeFileBytes("CLASS2.GDS", rosterBytes(pupils));
    writeCounts(2, 5, 9);
    HeadlessConsole k;
    k.terminal.type("2\r").type(std::string(c.choice) + "\r").type("\r");
    sortClass(k.con);
    std::vector<std::string> expected(c.names.begin(), c.names.end());
    EXPECT_EQ(rosterNames("CLASS2.GDS"), expected) << c.choice;
  }
}

TEST_F(SortingTest, TextKeysCompareTheWholeField) {
  // The two differ only in the last byte of the name and of the number.
  const Pupil first = {"12345678A", "LONGFELLOW,HENRYB", "ROOA", "A", "9", 3};
  const Pupil second = {"12345678B", "LONGFELLOW,HENRYA", "ROOB", "A", "9", 2};
  struct Case {
    const char* choice;
    std::vector<Pupil> sorted;
  } cases[] = {
      {"1", {second, first}},
      {"2", {first, second}},
      {"5", {first, second}},
  };
  for (const Case& c : cases) {
    for (const auto& start :
         {std::vector<Pupil>{first, second}, std::vector<Pupil>{second, first}}) {
      writeFileBytes("CLASS4.GDS", rosterBytes(start));
      writeCounts(4, 2, 3);
      HeadlessConsole k;
      k.terminal.type("4\r").type(std::string(c.choice) + "\r").type("\r");
      sortClass(k.con);
      EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterBytes(c.sorted)) << c.choice;
    }
  }
}

TEST_F(SortingTest, TheGradeSortPutsStudentsWithoutAMarkLast) {
  // Slots 2-6: marks of periods 1, 2, the final examination and the
  // semester average.
  std::string grades = std::string(640, 'T');
  grades += gradeRecord({85, std::nullopt, 70, 88});
  grades += gradeRecord({std::nullopt, -5, 90, std::nullopt});
  grades += gradeRecord({92, 60, std::nullopt, 91});
  grades += gradeRecord({std::nullopt, std::nullopt, 90, 75});
  grades += gradeRecord({85, 100, 65, std::nullopt});
  writeFileBytes("GRADE4.GDS", grades);
  writeFileBytes("CLASS4.GDS", rosterOfSlots({2, 3, 4, 5, 6}));
  struct Case {
    const char* period;
    std::vector<int> slots;
  } cases[] = {
      {"1", {4, 2, 6, 3, 5}},  // 92, 85, 85 in their order, then no mark in theirs
      {"2", {6, 4, 3, 2, 5}},  // a negative mark stands above no mark
      {"3", {3, 5, 2, 6, 4}}, {"4", {4, 2, 5, 3, 6}}, {"3.6", {4, 2, 5, 3, 6}},  // rounded to 4
  };
  for (const Case& c : cases) {
    writeFileBytes("CLASS4.GDS", rosterOfSlots({2, 3, 4, 5, 6}));
    HeadlessConsole k;
    k.terminal.type("4\r").type("7\r").type(std::string(c.period) + "\r").type("\r");
    sortClass(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
    EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots(c.slots)) << c.period;
    EXPECT_EQ(fileBytes("GRADE4.GDS"), grades);
  }
}

TEST_F(SortingTest, OtherAnswersLeadBackOrOut) {
  // A period outside 1 to 4 and choice 8 go back to the class prompt; any
  // other choice to the main menu.
  for (const char* period : {"\r", "5\r", "0\r"}) {
    HeadlessConsole k;
    k.terminal.type("4\r").type("7\r").type(period);
    k.terminal.then([&] { EXPECT_EQ(k.con.screen.text(3, 32, 17), "SORT A CLASS LIST"); });
    k.terminal.type("\r");
    sortClass(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << period;
  }
  HeadlessConsole k;
  k.terminal.type("4\r").type("8\r").then(
      [&] { EXPECT_EQ(k.con.screen.text(3, 32, 17), "SORT A CLASS LIST"); });
  k.terminal.type("4\r").type("9\r");
  sortClass(k.con);
  EXPECT_TRUE(k.terminal.scriptDone());
  EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots({4, 2, 6, 3, 5}));
}

TEST_F(SortingTest, ChoiceSixRestoresTheOrderOfEntryAfterDeletions) {
  writeFileBytes("CLASS4.GDS", rosterOfSlots({6, 3, 5}));  // 2 and 4 deleted
  writeCounts(4, 3, 6);
  keys.type("4\r").type("1\r").type("6\r").type("\r");
  sortClass(con);
  EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots({3, 5, 6}));
}

TEST_F(SortingTest, TheRosterSurvivesAFailedRewrite) {
  // The sorted roster cannot be written: where it would go stands a folder.
  ASSERT_EQ(mkdir("CLASS4.GDS.new", 0700), 0);
  keys.type("4\r").type("1\r");
  EXPECT_THROW(sortClass(con), Failure);
  EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots({4, 2, 6, 3, 5}));
  rmdir("CLASS4.GDS.new");
}

TEST_F(SortingTest, ARosterLineWithoutASlotIsADamagedRoster) {
  writeFileBytes("CLASS4.GDS", rosterOfSlots({4, 2, 6, 3}) + std::string(50, '\0'));
  keys.type("4\r").type("7\r").type("1\r");
  try {
    sortClass(con);
    FAIL() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "damaged file CLASS4.GDS: line 5 has slot 0, above the last slot 6");
  }
  // The roster is refused as the counters are read, before the sort begins.
  EXPECT_EQ(screen.rowText(10), "");
  EXPECT_EQ(fileBytes("CLASS4.GDS"), rosterOfSlots({4, 2, 6, 3}) + std::string(50, '\0'));
}

}  // namespace
}  // namespace quorvel
