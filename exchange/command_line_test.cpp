// The exchange operations through the program's own command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "console/headless.h"
#include "roru/student_entry.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// Starts the built program through the shell, so that argument parsing, exit status and both
// output streams are tested as a user meets them.
class ExchangeCommandLineTest : public DataDirTest {
 protected:
  // Runs the program with `args`; returns its exit status.
  int quorvel(const std::string& args) {
    // Each run overwrites out.txt and err.txt, so a test must look at them before the next run.
    // Input from /dev/null gives end of file at once instead of waiting for a keyboard.
    const std::string command =
        std::string(QUORVEL_BINARY) + " " + args + " > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    // A program ended by a signal has no exit status; -1 keeps that apart from every status it
    // could return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ExchangeCommandLineTest, ImportAndExportRunBesideTheProgram) {
  HeadlessConsole h;
  h.terminal.type("1\r").type("*\r");
  startNewClass(h.con, 'Y');
  writeFileBytes("list.csv", "Last Name,First Name\r\nSmith,Ann\r\n");

  EXPECT_EQ(quorvel("--import-roster 1 list.csv"), 0) << fileBytes("err.txt");
  EXPECT_EQ(fileBytes("out.txt"), "class 1: added 1 students, lines 1 to 1\n");
  writeFileBytes("quiz.csv", "Last Name,First Name,Quiz\r\nSmith,Ann,17\r\n");
  EXPECT_EQ(quorvel("--import-marks 1 2 quiz.csv --column Quiz --date 1/9 --type Q --weight 1 "
                    "--raw-scores 20"),
            0)
      << fileBytes("err.txt");
  EXPECT_EQ(fileBytes("out.txt"),
            "class 1 period 2: added the column 1/9 Q weight 1, raw scores of 20 points, 1 mark\n");
  EXPECT_EQ(quorvel("--export 1 --period 2 -o -"), 0) << fileBytes("err.txt");
  // 17 of 20 raw points appear as 85. The name is quoted because it contains the separator.
  EXPECT_NE(fileBytes("out.txt").find("\r\n1,,\"SMITH,ANN\",,,,85,85,0,0\r\n"), std::string::npos)
      << fileBytes("out.txt");
  EXPECT_EQ(quorvel("--export 1 -o marks.xlsx ."), 0) << fileBytes("err.txt");
  // An xlsx workbook is a zip archive, which begins with "PK".
  EXPECT_EQ(fileBytes("marks.xlsx").substr(0, 2), "PK");
  EXPECT_EQ(quorvel("--export 1"), 0);
  EXPECT_NE(fileBytes("class1.csv").find("1,,\"SMITH,ANN\""), std::string::npos)
      << fileBytes("class1.csv");

  EXPECT_EQ(quorvel("--help"), 0);
  EXPECT_NE(
      fileBytes("out.txt").find("quorvel --import-roster CLASS FILE.csv [FOLDER] [--dry-run]"),
      std::string::npos);
  EXPECT_NE(
      fileBytes("out.txt").find("quorvel --export CLASS [--format csv|xlsx] [-o FILE] [FOLDER]"),
      std::string::npos);
  // Wrong usage exits with 2, a refused value with 1.
  EXPECT_EQ(quorvel("--export"), 2);
  EXPECT_NE(fileBytes("err.txt").find("usage: quorvel --export"), std::string::npos);
  EXPECT_EQ(quorvel("--import-roster 9 list.csv"), 1);
  EXPECT_EQ(fileBytes("err.txt"), "quorvel: the class must be a number from 1 to 7, not \"9\"\n");
}

}  // namespace
}  // namespace quorvel
