/*
 * Damages a sample data folder in one way at a time and compares what the check and repair command
 * prints, returns and leaves on disk. A table of damages drives three tests: the check reports
 * each row and writes nothing, the repair mends just the rows marked repairable, and a repair does
 * not lower the number of students, marks and days held. These tests restore the sample folder
 * before each row, so damages do not add up. Others pin exact bytes after particular repairs, the
 * command line, and the refusal of files that cannot be read or are not regular files.
 */
#include "checker/checker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker/sample_classes_test_fixture.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "records/grade_record.h"
#include "records/student_record.h"
#include "tests/fault_file_system.h"
#include "tests/record_bytes.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// Runs the command in-process on the real file system, unless a test passes one that injects
// faults.
class CheckerTest : public DataDirTest {
 protected:
  // Runs the command; returns its exit status, its output in `out`.
  int check(const std::vector<std::string>& args, std::string& out,
            FileSystem& fs = realFileSystem()) {
    // Errors are appended after the normal output, so comparing `out` exactly also shows that
    // nothing unexpected went to either stream. How the two were interleaved is lost.
    std::ostringstream o, e;
    int status = runCheckCommand(fs, args, o, e);
    out = o.str() + e.str();
    return status;
  }
};

// Changes bytes of a file in place: `bytes` at `at`.
void patch(const std::string& name, size_t at, const std::string& bytes) {
  // The whole file is read and written back, which lets a patch reach past the end. The gap is
  // filled with zero bytes, and a patch ending inside the file leaves its length alone.
  std::string f = fileBytes(name);
  if (f.size() < at + bytes.size()) f.resize(at + bytes.size(), '\0');
  f.replace(at, bytes.size(), bytes);
  writeFileBytes(name, f);
}

// Where things are in the files (tests/record_bytes.h has the fields of
// each record): roster line n at (n-1)*50, grade record s at (s-1)*640,
// attendance record r at (r-1)*128, whose mark of day i is at 4 + i - 1.
constexpr size_t kLine2 = 50, kSlot = kRosterSlotAt;
// Offsets within one roster line, so a caller adds the start of the line: kLine2 + kEntries1 is
// the entry count of period 1 of the second student.
const size_t kEntries1 = rosterEntriesAt(1);
// Slots count from 1 and record 1 is the title line, so the first student of class 3, who has slot
// 2, starts at byte 640.
constexpr size_t gradeAt(int slot) { return static_cast<size_t>(slot - 1) * 640; }
// Serves the table of days too, whose characters lie at the same positions of records 1 to 4:
// attendanceMarkAt(3, 2) = 256 + 4 + 1 = 261 is the third character of the date of day 2.
constexpr size_t attendanceMarkAt(int record, int day) {
  return static_cast<size_t>(record - 1) * 128 + 4 + static_cast<size_t>(day - 1);
}

// One row of the table the tests share. `line` must list the findings in the order the command
// writes them, and `repairable` holds for the whole row, so a damage that gives both mendable and
// unmendable findings does not fit in one row.
struct Damage {
  const char* what;
  std::function<void()> apply;
  const char* line;  // what --check writes, one line per finding (without their ends); ""
                     // for a change that is no damage
  bool repairable;
};

// The 12 bytes of item `k` of period 1 in grade record `slot`.
std::string itemOf(int slot, int k) {
  // Period 1 starts at the beginning of the record, so no period offset is added: itemOf(2, 2) is
  // bytes 652 to 663 of the file.
  return fileBytes("GRADE3.GDS").substr(gradeAt(slot) + 12 * static_cast<size_t>(k - 1), 12);
}

// A NaN makes every ordered comparison false, so a test that only rejects weights at or below 0 or
// at or above 1000 would let it through. That is why it has rows of its own.
std::string nanReal() {
  std::string nan(4, '\0');
  putReal32(nan, 0, 4, std::nanf(""));
  return nan;
}

