// The real program under a file-size limit (ulimit -f): the write that
// crosses it fails with a message naming the file, the terminal is given
// back and the exit status is 1, instead of a kill by SIGXFSZ.
#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

class FileSizeLimitTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(FileSizeLimitTest, AWritePastTheLimitEndsTheProgramWithAMessage) {
  // 1 block of 512 bytes: the 640-byte title record of a new class's grade
  // file crosses it.
  TmuxSession session("sh -c 'ulimit -f 1; exec " + std::string(QUORVEL_BINARY) + "'", dataDir(),
                      80, 25);
  ASSERT_TRUE(session.startNewClass(2)) << session.capture();
  EXPECT_EQ(session.waitForExit(), 1) << session.capture();
  ASSERT_TRUE(session.waitFor("quorvel: GRADE2.GDS: cannot write: file too large"))
      << session.capture();
  // The terminal was given back: the message stands on a plain screen, not
  // in the program's menu.
  EXPECT_EQ(session.capture().find("MAIN MENU"), std::string::npos) << session.capture();
}

}  // namespace
}  // namespace quorvel
