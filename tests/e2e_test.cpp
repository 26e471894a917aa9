// The real program in a real terminal (tmux), driven as a user would.
#include <gtest/gtest.h>
#include <signal.h>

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
  session.send("Enter");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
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
  ASSERT_TRUE(session.waitFor("<strike any key when ready>")) << session.capture();
  session.send("Enter");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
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
