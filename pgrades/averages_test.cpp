/*
 * Builds grade records in memory, runs the averaging functions on them and compares the raw bytes
 * of the result fields: offset 300 for period 1, 606 for period 2 and 618 for period 4. Checking
 * bytes rather than numbers also shows the blank filling and that neighbouring fields keep their
 * contents.
 */
#include "pgrades/averages.h"

#include <gtest/gtest.h>

#include "pgrades/grade_file.h"
#include "pgrades/grade_test_fixture.h"

namespace quorvel {
namespace {

using fixture::entry;

// A record whose period-1 area holds (mark, weight) pairs.
GradeRecord withMarks(std::initializer_list<std::pair<int, float>> marks) {
  GradeRecord r = newStudentGradeRecord();
  int slot = 1;
  // Slots count from 1 without gaps, as computeAverage reads them. The date and the letter are the
  // same for all entries because the average uses only mark and weight.
  for (auto [mark, weight] : marks) {
    GradeEntry e;
    e.bytes = entry("9/1", 'T', mark, weight);
    setEntryAt(r, 1, slot++, e);
  }
  return r;
}

TEST(AveragesTest, WeightedMeansRoundHalvesUp) {
  struct Case {
    std::initializer_list<std::pair<int, float>> marks;
    int average;
  } cases[] = {
      {{{80, 1.0f}, {90, 3.0f}}, 88},                // 87.5
      {{{70, 2.0f}, {75, 2.0f}}, 73},                // 72.5
      {{{85, 1.0f}, {86, 1.0f}}, 86},                // 85.5
      {{{0, 1.0f}}, 0},                              // a single 0 is a mark
      {{{97, 5.0f}}, 97},                            // one mark is copied
      {{{-20, 1.0f}, {100, 1.0f}, {4, 2.0f}}, 22},   // 21.5
      {{{60, 0.5f}, {61, 0.25f}, {62, 0.25f}}, 61},  // 60.75
      // 92.5 exactly, but the single-precision sums give S = 73.99999 and
      // SW = 0.8000000119: 92.49999 + 0.50001 stays below 93.
      {{{99, 0.7f}, {47, 0.1f}}, 92},
  };
  for (const Case& c : cases) {
    GradeRecord r = withMarks(c.marks);
    // First case: 80 x 1 + 90 x 3 = 350, divided by 4 is 87.5; adding 0.50001 gives 88.00001,
    // whose floor is 88.
    computeAverage(r, 1, static_cast<int>(c.marks.size()));
    EXPECT_EQ(r.bytes.substr(gradeResultAt(1), 6), int16Bytes(c.average) + "    ") << c.average;
  }
}

TEST(AveragesTest, NoEntriesLeaveTheFieldBlank) {
  GradeRecord r = withMarks({{80, 1.0f}});
  // An old average of 80 is planted so that the blanks must come from the call. The entry in slot
  // 1 is ignored because the count is 0.
  putInt16(r.bytes, 300, 6, 80);
  computeAverage(r, 1, 0);
  EXPECT_EQ(r.bytes.substr(300, 6), "      ");
  EXPECT_EQ(r.bytes.substr(606, 6), "      ");  // period 2 untouched
}

TEST(AveragesTest, StoreAverageRoundsThroughTheSinglePrecisionHalf) {
  GradeRecord r = newStudentGradeRecord();
  struct Case {
    float s, sw;
    int average;
  } cases[] = {{85.5f, 1, 86},
               {85.49f, 1, 85},
               {8749, 100, 87},
               {438, 5, 88},
               {224, 3, 75},
               {-1.5f, 1, -1},
               {2.49998f, 1, 2},
               // S / SW = 59.4999898: in double + 0.50001 gives 59.99999...;
               // a single-precision division would round it up to 60.
               {178.49996948242188f, 3, 59}};
  for (const Case& c : cases) {
    // The cases share one field, so each store must fully replace the last. For -1.5 the sum is
    // -0.99999, and its floor is -1, not 0.
    storeAverage(c.s, c.sw, r, 2);
    EXPECT_EQ(int16At(r.bytes, 606), c.average) << c.s << "/" << c.sw;
    EXPECT_EQ(r.bytes.substr(608, 4), "    ");
  }
  // 0.50001 is the single-precision constant: 0.49999 + it reaches 1.
  storeAverage(0.49999f, 1, r, 1);
  EXPECT_EQ(int16At(r.bytes, 300), 1);
  storeAverage(0.49998f, 1, r, 1);
  EXPECT_EQ(int16At(r.bytes, 300), 0);
}

TEST(AveragesTest, TheSemesterFieldIsTwoBytesWide) {
  GradeRecord r = newStudentGradeRecord();
  // The filler right behind the field would be damaged if period 4 were written six bytes wide
  // like periods 1 and 2.
  r.bytes.replace(620, 20, std::string(20, 'z'));
  storeAverage(438, 5, r, 4);
  // 438 / 5 = 87.6 rounds to 88, which is 0x58, stored low byte first.
  EXPECT_EQ(r.bytes.substr(618, 2), std::string("\x58\x00", 2));
  EXPECT_EQ(r.bytes.substr(620, 20), std::string(20, 'z'));
  storeAverage(0, 0, r, 4);
  EXPECT_EQ(r.bytes.substr(618, 2), "  ");
  EXPECT_EQ(r.bytes.substr(612, 6), "      ");
}

}  // namespace
}  // namespace quorvel