// Damage a stop, a disk or a hand can do that the files show, and a row for
// each rule the other table leaves untried.
std::vector<Damage> moreDamages() {
  return {
      {"a count outside 0 to 50", [] { patch("COUNT.GDS", 12, int16Bytes(60)); },
       "COUNT.GDS record 3: class 3 counts 60 students, outside 0 to 50", true},
      {"emptied counters", [] { writeFileBytes("COUNT.GDS", ""); },
       "COUNT.GDS record 3: missing: the counters of class 3, CLASS3.GDS holds 4 students\n"
       "COUNT.GDS record 5: missing: the counters of class 5, CLASS5.GDS holds 1 student",
       true},
      {"a slot outside 2 to 32766", [] { patch("CLASS3.GDS", kLine2 + kSlot, int16Bytes(0)); },
       "CLASS3.GDS record 2: slot 0 outside 2 to 32766", false},
      {"slot 1, the title line's", [] { patch("CLASS3.GDS", kLine2 + kSlot, int16Bytes(1)); },
       "CLASS3.GDS record 2: slot 1 outside 2 to 32766", false},
      {"a slot with one bit flipped",
       [] { patch("CLASS3.GDS", kLine2 + kSlot, int16Bytes(3 | 32)); },
       "CLASS3.GDS record 2: slot 35 is above the last slot 5 and names no record of GRADE3.GDS",
       false},
      {"a column count outside 0 to 25",
       [] { patch("GRADE3.GDS", gradeResultAt(1), int16Bytes(30)); },
       "GRADE3.GDS record 1: period 1 has 30 columns", false},
      {"a NaN weight in the title line", [] { patch("GRADE3.GDS", 8, nanReal()); },
       "GRADE3.GDS record 1: column 1 of period 1 has a weight that is not a number above 0 and "
       "below 1000",
       false},
      {"items out of date order",
       [] {
         // Both items are taken from this copy, then written back in one patch with their places
         // exchanged. Each keeps its own date, weight and mark, so only the order is wrong and a
         // repair can sort them.
         const std::string g = fileBytes("GRADE3.GDS");
         const size_t first = gradeAt(2) + gradeEntryAt(1, 1);
         patch("GRADE3.GDS", first, g.substr(first + 12, 12) + g.substr(first, 12));
       },
       "GRADE3.GDS record 2: line 1, period 1: items out of date order", true},
      {"an emptied attendance file", [] { writeFileBytes("atten3.GDS", ""); },
       "atten3.GDS: the table of days (records 1 to 4) is missing", true},
      {"days out of date order",
       // Day 2, 9/26, becomes 9/06, before day 1 (9/10): the first character
       // of its day of month is in record 3.
       [] { patch("atten3.GDS", attendanceMarkAt(3, 2), "0"); },
       "atten3.GDS record 1: day 2 is out of date order", false},
      {"a day count above 100", [] { patch("atten3.GDS", 0, int16Bytes(120)); },
       "atten3.GDS record 1: the day count is 120", false},
      {"characters of a day added when the program stopped",
       [] { patch("atten3.GDS", attendanceMarkAt(3, 3), "2"); },
       "atten3.GDS record 3: a character of the table of days at position 3, past the day count 2",
       true},
      {"a day count lowered", [] { patch("atten3.GDS", 0, int16Bytes(1)); },
       "atten3.GDS record 8: line 3 has a mark at position 2, past the day count 1\n"
       "atten3.GDS record 2: a character of the table of days at position 2, past the day count 1\n"
       "atten3.GDS record 3: a character of the table of days at position 2, past the day count 1\n"
       "atten3.GDS record 4: a character of the table of days at position 2, past the day count 1",
       false},
      {"a partial attendance record",
       [] { writeFileBytes("atten3.GDS", fileBytes("atten3.GDS") + "xy"); },
       "atten3.GDS record 10: a partial record of 2 bytes", true},
      {"a description counter of 0", [] { patch("NOTES3.GDS", 0, int16Bytes(0)); },
       "NOTES3.GDS record 1: the last description is counted as 0, column 2 of period 1 names "
       "description 3",
       true},
      {"a replacement a stop left before its rename",
       [] { writeFileBytes("GRADE3.GDS.new", fileBytes("GRADE3.GDS").substr(0, 640)); },
       "GRADE3.GDS.new: an interrupted replacement of GRADE3.GDS, to be dropped", true},
      {"a roster rewrite a stop left before its rename",
       [] { writeFileBytes("CLASS3.GDS.new", fileBytes("CLASS3.GDS")); },
       "CLASS3.GDS.new: an interrupted rewrite of CLASS3.GDS, to be put in place", true},
  };
}

