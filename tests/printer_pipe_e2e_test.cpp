// A printer that is a named pipe (QUORVEL_PRINTER names a FIFO), with the
// real program in tmux: a reader that stops in the middle of a printout, or
// none at all, is a printer not ready with its dialogue; S goes back, and the
// program ends as it should, its terminal restored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

const std::string kNotReady = "CHECK PRINTER....... STRIKE ANY KEY WHEN READY";
const std::string kMenu = "TOUCH THE KEY OF YOUR CHOICE";

class PrinterPipeEndToEndTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    pipe_ = dataDir() + "/printer";
    ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
  }

  // Prints the calendar of 1995 (4,446 bytes); true when the dialogue of a
  // printer not ready came, S was struck, and the program is back at its
  // main menu.
  bool printCalendarAndStop(TmuxSession& session) {
    if (!session.reachMainMenu()) return false;
    session.send("c");
    if (!session.answer("YEAR ?", "1995 Enter")) return false;
    if (!session.answer("SET PRINTER & STRIKE ANY KEY WHEN READY", "x")) return false;
    if (!session.answer(kNotReady, "s")) return false;
    if (!session.answer("ANOTHER YEAR?", "n")) return false;
    return session.waitFor(kMenu);
  }

  // Ends the program from its main menu: status 0, the screen of the shell
  // back (the program's screen gone).
  void leave(TmuxSession& session) {
    session.send("Escape");
    EXPECT_EQ(session.waitForExit(), 0) << session.capture();
    EXPECT_EQ(session.capture().find(kMenu), std::string::npos) << session.capture();
  }

  std::string pipe_;
};

TEST_F(PrinterPipeEndToEndTest, AReaderThatStopsMidPrintoutGivesTheDialogue) {
  // The reader takes a pipe of one page (4,096 bytes), reads a little once
  // the printout has filled it, and goes away: the rest of the printout
  // meets no reader.
  std::thread reader([this] {
    const int fd = ::open(pipe_.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fcntl(fd, F_SETPIPE_SZ, 4096);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    char bytes[100];
    [[maybe_unused]] ssize_t n = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
  });
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25, "QUORVEL_PRINTER=" + pipe_);
  const bool stopped = printCalendarAndStop(session);
  reader.join();
  ASSERT_TRUE(stopped) << session.capture();
  leave(session);
}

TEST_F(PrinterPipeEndToEndTest, APipeThatNoOneReadsGivesTheDialogueAtOnce) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25, "QUORVEL_PRINTER=" + pipe_);
  ASSERT_TRUE(printCalendarAndStop(session)) << session.capture();
  leave(session);
  struct stat st;
  ASSERT_EQ(::lstat(pipe_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace quorvel
