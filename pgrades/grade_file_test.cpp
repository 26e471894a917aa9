/*
 * Tests the entry encoding and date order on records in memory, then the reading and writing of
 * class files on disk. The GradeEntryTest cases need no files. The GradeFileTest cases write a
 * small class through the fixture, open it with the helper open, and compare what the read
 * functions return, or what the files hold afterwards, with the expected values. Damage is made by
 * overwriting single records behind the back of the grade functions.
 */
#include "pgrades/grade_file.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/failure.h"
#include "pgrades/grade_test_fixture.h"
#include "records/class_counts.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;

// Wraps the raw 12 bytes the fixture builds, so expectations do not depend on makeEntry, which has
// its own test.
GradeEntry asEntry(const std::string& bytes) {
  GradeEntry e;
  e.bytes = bytes;
  return e;
}

TEST(GradeEntryTest, ParseTakesMonthAndDayByTheirPlaces) {
  struct Case {
    const char* date;
    const char* month;
    const char* day;
  } cases[] = {
      {"9/21", "9", "21"},   {"9/5", "9", "5"},     {"10/5", "10", "5"}, {"10/15", "10", "15"},
      {"09/05", "09", "05"}, {"1.5/3", "1.", "/3"},  // a month of two characters that is no number
  };
  for (const Case& c : cases) {
    ParsedEntry p = parseEntry(asEntry(entry(c.date, 'T', 85, 10.0f)));
    EXPECT_EQ(p.month, c.month) << c.date;
    EXPECT_EQ(p.day, c.day) << c.date;
    EXPECT_EQ(p.identifier, "T");
    EXPECT_EQ(p.value, 85);
    EXPECT_FALSE(p.valueBlank);
    EXPECT_EQ(p.weight, 10.0f);
  }
  // A missing value has to show through valueBlank, since it must stay distinct from a real grade
  // of 0; the weight behind it is still read.
  ParsedEntry blank = parseEntry(asEntry(entry("9/21", ' ', std::nullopt, 2.5f)));
  EXPECT_TRUE(blank.valueBlank);
  EXPECT_EQ(blank.identifier, " ");
  EXPECT_EQ(blank.weight, 2.5f);
}

TEST(GradeEntryTest, MakeEntryLaysOutTheTwelveBytes) {
  // Five characters of date, one of identifier, a 16-bit value with the low byte first (85 is 55
  // 00) and a 4-byte real. The length 12 is given because the zero bytes would otherwise end the
  // literal early.
  EXPECT_EQ(makeEntry("9/21", "T", 85, 10.0f).bytes,
            std::string("9/21 T\x55\x00\x00\x00\x20\x41", 12));
  // An empty identifier is stored as one blank and a missing value as two, so the weight still
  // starts at byte 8.
  EXPECT_EQ(makeEntry("12/31", "", std::nullopt, 1.0f).bytes,
            std::string("12/31   \x00\x00\x80\x3f", 12));
  // 12 + 12 + 276 makes the 300 bytes of a full area of 25 entries. Entries count from 1, so entry
  // 2 starts at offset 12; its value of -1 shows that the sign is kept.
  std::string area = std::string(12, 'x') + entry("3/4", 'Q', -1, 2.0f) + std::string(276, ' ');
  EXPECT_EQ(parseEntry(area, 2).value, -1);
  EXPECT_EQ(parseEntry(area, 2).month, "3");
}

TEST(GradeEntryTest, SameColumnComparesDateIdentifierAndWeightOnly) {
  const GradeEntry a = asEntry(entry("9/21", 'T', 85, 10.0f));
  EXPECT_TRUE(sameColumn(a, asEntry(entry("9/21", 'T', 40, 10.0f))));
  EXPECT_TRUE(sameColumn(a, asEntry(entry("9/21", 'T', std::nullopt, 10.0f))));
  EXPECT_FALSE(sameColumn(a, asEntry(entry("9/21", 'T', 85, 5.0f))));
  EXPECT_FALSE(sameColumn(a, asEntry(entry("9/21", 'Q', 85, 10.0f))));
  // Dates are compared as text, so "09/21" is another column than "9/21" although both have the
  // same date key.
  EXPECT_FALSE(sameColumn(a, asEntry(entry("09/21", 'T', 85, 10.0f))));
  EXPECT_FALSE(sameColumn(a, asEntry(entry("9/22", 'T', 85, 10.0f))));
}

TEST(GradeEntryTest, DateKeyFollowsTheSchoolYear) {
  struct Case {
    const char* date;
    float key;
  } cases[] = {{"8/1", 801},   {"12/31", 1231}, {"1/2", 1302}, {"7/31", 1931},
               {"9/21 ", 921}, {"09/05", 905},  {"10/5", 1005}};
  for (const Case& c : cases) EXPECT_EQ(dateKey(c.date), c.key) << c.date;
  EXPECT_LT(dateKey("8/31"), dateKey("7/1"));
}

