/*
 * These tests run replaceWholeFile, readWholeFile and readWholeFileIfExists against the real file
 * system, in the working folder that DataDirTest provides. Each test makes its files there by
 * relative name, calls the code and then compares bytes, mode bits, messages and the list of names
 * left behind. The failure cases are tables in which reaching ADD_FAILURE means that the call did
 * not throw.
 */
#include "records/whole_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/failure.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class WholeFileTest : public DataDirTest {};

mode_t modeOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(WholeFileTest, ReplacesTheFileKeepingItsModeAndMakesANewOneForItsOwnerOnly) {
  writeFileBytes("sheet.pdf", "old and longer");
  ::chmod("sheet.pdf", 0640);
  replaceWholeFile(realFileSystem(), "sheet.pdf", "new");
  EXPECT_EQ(fileBytes("sheet.pdf"), "new");
  EXPECT_EQ(modeOf("sheet.pdf"), 0640u);
  // With no umask the mode passed at creation arrives unaltered, so 0600 below can come only from
  // the code and not from the settings of whoever runs the test.
  const mode_t umask = ::umask(0);
  replaceWholeFile(realFileSystem(), "empty.csv", "");
  ::umask(umask);
  EXPECT_EQ(fileBytes("empty.csv"), "");
  EXPECT_EQ(modeOf("empty.csv"), 0600u);
  // A temporary file left in the folder would show up as a third name.
  EXPECT_EQ(filesOfFolder(), (std::vector<std::string>{"empty.csv", "sheet.pdf"}));
}

TEST_F(WholeFileTest, AFailureNamesTheFileAndItsReasonAndLeavesNothingBehind) {
  struct Case {
    const char* path;
    std::string message;
    // The errno carried by the Failure; 0 where the refusal rests on the kind of file and not on a
    // failed system call.
    int error;
  };
  std::filesystem::create_directory("folder");
  writeFileBytes("folder/kept", "x");
  const Case cases[] = {
      {"no/such/out.pdf", "no/such/out.pdf: cannot create: No such file or directory", ENOENT},
      {"folder", "folder: cannot replace: it is a folder", 0},
  };
  for (const Case& c : cases) {
    try {
      replaceWholeFile(realFileSystem(), c.path, "bytes");
      ADD_FAILURE() << c.path << " was written";
    } catch (const Failure& e) {
      EXPECT_EQ(e.what(), c.message);
      EXPECT_EQ(e.error(), c.error) << c.path;
    }
  }
  EXPECT_EQ(filesOfFolder(), (std::vector<std::string>{"folder"}));
  EXPECT_EQ(fileBytes("folder/kept"), "x");
}

TEST_F(WholeFileTest, ReadingWholeNamesTheFileWhenItCannotAndTellsMissingFromUnreadable) {
  writeFileBytes("big.csv", std::string(100, 'x'));
  std::filesystem::create_directory("folder");
  ::mkfifo("pipe", 0600);
  ::symlink("big.csv", "link");
  // The limit is inclusive: 100 bytes pass a limit of 100, while the first case below refuses them
  // at 99.
  EXPECT_EQ(readWholeFile(realFileSystem(), "big.csv", 100), std::string(100, 'x'));
  EXPECT_EQ(readWholeFileIfExists(realFileSystem(), "none", 100), std::nullopt);
  struct Case {
    const char* path;
    size_t limit;
    const char* message;
  };
  const Case cases[] = {
      {"big.csv", 99, "big.csv: is larger than 99 bytes, far more than a data file can hold"},
      {"folder", 100, "folder: not a regular file (a folder)"},
      {"pipe", 100, "pipe: not a regular file (a FIFO)"},
      {"link", 100, "link: not a regular file (a symbolic link)"},
  };
  // The pipe has no writer, so an open that waited for one would hang here.
  for (const Case& c : cases) {
    try {
      readWholeFileIfExists(realFileSystem(), c.path, c.limit);
      ADD_FAILURE() << c.path << " was read";
    } catch (const Failure& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace quorvel
