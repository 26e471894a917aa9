// The real program in a real terminal (tmux), driven as a user would.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string_view>
#include <thread>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

class EndToEndTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(EndToEndTest, StartsShowsTheMenuAndLeavesWithStatusZero) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.waitFor("<strike any key when ready>")) << session.capture();
  EXPECT_NE(session.capture().find("PERCENTAGE GRADES.  Secondary-University applications"),
            std::string::npos);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  std::string menu = session.capture();
  EXPECT_NE(
      menu.find("(0) INITIAL INPUT FOR A NEW CLASS...(caution this will erase an existing class)"),
      std::string::npos)
      << menu;
  EXPECT_NE(menu.find("MAIN MENU"), std::string::npos);
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
}

TEST_F(EndToEndTest, ASmallWindowAsksToBeEnlarged) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 24);
  ASSERT_TRUE(session.waitFor("at least 80 x 25")) << session.capture();
  session.resize(80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
}

TEST_F(EndToEndTest, ATeacherStartsAClassWithOneStudent) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.startNewClass(1)) << session.capture();
  ASSERT_TRUE(session.waitFor("STUDENT # ?")) << session.capture();
  session.send("42 Enter Smith Enter Ann Enter 101 Enter a Enter 12 Enter");
  ASSERT_TRUE(session.waitFor("ENTER DATA FOR STUDENT  2")) << session.capture();
  session.send("'*' Enter");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  EXPECT_EQ(fileBytes("CLASS1.GDS").substr(0, 33), "00042    SMITH,ANN        101 A12");
  EXPECT_EQ(fileBytes("COUNT.GDS"), std::string("\x01\x00\x02\x00\x00\x00", 6));
}

// tmux with TERM=xterm-256color sends Home and End as sequences the terminal
// description does not know; a Latin-1 byte is no UTF-8; Ctrl-S would stop
// the terminal's output if flow control were on. None of them may put
// characters into an answer or hold up the keys after them.
TEST_F(EndToEndTest, KeysOfAnyTerminalArriveAsTyped) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.startNewClass(1)) << session.capture();
  ASSERT_TRUE(session.waitFor("STUDENT # ?")) << session.capture();
  session.send("4 Home End IC PPage F5 2 Enter");
  ASSERT_TRUE(session.waitFor("LAST NAME ?")) << session.capture();
  session.send("-H e9");  // a lone Latin-1 byte: e acute
  session.send("-l ABCDE");
  session.send("Enter");
  ASSERT_TRUE(session.waitFor("FIRST NAME ?")) << session.capture();
  session.send("C-s Ann Home Enter");
  ASSERT_TRUE(session.waitFor("HOMEROOM ?")) << session.capture();
  // ESC pressed alone is the ESC key: it erases what was typed.
  session.send("99 Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session.send("101 Enter a Enter 12 Enter");
  ASSERT_TRUE(session.waitFor("ENTER DATA FOR STUDENT  2")) << session.capture();
  session.send("'*' Enter");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  // At a menu: Home at the grade section's first menu leaves it, whole.
  session.send("7");
  ASSERT_TRUE(session.waitFor("RETURN TO THE MAIN MENU")) << session.capture();
  session.send("Home");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  session.send("End");  // not a menu key: the session ends
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  EXPECT_EQ(fileBytes("CLASS1.GDS").substr(0, 33),
            "00042    \x82"
            "ABCDE,ANN       101 A12");
}