// The full table: the rows below come first, then those of moreDamages(). A new row in either list
// is picked up by the check, the repair and the counting test.
std::vector<Damage> damages() {
  std::vector<Damage> all = moreDamages();
  std::vector<Damage> first = {
      {"a partial counter record", [] { patch("COUNT.GDS", 42, "abc"); },
       "COUNT.GDS record 8: a partial record of 3 bytes", true},
      {"a count beyond the roster", [] { patch("COUNT.GDS", 12, int16Bytes(30)); },
       "COUNT.GDS record 3: class 3 counts 30 students, CLASS3.GDS holds 4", true},
      {"a last slot below a student's", [] { patch("COUNT.GDS", 14, int16Bytes(3)); },
       "COUNT.GDS record 3: class 3 has last slot 3, its students use slots up to 5", true},
      {"two students with one slot", [] { patch("CLASS3.GDS", kLine2 + kSlot, int16Bytes(2)); },
       "CLASS3.GDS record 2: slot 2 also belongs to line 1", false},
      {"an entry count beyond the items held",
       [] { patch("CLASS3.GDS", kLine2 + kEntries1, int16Bytes(3)); },
       "CLASS3.GDS record 2: line 2, period 1: counts 3 items, GRADE3.GDS record 3 holds 1", true},
      {"an average that its items do not give",
       [] { patch("GRADE3.GDS", gradeAt(2) + gradeResultAt(1), int16Bytes(99)); },
       "GRADE3.GDS record 2: line 1, period 1: average 99, its items give 73", true},
      {"a NaN weight",
       [] {
         // Byte 8 of a 12-byte item starts its 4-byte weight. The same damage to a heading has its
         // own row in the other list, because title line and student records give different
         // messages.
         std::string nan(4, '\0');
         putReal32(nan, 0, 4, std::nanf(""));
         patch("GRADE3.GDS", gradeAt(2) + gradeEntryAt(1, 2) + 8, nan);
       },
       "GRADE3.GDS record 2: line 1, period 1: item 2 has no date or a weight that is not a "
       "number above 0 and below 1000",
       false},
      {"a missing grade record",
       [] {
         std::string g = fileBytes("GRADE3.GDS");
         writeFileBytes("GRADE3.GDS", g.substr(0, 4 * 640));
       },
       "GRADE3.GDS record 5: missing: the grade record of line 4", false},
      {"a column naming a description past the file",
       [] { patch("GRADE3.GDS", gradeEntryAt(1, 2) + 6, int16Bytes(9)); },
       "NOTES3.GDS record 9: missing: the description column 2 of period 1 names", true},
      {"a column naming the counter's record",
       [] { patch("GRADE3.GDS", gradeEntryAt(1, 2) + 6, int16Bytes(1)); },
       "GRADE3.GDS record 1: column 2 of period 1 names description 1, NOTES3.GDS holds 2 to 3",
       true},
      {"a missing attendance record",
       [] {
         std::string a = fileBytes("atten3.GDS");
         writeFileBytes("atten3.GDS", a.substr(0, 8 * 128));
       },
       "atten3.GDS record 9: missing: the attendance record of line 4", true},
      {"a day without a date", [] { patch("atten3.GDS", attendanceMarkAt(2, 1), "x"); },
       "atten3.GDS record 1: day 1 has no date", false},
      {"a description counter past the file", [] { patch("NOTES3.GDS", 0, int16Bytes(40)); },
       "NOTES3.GDS record 1: the last description is counted as 40, the file holds 3 records",
       true},
      {"an interrupted roster rewrite",
       [] { writeFileBytes("CLASS3.GDS.new", fileBytes("CLASS3.GDS").substr(0, 100)); },
       "CLASS3.GDS.new: an interrupted rewrite of CLASS3.GDS, to be dropped", true},
      {"a mark without its heading",
       [] {
         // The weight is part of what ties a mark to its heading. With 6 in place of 5 the item
         // matches no column of the title line, although its date and kind still do.
         std::string six(4, '\0');
         putReal32(six, 0, 4, 6.0f);
         patch("GRADE3.GDS", gradeAt(2) + 12 + 8, six);  // DOYLE's quiz weighs 6, not 5
       },
       "GRADE3.GDS record 2: line 1, period 1: item 2 (9/28 Q 6) has no heading in the title "
       "line",
       false},
      {"a column held twice",
       [] {
         // Copies item 1 over the place of item 2, so record 3 holds the same column twice.
         patch("GRADE3.GDS", gradeAt(3) + 12, itemOf(3, 1));  // BAKER's test mark twice
         // The roster's entry count has to follow to 2. Otherwise the check would also report a
         // count that differs from the items held, and the row expects a single finding.
         patch("CLASS3.GDS", kLine2 + kEntries1, int16Bytes(2));
       },
       "GRADE3.GDS record 3: line 2, period 1: item 2 (9/21 T 10) is the column of item 1, held "
       "twice",
       false},
      {"a title line out of date order",
       [] {
         // Only the two 12-byte headings change places. The students' items stay in date order, so
         // the title line is the only thing to report.
         const std::string title = fileBytes("GRADE3.GDS").substr(0, 24);
         patch("GRADE3.GDS", 0, title.substr(12, 12) + title.substr(0, 12));
       },
       "GRADE3.GDS record 1: period 1: column 2 (9/21 T 10) is dated before column 1", true},
      {"a lost description file", [] { std::remove("NOTES3.GDS"); },
       "NOTES3.GDS record 3: missing: the description column 2 of period 1 names", true},
      {"two headings of one column",
       [] {
         // The twin shares date, kind and weight with column 1 and differs only in bytes 6 and 7,
         // its description number. The finding shows that the description does not make two
         // columns different.
         const std::string title = fileBytes("GRADE3.GDS").substr(0, 24);
         std::string twin = title.substr(0, 12);
         twin.replace(6, 2, "  ");  // without a description
         // Writes 36 bytes: the first heading, its twin, and the former second heading moved to
         // third place.
         patch("GRADE3.GDS", 0, title.substr(0, 12) + twin + title.substr(12, 12));
         // The column count goes from 2 to 3 so that the moved heading still counts. With 2, the
         // quiz marks would lose their heading and bring findings of their own.
         patch("GRADE3.GDS", GradeRecord::resultOffset(1), int16Bytes(3));
       },
       "GRADE3.GDS record 1: period 1: column 2 (9/21 T 10) is the same column as column 1", false},
      {"a heading whose description number is 0",
       [] { patch("GRADE3.GDS", 12 + 6, int16Bytes(0)); }, "", false},
      {"a partial grade record",
       [] {
         // The sample file ends after five whole records, so the two extra bytes are reported as
         // the start of record 6.
         std::string g = fileBytes("GRADE3.GDS");
         writeFileBytes("GRADE3.GDS", g + "xy");
       },
       "GRADE3.GDS record 6: a partial record of 2 bytes", true},
  };
  all.insert(all.begin(), first.begin(), first.end());
  return all;
}

