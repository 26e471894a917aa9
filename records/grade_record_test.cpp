/*
 * Compares the accessors' results with byte strings from separate helpers, so a shifted offset, a
 * wrong width or a changed byte order shows as a mismatch. Within a test, later expectations build
 * on earlier writes to the same record, so the order of the steps matters.
 */
#include "records/grade_record.h"

#include <gtest/gtest.h>

#include "records/class_counts.h"
#include "tests/record_bytes.h"

namespace quorvel {
namespace {

TEST(GradeRecordTest, EntriesAndDescriptionsAreEncodedAsLaidOut) {
  GradeEntry e = makeEntry("10/3", "Q", 87, 2.5f);
  EXPECT_EQ(e.bytes, gradeEntryBytes("10/3", 'Q', 87, 2.5f));
  EXPECT_EQ(entryDate(e), "10/3 ");
  setEntryValue(e, std::nullopt);
  EXPECT_EQ(e.bytes, gradeEntryBytes("10/3", 'Q', std::nullopt, 2.5f));
  // Date, identifier and weight all differ from those of e, so the check below shows that only the
  // two grade bytes are copied.
  GradeEntry from = makeEntry("1/1", "", -2, 1);
  copyEntryValue(e, from);
  EXPECT_EQ(e.bytes, gradeEntryBytes("10/3", 'Q', -2, 2.5f));

  NoteRecord counter;
  setNoteCounter(counter, 300);
  // 300 does not fit in one byte, so both counter bytes are exercised; the other 58 of the 60 stay
  // zero.
  EXPECT_EQ(counter.bytes, int16Bytes(300) + std::string(58, '\0'));
  EXPECT_EQ(noteCounter(counter), 300);
  NoteRecord note;
  setNoteText(note, std::string(60, 'x'));
  EXPECT_EQ(note.bytes, std::string(57, 'x') + std::string(3, '\0'));
  note.bytes.replace(0, 6, "ESSAY ");
  EXPECT_EQ(noteText(note), "ESSAY " + std::string(51, 'x'));  // the spare bytes are not text
}

TEST(GradeRecordTest, ResultFieldsAndColumnCounts) {
  GradeRecord title{newTitleRecordBytes()};
  EXPECT_EQ(storedColumnCount(title, 2), 0);
  setColumnCount(title, 2, 7);
  EXPECT_EQ(title.bytes.substr(606, 6), int16Bytes(7) + "    ");
  title.bytes.replace(300, 2, "  ");
  EXPECT_EQ(storedColumnCount(title, 1), std::nullopt);

  GradeRecord student{newStudentGradeRecordBytes()};
  EXPECT_FALSE(hasMark(student, 3));
  setMark(student, 3, 91);
  setResultWeight(student, 3, 0.5f);
  EXPECT_EQ(student.bytes.substr(612, 6), int16Bytes(91) + real32Bytes(0.5f));
  EXPECT_EQ(markOf(student, 3), 91);
  setResult(student, 3, std::nullopt);  // the whole field, weight too
  EXPECT_EQ(student.bytes.substr(612, 6), "      ");
  setResult(student, 4, 77);  // the semester field is 2 bytes
  // Reads two bytes past the field to show that the spare bytes were not blanked.
  EXPECT_EQ(student.bytes.substr(618, 4), int16Bytes(77) + std::string(2, '\0'));
}

TEST(GradeRecordTest, ClassCountersKeepTheirUnusedBytes) {
  // The explicit length 6 keeps the zero bytes, at which a plain literal would end.
  std::string record("\x01\x00\x02\x00zz", 6);
  encodeClassCounts(record, ClassCounts{300, 2});
  EXPECT_EQ(record, int16Bytes(300) + int16Bytes(2) + "zz");
  const ClassCounts counts = decodeClassCounts(record);
  EXPECT_EQ(counts.studentCount, 300);
  EXPECT_EQ(counts.lastSlot, 2);
}

}  // namespace
}  // namespace quorvel
