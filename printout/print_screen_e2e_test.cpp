// Print screen in the real program in a real terminal: Ctrl-P at the main
// menu leaves the screen as a printout, raw and as a PDF.
#include <gtest/gtest.h>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

class PrintScreenEndToEndTest : public DataDirTest {};

TEST_F(PrintScreenEndToEndTest, CtrlPAtTheMainMenuPrintsTheScreen) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  session.send("C-p");
  session.send("c");  // the menu still answers
  ASSERT_TRUE(session.waitFor("YEAR ?")) << session.capture();
  session.send("0 Enter");
  ASSERT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  const std::string prn = fileBytes("printouts/printout-000001.prn");
  EXPECT_NE(prn.find("\r\n(4) PRINT OUT A CLASS SHEET\r\n"), std::string::npos) << visible(prn);
  EXPECT_EQ(fileBytes("printouts/printout-000001.pdf").substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace quorvel