// The lines --check writes for `d`.
std::string expectedOutput(const Damage& d, bool repair) {
  std::string out;
  // An empty `line` gives no lines at all and so an empty result. The tests handle those rows
  // themselves, since the command then prints "no damage found".
  std::istringstream lines(d.line);
  for (std::string line; std::getline(lines, line);) {
    // The hint is added only for a plain check. After --repair the same finding is printed bare,
    // because what is left could not be mended.
    out += line + (d.repairable && !repair ? " (--repair mends this)" : "") + "\n";
  }
  return out;
}

TEST_F(CheckerTest, ACleanFolderPassesAndEachDamageIsOneLineNamingFileAndRecord) {
  const Files clean = buildSampleClasses();
  std::string out;
  EXPECT_EQ(check({}, out), 0);
  EXPECT_EQ(out, "no damage found\n");
  for (const Damage& d : damages()) {
    // Without this, the damage of the row before would still be there and its findings would mix
    // with those of this row.
    restore(clean);
    d.apply();
    // Taken after the damage, so the comparison below shows that the check neither mends nor
    // creates a file, not even the missing NOTES3.GDS.
    const Files damaged = snapshot();
    if (*d.line == '\0') {
      EXPECT_EQ(check({}, out), 0) << d.what;
      EXPECT_EQ(out, "no damage found\n") << d.what;
      continue;
    }
    EXPECT_EQ(check({}, out), 1) << d.what;
    EXPECT_EQ(out, expectedOutput(d, false)) << d.what;
    EXPECT_EQ(snapshot(), damaged) << d.what << ": the check wrote a file";
  }
}

