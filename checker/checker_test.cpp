#include "checker/checker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "checker/sample_classes_test_fixture.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "records/grade_record.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class CheckerTest : public DataDirTest {
 protected:
  // Runs the command; returns its exit status, its output in `out`.
  int check(const std::vector<std::string>& args, std::string& out) {
    std::ostringstream o, e;
    int status = runCheckCommand(args, o, e);
    out = o.str() + e.str();
    return status;
  }
};

// Changes bytes of a file in place: `bytes` at `at`.
void patch(const std::string& name, size_t at, const std::string& bytes) {
  std::string f = fileBytes(name);
  if (f.size() < at + bytes.size()) f.resize(at + bytes.size(), '\0');
  f.replace(at, bytes.size(), bytes);
  writeFileBytes(name, f);
}

std::string int16(int v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

// Offsets: roster line n at (n-1)*50, its slot at +33, its period-1 count
// at +36; grade record s at (s-1)*640; attendance record r at (r-1)*128.
constexpr size_t kLine2 = 50, kSlot = 33, kEntries1 = 36;
constexpr size_t gradeAt(int slot) { return static_cast<size_t>(slot - 1) * 640; }

struct Damage {
  const char* what;
  std::function<void()> apply;
  const char* line;  // the one line --check writes
  bool repairable;
};

std::vector<Damage> damages() {
  return {
      {"a partial counter record", [] { patch("COUNT.GDS", 42, "abc"); },
       "COUNT.GDS record 8: a partial record of 3 bytes", true},
      {"a count beyond the roster", [] { patch("COUNT.GDS", 12, int16(30)); },
       "COUNT.GDS record 3: class 3 counts 30 students, CLASS3.GDS holds 4", true},
      {"a last slot below a student's", [] { patch("COUNT.GDS", 14, int16(3)); },
       "COUNT.GDS record 3: class 3 has last slot 3, its students use slots up to 5", true},
      {"two students with one slot", [] { patch("CLASS3.GDS", kLine2 + kSlot, int16(2)); },
       "CLASS3.GDS record 2: slot 2 also belongs to line 1", false},
      {"an entry count beyond the items held",
       [] { patch("CLASS3.GDS", kLine2 + kEntries1, int16(3)); },
       "CLASS3.GDS record 2: line 2, period 1: counts 3 items, GRADE3.GDS record 3 holds 1", true},
      {"an average that its items do not give",
       [] { patch("GRADE3.GDS", gradeAt(2) + 300, int16(99)); },
       "GRADE3.GDS record 2: line 1, period 1: average 99, its items give 73", true},
      {"a NaN weight",
       [] {
         std::string nan(4, '\0');
         putReal32(nan, 0, 4, std::nanf(""));
         patch("GRADE3.GDS", gradeAt(2) + 12 + 8, nan);
       },
       "GRADE3.GDS record 2: line 1, period 1: item 2 has no date or a weight that is not a "
       "number from 0 to 999",
       false},
      {"a missing grade record",
       [] {
         std::string g = fileBytes("GRADE3.GDS");
         writeFileBytes("GRADE3.GDS", g.substr(0, 4 * 640));
       },
       "GRADE3.GDS record 5: missing: the grade record of line 4", true},
      {"a column naming a description not on file", [] { patch("GRADE3.GDS", 12 + 6, int16(9)); },
       "GRADE3.GDS record 1: column 2 of period 1 names description 9, NOTES3.GDS holds 2 to 3",
       true},
      {"a missing attendance record",
       [] {
         std::string a = fileBytes("atten3.GDS");
         writeFileBytes("atten3.GDS", a.substr(0, 8 * 128));
       },
       "atten3.GDS record 9: missing: the attendance record of line 4", true},
      {"a day without a date", [] { patch("atten3.GDS", 128 + 4, "x"); },
       "atten3.GDS record 1: day 1 has no date", false},
      {"a description counter past the file", [] { patch("NOTES3.GDS", 0, int16(40)); },
       "NOTES3.GDS record 1: the last description is counted as 40, the file holds 3 records",
       true},
      {"an interrupted roster rewrite",
       [] { writeFileBytes("CLASS3.GDS.new", fileBytes("CLASS3.GDS").substr(0, 100)); },
       "CLASS3.GDS.new: an interrupted rewrite of CLASS3.GDS, to be dropped", true},
      {"a partial grade record",
       [] {
         std::string g = fileBytes("GRADE3.GDS");
         writeFileBytes("GRADE3.GDS", g + "xy");
       },
       "GRADE3.GDS record 6: a partial record of 2 bytes", true},
  };
}

TEST_F(CheckerTest, ACleanFolderPassesAndEachDamageIsOneLineNamingFileAndRecord) {
  const Files clean = buildSampleClasses();
  std::string out;
  EXPECT_EQ(check({}, out), 0);
  EXPECT_EQ(out, "no damage found\n");
  for (const Damage& d : damages()) {
    restore(clean);
    d.apply();
    EXPECT_EQ(check({}, out), 1) << d.what;
    EXPECT_EQ(out, std::string(d.line) + (d.repairable ? " (--repair mends this)" : "") + "\n")
        << d.what;
    EXPECT_EQ(snapshot().size(),
              clean.size() + (d.what == std::string("an interrupted roster rewrite")))
        << d.what << ": the check wrote a file";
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
    EXPECT_EQ(status, d.repairable ? 0 : 1) << d.what << "\n" << out;
    if (!d.repairable) {
      EXPECT_EQ(out, std::string(d.line) + "\n") << d.what;
      continue;
    }
    EXPECT_EQ(out.substr(0, 9), "repaired ") << d.what;
    EXPECT_NE(out.find("no damage found"), std::string::npos) << d.what << "\n" << out;
    EXPECT_EQ(check({}, out), 0) << d.what << "\n" << out;
    // Each changed file was copied first.
    for (const auto& [name, bytes] : damaged) {
      if (fileBytes(name) != bytes && name.find(".new") == std::string::npos) {
        EXPECT_EQ(fileBytes(name + ".bak"), bytes) << d.what << ": " << name;
      }
    }
  }
}

TEST_F(CheckerTest, RepairInventsNoMark) {
  // Counts beyond what is held shrink to what is held; records that are
  // missing come back without marks.
  const Files clean = buildSampleClasses();
  patch("CLASS3.GDS", kLine2 + kEntries1, int16(3));
  std::string g = fileBytes("GRADE3.GDS");
  writeFileBytes("GRADE3.GDS", g.substr(0, 4 * 640));
  std::string out;
  EXPECT_EQ(check({"--repair"}, out), 0) << out;
  const std::string repaired = fileBytes("GRADE3.GDS");
  EXPECT_EQ(repaired.substr(0, 4 * 640), g.substr(0, 4 * 640));
  EXPECT_EQ(repaired.substr(4 * 640), newStudentGradeRecord().bytes);
  EXPECT_EQ(fileBytes("CLASS3.GDS").substr(kLine2 + kEntries1, 2), int16(1));
}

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
  EXPECT_EQ(check({dataDir() + "/missing"}, out), 1);
  EXPECT_NE(out.find("missing: cannot open the folder"), std::string::npos) << out;
  patch("COUNT.GDS", 12, int16(30));
  EXPECT_EQ(check({dataDir()}, out), 1);
  EXPECT_EQ(check({dataDir(), "--repair"}, out), 0) << out;
}

}  // namespace
}  // namespace quorvel