TEST(GradeEntryTest, DateOrderPutsAnEqualDateAfterTheOthers) {
  // The four entries have keys 905, 1001, 1001 and 1310, and their values 1 to 4 tell them apart
  // after the moves below.
  GradeRecord r;
  setEntryAt(r, 2, 1, asEntry(entry("9/5", 'T', 1, 1.0f)));
  setEntryAt(r, 2, 2, asEntry(entry("10/1", 'T', 2, 1.0f)));
  setEntryAt(r, 2, 3, asEntry(entry("10/1", 'Q', 3, 1.0f)));
  setEntryAt(r, 2, 4, asEntry(entry("1/10", 'T', 4, 1.0f)));
  struct Case {
    const char* date;
    int slot;
  } cases[] = {{"8/20", 1}, {"9/5", 2},  {"9/30", 2}, {"10/1", 4},
               {"12/1", 4}, {"1/10", 5}, {"7/1", 5}};
  for (const Case& c : cases) EXPECT_EQ(dateOrderSlot(r, 2, 4, dateKey(c.date)), c.slot) << c.date;
  EXPECT_EQ(dateOrderSlot(r, 2, 0, dateKey("9/1")), 1);

  // The new entry with value 9 takes slot 4 and moves the former fourth entry to slot 5.
  insertEntryAt(r, 2, 4, 4, asEntry(entry("10/1", 'X', 9, 1.0f)));
  std::string values;
  for (int s = 1; s <= 5; ++s) values += std::to_string(parseEntry(entryArea(r, 2), s).value);
  EXPECT_EQ(values, "12394");
  // Of the five entries the second goes, and the later ones close up.
  removeEntryAt(r, 2, 5, 2);
  values.clear();
  for (int s = 1; s <= 4; ++s) values += std::to_string(parseEntry(entryArea(r, 2), s).value);
  EXPECT_EQ(values, "1394");
  EXPECT_EQ(entryAt(r, 2, 5).bytes, std::string(12, ' '));  // the freed slot holds no entry
  EXPECT_EQ(heldEntries(r, 2), 4);
  EXPECT_EQ(heldEntries(r, 1), 0);
  // An untouched area is zero bytes, not blanks, and heldEntries has to take both as empty.
  EXPECT_EQ(entryArea(r, 1), std::string(300, '\0'));  // period 1 untouched
}

class GradeFileTest : public DataDirTest {
 protected:
  // The period is set before anything is read because readTitleLine and readStudent choose their
  // area by it.
  GradeState open(int classNumber, int period) {
    GradeState state;
    state.classNumber = classNumber;
    state.classDigit = fixture::digitOf(classNumber);
    state.period = period;
    state.studentCount = readClassCounts(realFileSystem(), classNumber).studentCount;
    openGradeFiles(realFileSystem(), state);
    return state;
  }
};

TEST_F(GradeFileTest, ReadsAndWritesAStudentThroughHisSlot) {
  // Student 1 has grade record 3 and student 2 has record 2, so code that mixes up line and slot
  // fails here.
  fixture::writeClass(4, {"ADAMS,JOHN", "BAKER,MARY"}, {3, 2});
  fixture::setEntries(4, 1, 2, {entry("9/21", 'T', 85, 10.0f)}, 85);
  GradeState state = open(4, 2);
  StudentGrades s = readStudent(state, 1);
  EXPECT_EQ(s.slot, 3);
  EXPECT_EQ(s.entries, 1);
  EXPECT_EQ(s.roster.studentName(), "ADAMS,JOHN       ");
  EXPECT_EQ(markOf(s.record, 2), 85);
  EXPECT_FALSE(hasMark(s.record, 1));
  EXPECT_EQ(lineAndName(1, s.roster), " 1 ADAMS,JOHN    ");

  setEntryAt(s.record, 2, 2, asEntry(entry("9/22", 'Q', 70, 1.0f)));
  s.entries = 2;
  writeStudent(state, s);
  // The files are closed first, since the checks below read the records from disk.
  closeGradeFiles(state);
  EXPECT_EQ(fixture::rosterAt(4, 1).entries(2), 2);
  // Period 2 starts at offset 306, after the 300 bytes of entries and 6 bytes of results of period
  // 1; its second entry is 12 bytes further on.
  EXPECT_EQ(fixture::gradeRecordOf(4, 1).substr(306 + 12, 12), entry("9/22", 'Q', 70, 1.0f));
  // Record 2 belongs to the other student and must still be as it was created.
  EXPECT_EQ(fixture::readRecord("GRADE4.GDS", 640, 2), newStudentGradeRecord().bytes);

  GradeState exam = open(4, 3);
  EXPECT_EQ(readStudent(exam, 2).entries, 1);  // the examination counts as one mark
}