TEST_F(CheckerTest, RepairMendsWhatTheOtherFilesDetermineAfterACopy) {
  const Files clean = buildSampleClasses();
  for (const Damage& d : damages()) {
    restore(clean);
    d.apply();
    const Files damaged = snapshot();
    std::string out;
    const int status = check({"--repair"}, out);
    const bool noDamage = *d.line == '\0';
    // The conditional applies to the whole `||`: status 0 for a mended row or one without damage,
    // 1 for a row that is only reported.
    EXPECT_EQ(status, d.repairable || noDamage ? 0 : 1) << d.what << "\n" << out;
    if (!d.repairable) {
      // What cannot be derived is left exactly as it is: no mark dropped.
      EXPECT_EQ(out, noDamage ? std::string("no damage found\n") : expectedOutput(d, true))
          << d.what;
      // The snapshot includes .bak files, so this also shows that no copy is made when there is
      // nothing to change.
      EXPECT_EQ(snapshot(), damaged) << d.what << ": a repair changed what it cannot mend";
      continue;
    }
    EXPECT_EQ(out.substr(0, 9), "repaired ") << d.what;
    // After its changes the command checks the folder again and prints the result, so a full
    // repair ends with the clean message.
    EXPECT_NE(out.find("no damage found"), std::string::npos) << d.what << "\n" << out;
    EXPECT_EQ(check({}, out), 0) << d.what << "\n" << out;
    // Each changed file was copied first.
    for (const auto& [name, bytes] : damaged) {
      // A .new file is dropped or renamed into place, not edited, so it is left out here; its copy
      // is covered by the test of a dropped replacement.
      if (fileBytes(name) != bytes && name.find(".new") == std::string::npos) {
        EXPECT_EQ(fileBytes(name + ".bak"), bytes) << d.what << ": " << name;
      }
    }
  }
}

// What the folder holds for the program to show: the students counted in
// COUNT.GDS, their marks held (items within their counts, attendance marks
// within the day count) and the days of every class.
struct Held {
  int students = 0, marks = 0, days = 0;
  bool operator==(const Held& o) const {
    return students == o.students && marks == o.marks && days == o.days;
  }
};

// Record `n`, counted from 1, always `length` bytes long and filled up with zero bytes. With
// length 128 and n = 9, a file of 1052 bytes gives the 28 bytes from 1024 on and then 100 zeros; a
// record past the end is all zeros. `n` must be at least 1, or the offset wraps.
std::string recordOf(const std::string& bytes, size_t length, int n) {
  std::string r(length, '\0');
  const size_t at = static_cast<size_t>(n - 1) * length;
  if (at < bytes.size()) r.replace(0, std::min(length, bytes.size() - at), bytes, at, length);
  return r;
}

// Counts straight from the bytes and bounds each number by what the files can hold, so that a
// damaged folder can be measured as well as a whole one.
Held heldInFolder() {
  Held held;
  const std::string counts = fileBytes("COUNT.GDS");
  for (char digit = '1'; digit <= '7'; ++digit) {
    const std::string roster = fileBytes(classFileName(digit));
    const std::string grades = fileBytes(gradeFileName(digit));
    const std::string attendance = fileBytes(attendanceFileName(digit));
    // A count of 30 over a roster of four lines gives 4, and a negative one gives 0. An emptied
    // COUNT.GDS reads as zeros, so no student and no mark is held until the repair brings the
    // count back.
    const int count = std::clamp<int>(int16At(recordOf(counts, 6, digit - '0'), 0), 0,
                                      static_cast<int>(roster.size() / 50));
    const int days = std::clamp<int>(int16At(recordOf(attendance, 128, 1), 0), 0, 100);
    held.students += count;
    held.days += days;
    for (int line = 1; line <= count; ++line) {
      StudentRecord s{recordOf(roster, 50, line)};
      const int slot = s.recordSlot();
      // A slot below 1 would wrap the offset in recordOf.
      if (slot < 1) continue;
      // The record counts only if the file holds all of it. Slot 35 would need 22400 bytes, so
      // that student's marks are not held.
      if (static_cast<size_t>(slot) * 640 <= grades.size()) {
        GradeRecord g{recordOf(grades, 640, slot)};
        for (int period = 1; period <= 2; ++period) {
          // The smaller of the two numbers counts: a roster that says 3 over a record with one
          // item gives 1, and items beyond the roster's count are not held.
          held.marks += std::min(std::max(s.entries(period), 0), heldEntries(g, period));
        }
      }
      // Only whole records are read, because the zero bytes recordOf fills in are not blanks and
      // would be counted below as marks.
      if (static_cast<size_t>(slot + 4) * 128 <= attendance.size()) {
        const std::string a = recordOf(attendance, 128, slot + 4);
        // Day i is at index 4 + i - 1 = 3 + i. Since `days` is at most 100, the highest index is
        // 103, inside the 128 bytes.
        for (int i = 1; i <= days; ++i) held.marks += a[3 + static_cast<size_t>(i)] != ' ';
      }
    }
  }
  return held;
}

