#include "records/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/failure.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class RecordFileTest : public DataDirTest {};

TEST_F(RecordFileTest, AMissingFileIsCreatedEmptyForItsOwnerOnly) {
  RecordFile file("CLASS3.GDS", 50);
  EXPECT_EQ(file.recordCount(), 0);
  struct stat st;
  ASSERT_EQ(stat("CLASS3.GDS", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RecordFileTest, RecordsPastTheEndReadAsZeroBytes) {
  for (size_t length : {50u, 128u, 640u}) {
    RecordFile file("F" + std::to_string(length) + ".GDS", length);
    for (int n = 1; n <= 4; ++n) file.write(n, std::string(length, static_cast<char>('a' + n)));
    EXPECT_EQ(file.read(5), std::string(length, '\0'));
    EXPECT_EQ(file.read(4), std::string(length, 'e'));
  }
  // The tail of a partly present record reads as zeros.
  writeFileBytes("PART.GDS", "abc");
  RecordFile part("PART.GDS", 6);
  EXPECT_EQ(part.read(1), std::string("abc\0\0\0", 6));
}

TEST_F(RecordFileTest, WritesGoToTheFileAtOnceAndExtendIt) {
  RecordFile file("COUNT.GDS", 6);
  file.write(3, "abcdef");
  EXPECT_EQ(fileBytes("COUNT.GDS"), std::string(12, '\0') + "abcdef");
  file.write(1, "123456");
  EXPECT_EQ(fileBytes("COUNT.GDS").substr(0, 6), "123456");
}

TEST_F(RecordFileTest, AFileThatCannotBeOpenedIsAFailureNamingIt) {
  std::filesystem::create_directory("GRADE1.GDS");
  try {
    RecordFile file("GRADE1.GDS", 640);
    FAIL() << "opened a directory";
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("GRADE1.GDS"), std::string::npos) << f.what();
  }
}

TEST_F(RecordFileTest, ReplacingAFileIsAllOrNothing) {
  writeFileBytes("CLASS2.GDS", "old-old-");
  replaceRecordFile("CLASS2.GDS", 4, {"new1", "new2", "new3"});
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "new1new2new3");
  // When the new file cannot be written, the old one stays whole.
  std::filesystem::create_directory("CLASS2.GDS.new");
  EXPECT_THROW(replaceRecordFile("CLASS2.GDS", 4, {"lost"}), Failure);
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "new1new2new3");
}

TEST(Fields, EncodeLeftJustifiedLittleEndian) {
  std::string r(12, '\0');
  putInt16(r, 0, 3, 1);
  EXPECT_EQ(r.substr(0, 3), std::string("\x01\x00\x20", 3));
  putInt16(r, 3, 3, -1);
  EXPECT_EQ(r.substr(3, 3), "\xff\xff\x20");
  EXPECT_EQ(int16At(r, 3), -1);
  putInt16(r, 6, 2, 8224);
  EXPECT_TRUE(isBlankInt16(r, 6));
  EXPECT_EQ(kBlankInt16, 8224);
  setText(r, 0, 4, "AB");
  EXPECT_EQ(r.substr(0, 4), "AB  ");
  setText(r, 0, 4, "ABCDEF");
  EXPECT_EQ(r.substr(0, 4), "ABCD");
  setTextRight(r, 4, 4, "7");
  EXPECT_EQ(textAt(r, 4, 4), "   7");
  putReal32(r, 6, 6, 1.0f);
  EXPECT_EQ(r.substr(6, 6), std::string("\x00\x00\x80\x3f  ", 6));
  EXPECT_EQ(real32At(r, 6), 1.0f);
  setText(r, 0, 6, "X");
  EXPECT_EQ(trimmedTextAt(r, 0, 6), "X");
}

TEST_F(RecordFileTest, DeletingAClassRemovesOnlyItsFiles) {
  const char* files[] = {"CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS",  "atten3.GDS",
                         "ABCD3.GDS",  "CLASS4.GDS", "GRADE4.GDS",  "COUNT.GDS",
                         "INFO.GDS",   "CLASS3.TXT", "XCLASS3.GDS", "class3.gds"};
  for (const char* f : files) writeFileBytes(f, "x");
  deleteClassFiles('3');
  for (const char* gone :
       {"CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS", "atten3.GDS", "ABCD3.GDS", "class3.gds"}) {
    EXPECT_FALSE(fileExists(gone)) << gone;
  }
  for (const char* kept :
       {"CLASS4.GDS", "GRADE4.GDS", "COUNT.GDS", "INFO.GDS", "CLASS3.TXT", "XCLASS3.GDS"}) {
    EXPECT_TRUE(fileExists(kept)) << kept;
  }
  deleteClassFiles('3');  // nothing left to delete is no failure
  EXPECT_EQ(classFileName('3'), "CLASS3.GDS");
  EXPECT_EQ(attendanceFileName('5'), "atten5.GDS");
}

}  // namespace
}  // namespace quorvel
