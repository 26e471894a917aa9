// A printer that is a named pipe (QUORVEL_PRINTER names a FIFO), with the
// real program in tmux: a reader that stops in the middle of a printout, or
// none at all, is a printer not ready with its dialogue; S goes back, and the
// program ends as it should, its terminal restored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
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
  // The reader takes a pipe of one page (4,096 bytes), waits until the
  // printout has filled it, and goes away without reading: the rest of the
  // printout meets no reader.
  const int fd = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // before the writer
  ASSERT_GE(fd, 0);
  const int size = ::fcntl(fd, F_SETPIPE_SZ, 4096);
  ASSERT_GT(size, 0);
  std::thread reader([fd, size] {
    // Full (a pipe of one page takes a little less than a page when the
    // writes do not fill it exactly): the writer waits for room.
    for (int waited = 0; waited < 1000; ++waited) {
      int held = 0;
      if (::ioctl(fd, FIONREAD, &held) != 0 || held > size / 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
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