TEST_F(CheckerTest, ARepairNeverLowersWhatTheFolderHolds) {
  const Files clean = buildSampleClasses();
  const Held whole = heldInFolder();
  // The damage after which the other files give back everything.
  const std::set<std::string> givesAllBack = {
      "emptied counters",
      "a count beyond the roster",
      "an entry count beyond the items held",
      "a partial attendance record",
      "a description counter of 0",
      "characters of a day added when the program stopped",
      "a replacement a stop left before its rename",
      "a title line out of date order",
  };
  std::printf("repair table (students, marks, days): clean %d %d %d\n", whole.students, whole.marks,
              whole.days);
  for (const Damage& d : damages()) {
    restore(clean);
    d.apply();
    const Held damaged = heldInFolder();
    std::string out;
    check({"--repair"}, out);
    const Held repaired = heldInFolder();
    std::printf("  %-55s damaged %2d %2d %2d  repaired %2d %2d %2d\n", d.what, damaged.students,
                damaged.marks, damaged.days, repaired.students, repaired.marks, repaired.days);
    // Equality is enough here: a damage that is only reported leaves the numbers as they were, and
    // a missing attendance record comes back blank, without its marks.
    EXPECT_GE(repaired.students, damaged.students) << d.what;
    EXPECT_GE(repaired.marks, damaged.marks) << d.what;
    EXPECT_GE(repaired.days, damaged.days) << d.what;
    if (givesAllBack.count(d.what) != 0) {
      EXPECT_TRUE(repaired == whole) << d.what << "\n" << out;
      EXPECT_EQ(check({}, out), 0) << d.what << "\n" << out;
    }
  }
}

TEST_F(CheckerTest, LostCountersComeBackFromTheRosterAndAPartialAttendanceRecordIsBlankFilled) {
  const Files clean = buildSampleClasses();
  writeFileBytes("COUNT.GDS", "");
  std::string out;
  EXPECT_EQ(check({"--repair"}, out), 0) << out;
  // Five records of 6 bytes: the file is rebuilt up to class 5, the last one with students in its
  // roster, and the counters of any later class are not written.
  EXPECT_EQ(fileBytes("COUNT.GDS"), clean.at("COUNT.GDS").substr(0, 30)) << out;
  EXPECT_EQ(fileBytes("COUNT.GDS.bak"), "");

  restore(clean);
  const std::string attendance = clean.at("atten3.GDS");
  const std::string lastRecord = attendance.substr(attendance.size() - 128);
  // Cuts 100 bytes off the last record of 128, leaving its first 28: 4 bytes ahead of the marks
  // and the marks of 24 days.
  writeFileBytes("atten3.GDS", attendance.substr(0, attendance.size() - 100));
  EXPECT_EQ(check({"--repair"}, out), 0) << out;
  // The rest is filled in two parts: 76 blanks complete the 100 marks, up to byte 104, and the
  // last 24 bytes are zero. Zero bytes among the marks would not read as "no mark".
  EXPECT_EQ(fileBytes("atten3.GDS").substr(attendance.size() - 128),
            lastRecord.substr(0, 28) + std::string(76, ' ') + std::string(24, '\0'));
}