TEST_F(EndToEndTest, AMarkChangedInTheEditorShowsItsNewAverage) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  // Waits for `wait` on the screen and types `keys`. Menu B plays its tone
  // before it discards the keys typed ahead, so its answer waits for the
  // tone to end.
  auto step = [&](const char* wait, const std::string& keys) {
    if (!session.waitFor(wait)) {
      ADD_FAILURE() << wait << "\n" << session.capture();
      return false;
    }
    if (std::string_view(wait) == "MENU B") usleep(600 * 1000);
    session.send(keys);
    return true;
  };
  ASSERT_TRUE(session.startNewClass(1)) << session.capture();
  ASSERT_TRUE(step("STUDENT # ?", "42 Enter Smith Enter Ann Enter 101 Enter a Enter 12 Enter"));
  ASSERT_TRUE(step("ENTER DATA FOR STUDENT  2", "'*' Enter"));
  // A column with one mark of 85.
  ASSERT_TRUE(step("TOUCH THE KEY OF YOUR CHOICE", "7"));
  ASSERT_TRUE(step("MENU A", "1"));
  ASSERT_TRUE(step("CLASS (1-7)", "1 Enter"));
  ASSERT_TRUE(step("MENU B", "1"));
  ASSERT_TRUE(step("DATE IN FORM OF MONTH/DAY", "9/21 Enter"));
  ASSERT_TRUE(step("ENTER A SINGLE LETTER", "T Enter"));
  ASSERT_TRUE(step("WEIGHT (use 1-999", "1 Enter"));
  ASSERT_TRUE(step("Enter a note that will describe", "Enter"));
  ASSERT_TRUE(step("1. ENTER PERCENTS OR 2. ENTER RAW SCORES", "1 Enter"));
  ASSERT_TRUE(step("SAME GRADE FOR ALL STUDENTS", "N Enter"));
  ASSERT_TRUE(step("ENTER THE GRADE FOR STUDENT", "85 Enter"));
  // The editor: column 1 of student 1 becomes 90.
  ASSERT_TRUE(step("MENU B", "5"));
  ASSERT_TRUE(step("(1) EDIT ENTRIES FOR INDIVIDUAL STUDENTS", "1 Enter"));
  ASSERT_TRUE(step("(JUST ENTER TO QUIT EDIT)", "1 Enter"));
  ASSERT_TRUE(step("are still available", "1 Enter"));
  ASSERT_TRUE(step("select one of the following:", "4 Enter"));
  ASSERT_TRUE(step("change to ...", "90 Enter"));
  ASSERT_TRUE(session.waitFor("AVERAGE =  90")) << session.capture();
  session.send("x");
  ASSERT_TRUE(step("(JUST ENTER TO QUIT EDIT)", "Enter"));
  // The viewing screen shows the new average.
  ASSERT_TRUE(step("MENU B", "4"));
  ASSERT_TRUE(step("ENTER STUDENT LINE #", "1 Enter"));
  ASSERT_TRUE(session.waitFor("LINE # =>  1 SMITH,ANN")) << session.capture();
  const std::string view = session.capture();
  EXPECT_NE(view.find("9/21  T 1   => 90"), std::string::npos) << view;
  EXPECT_NE(view.find("AVERAGE =  90"), std::string::npos) << view;
  session.send("x");
  ASSERT_TRUE(step("ENTER STUDENT LINE #", "Enter"));
  ASSERT_TRUE(step("MENU B", "x"));
  ASSERT_TRUE(step("TOUCH THE KEY OF YOUR CHOICE", "Escape"));
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  const std::string grades = fileBytes("GRADE1.GDS");
  ASSERT_EQ(grades.size(), 2u * 640);
  EXPECT_EQ(grades.substr(640, 8), std::string("9/21 TZ\0", 8));  // 90 = 0x5A
  EXPECT_EQ(grades.substr(640 + 300, 6), std::string("Z\0    ", 6));
}

TEST_F(EndToEndTest, ACalendarIsPrintedToTheFolderOfPrintouts) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  session.send("c");
  ASSERT_TRUE(session.waitFor("YEAR ?")) << session.capture();
  session.send("1995 Enter");
  ASSERT_TRUE(session.waitFor("SET PRINTER & STRIKE ANY KEY WHEN READY")) << session.capture();
  session.send("x");
  ASSERT_TRUE(session.waitFor("ANOTHER YEAR?")) << session.capture();
  session.send("n");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  const std::string start = "\r\n" + std::string(37, ' ') + "1995\r\n  \xc9";  // CP437 corner
  EXPECT_EQ(fileBytes("printouts/printout-000001.prn").substr(0, start.size()), start);
}

TEST_F(EndToEndTest, AFailureEndsTheProgramNamingItWithStatusOne) {
  // Class 3 claims 70 students: the counters file is damaged.
  writeFileBytes("COUNT.GDS", std::string(12, '\0') + std::string("\x46\x00\x02\x00\x00\x00", 6));
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  session.send("1");
  ASSERT_TRUE(session.waitFor("CLASS (1-7)")) << session.capture();
  session.send("3 Enter");
  EXPECT_EQ(session.waitForExit(), 1) << session.capture();
  std::string screen = session.capture();
  EXPECT_NE(screen.find("quorvel: damaged file COUNT.GDS"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("CLASS (1-7)"), std::string::npos) << "the terminal was not restored";
}

TEST_F(EndToEndTest, SigtermRestoresTheTerminal) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 100, 30);
  ASSERT_TRUE(session.waitFor("<strike any key when ready>")) << session.capture();
  int pid = session.programPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(session.waitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace quorvel
