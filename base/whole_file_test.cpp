/*
 * Replaces real files and checks what is left on the disk: the content, the mode and no temporary,
 * both after success and after a failure at the create or the rename.
 */
#include "base/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/failure.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class WholeFileTest : public DataDirTest {};

TEST_F(WholeFileTest, ReplacesTheFileWithTheModeAskedFor) {
  // The old content is the longer one, so a leftover tail of it would show.
  writeFileBytes("sheet.pdf", "old and longer");
  replaceWholeFile("sheet.pdf", "new", 0600);
  EXPECT_EQ(fileBytes("sheet.pdf"), "new");
  struct stat st;
  ASSERT_EQ(::stat("sheet.pdf", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fileExists("sheet.pdf.new"));
  // With no bytes the write loop is skipped, yet the file must still appear.
  replaceWholeFile("empty.csv", "", 0666);
  EXPECT_TRUE(fileExists("empty.csv"));
  EXPECT_EQ(fileBytes("empty.csv"), "");
}

TEST_F(WholeFileTest, AFailureNamesTheFileAndItsReasonAndLeavesNothingBehind) {
  struct Case {
    const char* path;
    std::string message;
    int error;
  };
  std::filesystem::create_directory("folder");
  writeFileBytes("folder/kept", "x");
  const Case cases[] = {
      {"no/such/out.pdf", "no/such/out.pdf.new: cannot create: No such file or directory", ENOENT},
      // Where the file would go stands a folder that is not empty.
      {"folder", "folder: cannot replace: Is a directory", EISDIR},
  };
  for (const Case& c : cases) {
    try {
      replaceWholeFile(c.path, "bytes", 0600);
      // Not FAIL, which would return and leave the next case untried.
      ADD_FAILURE() << c.path << " was written";
    } catch (const Failure& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.error(), c.error) << c.path;
    }
    // In the first case the temporary was never created; in the second it was written, and the
    // failed rename must remove it.
    EXPECT_FALSE(fileExists(wholeFileTemporary(c.path))) << c.path;
  }
  EXPECT_EQ(fileBytes("folder/kept"), "x");
}

}  // namespace
}  // namespace quorvel