TEST_F(CheckerTest, AReplacementLeftBeforeItsRenameIsDroppedAfterACopy) {
  const Files clean = buildSampleClasses();
  writeFileBytes("NOTES3.GDS.new", "half");
  std::string out;
  EXPECT_EQ(check({"--repair"}, out), 0) << out;
  EXPECT_EQ(out,
            "repaired NOTES3.GDS.new: an interrupted replacement of NOTES3.GDS, to be dropped; "
            "dropped\nno damage found\n");
  Files expected = clean;
  // The copy takes the full name of the dropped file. NOTES3.GDS itself is unchanged and so gets
  // no .bak.
  expected["NOTES3.GDS.new.bak"] = "half";
  EXPECT_EQ(snapshot(), expected);
}

TEST_F(CheckerTest, RepairPutsHeadingsAndMarksBackInDateOrderAndKeepsEveryMark) {
  const Files clean = buildSampleClasses();
  const std::string title = fileBytes("GRADE3.GDS").substr(0, 24);
  patch("GRADE3.GDS", 0, title.substr(12, 12) + title.substr(0, 12));
  // Both items are read before patch writes, so neither overwrites the other. Headings and marks
  // are now out of order together, and the repair has to sort each without parting a mark from its
  // heading.
  patch("GRADE3.GDS", gradeAt(2), itemOf(2, 2) + itemOf(2, 1));  // DOYLE's two marks swapped
  std::string out;
  EXPECT_EQ(check({"--repair"}, out), 0) << out;
  // Equality with the sample bytes is stricter than a clean check: it shows that weights,
  // descriptions and marks moved along with their dates.
  EXPECT_EQ(fileBytes("GRADE3.GDS"), clean.at("GRADE3.GDS"));
  EXPECT_EQ(fileBytes("CLASS3.GDS"), clean.at("CLASS3.GDS"));
}

// A failure to write, such as a full disk, gets no hint, since listing damage would not help
// there.
TEST(DamageHint, OnlyADamagedFileSendsTheTeacherToTheCheck) {
  EXPECT_EQ(damageHint("damaged file COUNT.GDS: class 3 has 51 students"),
            "run quorvel --check in the data folder to list the damage, and quorvel --check "
            "--repair to mend what the other files determine");
  EXPECT_EQ(damageHint("COUNT.GDS: cannot write: disk full"), "");
}

