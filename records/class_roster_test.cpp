#include "records/class_roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "records/data_files.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class ClassRosterTest : public DataDirTest {};

std::string rosterOf(const std::vector<int>& slots) {
  std::string bytes;
  for (int slot : slots) {
    StudentRecord r;
    r.setStudentName("S" + std::to_string(slot));
    r.setRecordSlot(slot);
    bytes += r.bytes;
  }
  return bytes;
}

TEST_F(ClassRosterTest, ARosterThatDisagreesWithItsCountersIsDamaged) {
  struct Case {
    std::vector<int> slots;
    ClassCounts counts;
    const char* message;
  } cases[] = {
      {{2, 3, 4}, {4, 5}, "damaged file CLASS3.GDS: it holds 3 students, COUNT.GDS counts 4"},
      {{2, 3, 2}, {3, 4}, "damaged file CLASS3.GDS: lines 1 and 3 have the same slot 2"},
      {{2, 9, 4}, {3, 5}, "damaged file CLASS3.GDS: line 2 has slot 9, above the last slot 5"},
      {{2, 0, 4}, {3, 5}, "damaged file CLASS3.GDS: line 2 has slot 0, above the last slot 5"},
  };
  for (const Case& c : cases) {
    writeFileBytes("CLASS3.GDS", rosterOf(c.slots));
    try {
      settleClassRoster(realFileSystem(), '3', c.counts);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const Failure& f) {
      EXPECT_EQ(std::string(f.what()), c.message);
    }
    EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterOf(c.slots));
  }
  // Records past the count (a student whose entry a stop cut short) are no
  // damage, and neither is an empty class with a roster left over.
  writeFileBytes("CLASS3.GDS", rosterOf({2, 3, 4}));
  settleClassRoster(realFileSystem(), '3', {2, 4});
  settleClassRoster(realFileSystem(), '3', {0, 1});
}

TEST_F(ClassRosterTest, ARewriteStoppedBeforeItsRenameIsFinishedOnlyWhenCounted) {
  // Counted: the counters were written after the new roster; it goes in place.
  writeFileBytes("CLASS3.GDS", rosterOf({2, 3, 4, 5}));
  writeFileBytes("CLASS3.GDS.new", rosterOf({2, 5}));
  settleClassRoster(realFileSystem(), '3', {2, 5});
  EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterOf({2, 5}));
  EXPECT_FALSE(fileExists("CLASS3.GDS.new"));
  // Not counted (or cut short): the old roster stays and the new one goes.
  for (const std::string& stray : {rosterOf({2, 5}), rosterOf({2, 3, 4}) + "abc"}) {
    writeFileBytes("CLASS3.GDS", rosterOf({2, 3, 4, 5}));
    writeFileBytes("CLASS3.GDS.new", stray);
    settleClassRoster(realFileSystem(), '3', {4, 5});
    EXPECT_EQ(fileBytes("CLASS3.GDS"), rosterOf({2, 3, 4, 5}));
    EXPECT_FALSE(fileExists("CLASS3.GDS.new"));
  }
}

}  // namespace
}  // namespace quorvel
