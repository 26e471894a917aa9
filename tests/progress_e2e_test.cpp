// A progress report printed by the real program in a real terminal (tmux).
#include <gtest/gtest.h>

#include "tests/progress_report_fixtures.h"
#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

// Drives the program through one progress report, from the main menu to the exit, then compares
// the file it printed with the expected bytes. The class and school data are written first, and
// each key goes out only after its prompt has shown. Without tmux the test is skipped.
class ProgressEndToEndTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ProgressEndToEndTest, OneReportWithTwoComments) {
  reports::writeReportClass(reports::algebraClass());
  reports::writeCentralHigh();
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  session.send("8");
  ASSERT_TRUE(session.waitFor("CLASS (1-7)")) << session.capture();
  session.send("3 Enter");
  ASSERT_TRUE(session.waitFor("DO YOU NEED TO ENTER NEW INFORMATION")) << session.capture();
  session.send("n Enter");
  ASSERT_TRUE(session.waitFor("MARKING PERIOD 1 OR 2")) << session.capture();
  session.send("1 Enter");
  ASSERT_TRUE(session.waitFor("CLASS TITLE ?")) << session.capture();
  // The quotes keep the title one send-keys argument; split in two, it would lose its blank.
  session.send("'algebra I' Enter");
  ASSERT_TRUE(session.waitFor("DATE eg. 10/9/86 ?")) << session.capture();
  session.send("10/9/90 Enter");
  ASSERT_TRUE(session.waitFor("WHAT IS THE HIGHEST PERCENTAGE GRADE")) << session.capture();
  session.send("85 Enter");
  ASSERT_TRUE(session.waitFor("INDIVIDUALIZED COMMENTS?")) << session.capture();
  session.send("y Enter");
  ASSERT_TRUE(session.waitFor("SET PRINTER.....PRESS ANY KEY WHEN READY")) << session.capture();
  session.send("x");
  ASSERT_TRUE(session.waitFor("SELECT UP TO FOUR COMMENTS FOR")) << session.capture();
  // Adams's 82 lies under the 85 typed above.
  EXPECT_NE(session.capture().find("ADAMS,JOHN       AVERAGE => 82%  ABSENT => 2 TARDY => 1"),
            std::string::npos)
      << session.capture();
  session.send("Space Space");
  // The line break and 14 blanks match these words only where they start at column 15 of a screen
  // line, not elsewhere on the screen.
  ASSERT_TRUE(session.waitFor("\n" + std::string(14, ' ') + "DOING VERY WELL"))
      << session.capture();
  session.send("Up Up Up Space");
  ASSERT_TRUE(session.waitFor("(1) PRINT ANOTHER COPY")) << session.capture();
  session.send("3 Enter");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  // Read after the exit, when the printout is complete. The whole file must match, so a second
  // copy or another student's report in it would fail.
  EXPECT_EQ(
      visible(fileBytes("printouts/printout-000001.prn")),
      visible(reports::printerBytes(std::string(reports::kRunStart) + reports::kAdamsReport)));
}

}  // namespace
}  // namespace quorvel