TEST_F(CheckerTest, TheFolderAndTheOptionsComeFromTheCommandLine) {
  buildSampleClasses();
  std::string out;
  EXPECT_EQ(check({"--bogus"}, out), 2);
  EXPECT_EQ(out, "usage: quorvel --check [--repair] [FOLDER]\n");
  // A folder that cannot be opened is a failure of the run, status 1; status 2 is kept for a
  // command line that cannot be understood.
  EXPECT_EQ(check({dataDir() + "/missing"}, out), 1);
  EXPECT_NE(out.find("missing: cannot open the folder"), std::string::npos) << out;
  patch("COUNT.GDS", 12, int16Bytes(30));
  // The plain check leaves the damage in place, so the next call still has something to mend. That
  // call also puts the folder before the option.
  EXPECT_EQ(check({dataDir()}, out), 1);
  EXPECT_EQ(check({dataDir(), "--repair"}, out), 0) << out;
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A grade file that is there but cannot be read is never taken for a
// missing one: the check and the repair say so, naming it, exit 1, and not
// a byte of any file changes (the repair would otherwise mend the count).
TEST_F(CheckerTest, AFileThatCannotBeReadIsReportedAndNothingIsChanged) {
  buildSampleClasses();
  // A count of 60 is damage the repair can mend, so a run that went on past the unreadable file
  // would show up as a changed COUNT.GDS.
  patch("COUNT.GDS", 12, int16Bytes(60));
  const Files before = snapshot();
  struct Case {
    const char* what;
    int error;
    bool atFirstRead;
    const char* message;
  } cases[] = {
      {"no permission", EACCES, false, "quorvel: GRADE3.GDS: cannot open: Permission denied\n"},
      {"EIO at the open", EIO, false, "quorvel: GRADE3.GDS: cannot open: input/output error\n"},
      {"EIO at the first read", EIO, true,
       "quorvel: GRADE3.GDS: cannot read: input/output error\n"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--repair"}}) {
      // A new object for each run, so that a fault already used up or set for another case does
      // not carry over.
      FaultFileSystem faults;
      faults.failPath("GRADE3.GDS", c.error);
      // Lets the open succeed and moves the error to the first read, which has to give "cannot
      // read" and not "cannot open".
      if (c.atFirstRead) faults.failFirstReadOnly();
      std::string out;
      EXPECT_EQ(check(args, out, faults), 1) << c.what;
      // The exact match also shows that the bad count is not listed: the run stops at the
      // unreadable file and prints no findings.
      EXPECT_EQ(out, c.message) << c.what;
      EXPECT_EQ(snapshot(), before) << c.what;
    }
  }
}

// The same as a user who may not read the grade file (the tests run as
// root: the check runs in a child that has become nobody).
TEST_F(CheckerTest, AUserWhoCannotReadAFileGetsItNamedAndChangesNothing) {
  buildSampleClasses();
  patch("COUNT.GDS", 12, int16Bytes(60));
  // The folder and the other files are opened to everyone, so the child could write copies and
  // repairs. The mode of GRADE3.GDS is then the only thing that stops it.
  ASSERT_EQ(::chmod(".", 0777), 0);
  for (const auto& [name, bytes] : snapshot()) ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
  ASSERT_EQ(::chmod("GRADE3.GDS", 0600), 0);
  const Files before = snapshot();
  for (const char* option : {"", "--repair"}) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeEnds[0]);
      // The group has to change first, because after setuid the process no longer has the right to
      // change it. Status 3 is not one the command returns, so a failed switch cannot pass for a
      // result.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
      std::ostringstream o, e;
      std::vector<std::string> args;
      if (*option != '\0') args.emplace_back(option);
      const int status = runCheckCommand(realFileSystem(), args, o, e);
      const std::string text = o.str() + e.str();
      [[maybe_unused]] ssize_t ignored = ::write(pipeEnds[1], text.data(), text.size());
      // Leaves without running the exit handlers or flushing the stdio buffers inherited from the
      // test process, which would repeat its output.
      _exit(status);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    // Reads to the end of the pipe, which comes only because the parent has closed its own write
    // end. Reading before waitpid keeps a child with much output from blocking on a full pipe
    // while the parent waits for it.
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
      text.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << option;
    EXPECT_EQ(text, "quorvel: GRADE3.GDS: cannot open: Permission denied\n") << option;
    EXPECT_EQ(snapshot(), before) << option;
  }
}

// A FIFO, a folder or a link in place of a data file is refused at once,
// named, without waiting for a writer: the check does not hang.
TEST_F(CheckerTest, ADataFileThatIsNoRegularFileIsNamedAtOnce) {
  buildSampleClasses();
  struct Case {
    const char* name;
    // Returns void, as ASSERT_EQ needs. A failed assertion leaves only the lambda, and the test
    // goes on to the checks below.
    std::function<void()> make;
    const char* kind;
  } cases[] = {
      {"atten3.GDS", [] { ASSERT_EQ(::mkfifo("atten3.GDS", 0600), 0); }, "a FIFO"},
      {"NOTES3.GDS", [] { ASSERT_EQ(::mkdir("NOTES3.GDS", 0700), 0); }, "a folder"},
      {"CLASS5.GDS", [] { ASSERT_EQ(::symlink("CLASS3.GDS", "CLASS5.GDS"), 0); },
       "a symbolic link"},
  };
  for (const Case& c : cases) {
    // Kept so the regular file can be put back at the end of the round; otherwise the next case
    // would stop at this file and name it instead of its own.
    const std::string bytes = fileBytes(c.name);
    ASSERT_EQ(std::remove(c.name), 0);
    c.make();
    const Files before = snapshot();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--repair"}}) {
      std::string out;
      EXPECT_EQ(check(args, out), 1) << c.name;
      // The link is refused although it points to CLASS3.GDS, a regular file that can be read: the
      // kind of the entry itself decides.
      EXPECT_EQ(out, "quorvel: " + std::string(c.name) + ": not a regular file (" + c.kind + ")\n");
      EXPECT_EQ(snapshot(), before) << c.name;
    }
    // Removes the link itself, not its target. It must go before the bytes are written, or the
    // write would follow the link and overwrite CLASS3.GDS.
    std::filesystem::remove(c.name);
    writeFileBytes(c.name, bytes);
  }
}

}  // namespace
}  // namespace quorvel