TEST_F(GradeFileTest, TheTitleLineGivesTheColumnsOfThePeriod) {
  fixture::writeClass(1, {"A,B"});
  fixture::setHeadings(1, 2, {entry("9/1", 'T', 2, 1.0f), entry("9/2", 'T', 3, 1.0f)});
  GradeState state = open(1, 2);
  readTitleLine(state);
  EXPECT_EQ(state.columnCount, 2);
  // The same open files serve the other period; the count of 2 must be replaced by 0, not kept.
  state.period = 1;
  GradeRecord title = readTitleLine(state);
  EXPECT_EQ(state.columnCount, 0);
  setBlank(title.bytes, GradeRecord::resultOffset(1), 6);
  EXPECT_EQ(columnCount(state, title, 1), 0);  // two blanks are no columns
}

TEST_F(GradeFileTest, DamagedCountsAndSlotsAreReportedNamingTheFile) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    int period;
    const char* file;
  } cases[] = {
      {"26 columns",
       [] {
         std::string t = fixture::titleRecord(2);
         // The column count of period 1 stands at offset 300, that of period 2 at 306 + 300 = 606.
         // 26 is one above the limit and -1 one below it.
         putInt16(t, 300, 6, 26);
         fixture::writeRecord("GRADE2.GDS", 640, 1, t);
       },
       1, "GRADE2.GDS"},
      {"-1 columns",
       [] {
         std::string t = fixture::titleRecord(2);
         putInt16(t, 606, 6, -1);
         fixture::writeRecord("GRADE2.GDS", 640, 1, t);
       },
       2, "GRADE2.GDS"},
      {"26 entries",
       [] {
         StudentRecord r = fixture::rosterAt(2, 2);
         r.setEntries(1, 26);
         fixture::writeRecord("CLASS2.GDS", 50, 2, r.bytes);
       },
       1, "CLASS2.GDS"},
      {"slot past the end",
       [] {
         StudentRecord r = fixture::rosterAt(2, 2);
         r.setRecordSlot(9);
         fixture::writeRecord("CLASS2.GDS", 50, 2, r.bytes);
       },
       1, "CLASS2.GDS"},
      {"a NaN weight in a student's item",
       [] {
         fixture::setEntries(
             2, 1, 1,
             {fixture::entry("9/1", 'T', 80, 1), fixture::entry("9/2", 'T', 90, std::nanf(""))},
             85);
       },
       1, "GRADE2.GDS"},
      {"an infinite weight in a student's item",
       [] { fixture::setEntries(2, 2, 2, {fixture::entry("9/1", 'T', 80, HUGE_VALF)}, 80); }, 2,
       "GRADE2.GDS"},
      {"a huge weight in a column heading",
       [] { fixture::setHeadings(2, 1, {fixture::entry("9/1", 'T', std::nullopt, 1e30f)}); }, 1,
       "GRADE2.GDS"},
      {"slot of the title line",
       [] {
         StudentRecord r = fixture::rosterAt(2, 2);
         // Slot 1 exists in the grade file but holds the title line, so a test against the record
         // count alone would let it through.
         r.setRecordSlot(1);
         fixture::writeRecord("CLASS2.GDS", 50, 2, r.bytes);
       },
       1, "CLASS2.GDS"},
  };
  for (const Case& c : cases) {
    // A fresh class for each case keeps one case's damage out of the next.
    fixture::writeClass(2, {"A,B", "C,D"});
    c.damage();
    try {
      // The roster is checked against the counters as the files open.
      GradeState state = open(2, c.period);
      readTitleLine(state);
      readStudent(state, 1);
      readStudent(state, 2);
      ADD_FAILURE() << c.what << " accepted";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.file), std::string::npos) << c.what << f.what();
      EXPECT_NE(std::string(f.what()).find("damaged"), std::string::npos) << c.what;
    }
  }
}

TEST_F(GradeFileTest, ACountAboveTheEntriesHeldReadsTheEntriesHeld) {
  // A rewrite of the grade file that stopped before the roster counts were
  // written: the roster still counts the entry that was taken out.
  fixture::writeClass(2, {"A,B", "C,D"});
  // Student 1 gets a count of 2 with a blank second slot; student 2 below gets a count of 3 over
  // one entry followed by zero bytes. Both forms of empty slot must bring the count down to 1.
  fixture::setEntries(2, 1, 1, {entry("9/21", 'T', 85, 1.0f), std::string(12, ' ')}, 85);
  fixture::setEntries(2, 2, 1, {entry("9/21", 'T', 70, 1.0f)}, 70);
  StudentRecord r = fixture::rosterAt(2, 2);
  r.setEntries(1, 3);
  fixture::writeRecord("CLASS2.GDS", 50, 2, r.bytes);
  GradeState state = open(2, 1);
  EXPECT_EQ(fixture::rosterAt(2, 1).entries(1), 2);
  EXPECT_EQ(readStudent(state, 1).entries, 1);
  EXPECT_EQ(readStudent(state, 2).entries, 1);  // zero bytes after the entry
  // The next write of the student mends the roster count.
  StudentGrades student = readStudent(state, 2);
  // Nothing in the student was changed: the write happens because entries is 1 while the roster
  // copy still says 3.
  writeStudent(state, student);
  EXPECT_EQ(fixture::rosterAt(2, 2).entries(1), 1);
}

}  // namespace
}  // namespace quorvel
