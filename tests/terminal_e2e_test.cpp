// The real program on real terminals (tmux): the keys of any terminal, any
// locale, and how it starts and ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

class TerminalEndToEndTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  // Waits for `text`, then types `keys` (tmux key names); false, with the
  // screen in the test's failure, when the text does not come. Menu B plays
  // its tone before it discards the keys typed ahead, so its answer waits
  // for the tone to end.
  bool step(TmuxSession& session, const std::string& text, const std::string& keys) {
    if (!session.waitFor(text)) {
      ADD_FAILURE() << "no " << text << " on the screen:\n" << session.capture();
      return false;
    }
    if (text == "MENU B") usleep(600 * 1000);
    session.send(keys);
    return true;
  }
};

// The keypad's keys in application mode as xterm sends them (ESC O and a
// letter), each digit of `mark` and then Enter, as tmux send-keys -H bytes.
std::string keypadMark(std::string_view mark) {
  std::string keys = "-H";
  for (char digit : mark) keys += " 1b 4f " + std::to_string(70 + (digit - '0'));
  return keys + " 1b 4f 4d";
}

std::string mark16(int mark) {
  return std::string{static_cast<char>(mark & 0xFF), static_cast<char>(mark >> 8)};
}

// Under TERM=xterm-256color: marks typed on the keypad are stored, Shift-Up
// moves through the descriptions as Up does, and ESC typed together with a
// name (as tmux delivers them) erases what was typed before it and keeps
// the name.
TEST_F(TerminalEndToEndTest, KeypadMarksShiftUpAndEscapeWithTextArriveAsTyped) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.startNewClass(1)) << session.capture();
  const std::string students[] = {"41 Enter ABC Escape SMITH", "42 Enter Jones", "43 Enter Brown",
                                  "44 Enter White"};
  for (int i = 0; i < 4; ++i) {
    const std::string asked =
        i == 0 ? "STUDENT # ?" : "ENTER DATA FOR STUDENT  " + std::to_string(i + 1);
    ASSERT_TRUE(step(session, asked, students[i] + " Enter Ann Enter 101 Enter a Enter 12 Enter"));
  }
  ASSERT_TRUE(step(session, "ENTER DATA FOR STUDENT  5", "'*' Enter"));
  // A column of marks typed on the keypad, then a second column.
  ASSERT_TRUE(step(session, "TOUCH THE KEY OF YOUR CHOICE", "7"));
  ASSERT_TRUE(step(session, "MENU A", "1"));
  ASSERT_TRUE(step(session, "CLASS (1-7)", "1 Enter"));
  const char* marks[] = {"85", "90", "100", "7"};
  const char* names[] = {"SMITH,ANN", "JONES,ANN", "BROWN,ANN", "WHITE,ANN"};
  struct Column {
    const char *date, *letter, *note;
  };
  for (const Column& column :
       {Column{"9/21", "T", "FIRST Space TEST"}, Column{"9/28", "Q", "QUIZ"}}) {
    const bool first = column.letter[0] == 'T';
    ASSERT_TRUE(step(session, "MENU B", "1"));
    ASSERT_TRUE(step(session, "DATE IN FORM OF MONTH/DAY", std::string(column.date) + " Enter"));
    ASSERT_TRUE(step(session, "ENTER A SINGLE LETTER", std::string(column.letter) + " Enter"));
    ASSERT_TRUE(step(session, "WEIGHT (use 1-999", "1 Enter"));
    ASSERT_TRUE(
        step(session, "Enter a note that will describe", std::string(column.note) + " Enter"));
    ASSERT_TRUE(step(session, "1. ENTER PERCENTS OR 2. ENTER RAW SCORES", "1 Enter"));
    ASSERT_TRUE(step(session, "SAME GRADE FOR ALL STUDENTS", "N Enter"));
    for (int i = 0; i < 4; ++i) {
      const std::string asked =
          "ENTER THE GRADE FOR STUDENT  " + std::to_string(i + 1) + " " + names[i];
      ASSERT_TRUE(step(session, asked, first ? keypadMark(marks[i]) : "50 Enter"));
    }
  }
  ASSERT_TRUE(step(session, "MENU B", "6"));
  ASSERT_TRUE(step(session, "(2) EDIT AN EXISTING COMMENT", "2 Enter"));
  ASSERT_TRUE(step(session, "THE CURRENT DESCRIPTION OF GRADE # 1 IS", "-H 1b 5b 31 3b 32 41"));
  ASSERT_TRUE(session.waitFor("THE CURRENT DESCRIPTION OF GRADE # 2 IS")) << session.capture();
  EXPECT_NE(session.capture().find("QUIZ"), std::string::npos) << session.capture();
  session.send("x");
  ASSERT_TRUE(step(session, "MENU B", "x"));
  ASSERT_TRUE(step(session, "TOUCH THE KEY OF YOUR CHOICE", "Escape"));
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();

  EXPECT_EQ(fileBytes("CLASS1.GDS").substr(0, 33), "00041    SMITH,ANN        101 A12");
  const std::string grades = fileBytes("GRADE1.GDS");
  ASSERT_EQ(grades.size(), 5u * 640);
  const int stored[] = {85, 90, 100, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(visible(grades.substr(640 * (i + 1), 8)), visible("9/21 T" + mark16(stored[i])))
        << names[i];
  }
}

// With LANG and LC_ALL unset (the C locale: the usual case under ssh, cron
// and in containers) the caution box and the grade editor's grid keep their
// lines, drawn from the terminal's line-drawing set, and an accented name
// reads as its plain letters instead of bytes the terminal cannot show.
TEST_F(TerminalEndToEndTest, InALocaleThatIsNotUtf8BoxLinesAreDrawnAndNamesReadable) {
  TmuxSession session("env -u LANG -u LC_ALL -u LC_CTYPE " + std::string(QUORVEL_BINARY), dataDir(),
                      80, 25);
  ASSERT_TRUE(session.startNewClass(1)) << session.capture();
  ASSERT_TRUE(step(session, "STUDENT # ?", "42 Enter"));
  ASSERT_TRUE(step(session, "LAST NAME ?", "-H 4d c3 9c 4c 4c 45 52 0d"));  // MÜLLER, in UTF-8
  ASSERT_TRUE(step(session, "FIRST NAME ?", "-H 4a 4f 53 c3 89 0d"));       // JOSÉ
  ASSERT_TRUE(step(session, "HOMEROOM ?", "101 Enter a Enter 12 Enter"));
  ASSERT_TRUE(step(session, "ENTER DATA FOR STUDENT  2", "'*' Enter"));
  ASSERT_TRUE(step(session, "TOUCH THE KEY OF YOUR CHOICE", "7"));
  ASSERT_TRUE(step(session, "MENU A", "1"));
  ASSERT_TRUE(step(session, "CLASS (1-7)", "1 Enter"));
  ASSERT_TRUE(step(session, "MENU B", "1"));
  ASSERT_TRUE(step(session, "DATE IN FORM OF MONTH/DAY", "9/21 Enter"));
  ASSERT_TRUE(step(session, "ENTER A SINGLE LETTER", "T Enter"));
  ASSERT_TRUE(step(session, "WEIGHT (use 1-999", "1 Enter"));
  ASSERT_TRUE(step(session, "Enter a note that will describe", "Enter"));
  ASSERT_TRUE(step(session, "1. ENTER PERCENTS OR 2. ENTER RAW SCORES", "1 Enter"));
  ASSERT_TRUE(step(session, "SAME GRADE FOR ALL STUDENTS", "N Enter"));
  ASSERT_TRUE(step(session, "ENTER THE GRADE FOR STUDENT  1 MULLER,JOSE", "85 Enter"));
  // The caution box of a single grade: its lines in the line-drawing set
  // (tmux shows them in their VT100 letters, between SO and SI).
  ASSERT_TRUE(step(session, "MENU B", "2"));
  ASSERT_TRUE(session.waitFor("JUST ENTER TO ABORT.")) << session.capture();
  const std::string caution = session.captureWithAttributes();
  EXPECT_NE(caution.find("\x0elqqqqqqq"), std::string::npos) << caution;
  EXPECT_NE(caution.find("\x0ex"), std::string::npos) << caution;
  EXPECT_NE(caution.find("qqqqqqqj"), std::string::npos) << caution;
  session.send("Enter");
  // The grade editor's grid.
  ASSERT_TRUE(step(session, "MENU B", "5"));
  ASSERT_TRUE(step(session, "(1) EDIT ENTRIES FOR INDIVIDUAL STUDENTS", "1 Enter"));
  ASSERT_TRUE(step(session, "(JUST ENTER TO QUIT EDIT)", "1 Enter"));
  ASSERT_TRUE(session.waitFor("are still available")) << session.capture();
  EXPECT_NE(session.capture().find("MULLER,JOSE"), std::string::npos) << session.capture();
  const std::string grid = session.captureWithAttributes();
  EXPECT_NE(grid.find("\x0ex"), std::string::npos) << grid;
  EXPECT_EQ(fileBytes("CLASS1.GDS").substr(9, 11), "M\x9aLLER,JOS\x90");
}

// Started without a terminal to draw on or read from, or on one that
// cannot place the cursor, the program says so on its standard error and
// ends with status 2 at once.
TEST_F(TerminalEndToEndTest, WithoutAUsableTerminalItSaysSoAndEndsWithStatusTwo) {
  const std::string program = QUORVEL_BINARY;
  struct Start {
    std::string command;
    std::string message;
  };
  const Start starts[] = {
      {program + " </dev/null", "quorvel: standard input is not a terminal"},
      {"bash -o pipefail -c '" + program + " | cat'", "quorvel: standard output is not a terminal"},
      {"env TERM=dumb " + program, "quorvel: the terminal \"dumb\" (TERM) cannot place the cursor"},
      {"env TERM=no-such-terminal " + program,
       "quorvel: unknown terminal type \"no-such-terminal\" (TERM)"},
      {"env -u TERM " + program, "quorvel: TERM is not set"},
  };
  for (const Start& start : starts) {
    TmuxSession session(start.command, dataDir(), 80, 25);
    EXPECT_EQ(session.waitForExit(3), 2) << start.command << "\n" << session.capture();
    EXPECT_TRUE(session.waitFor(start.message, 2)) << start.command << "\n" << session.capture();
  }
}

// LINES and COLUMNS left in the environment by another window do not hide
// the real size of this one.
TEST_F(TerminalEndToEndTest, LinesAndColumnsOfTheEnvironmentAreIgnored) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 120, 40, "LINES=24 COLUMNS=80");
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  EXPECT_EQ(session.capture().find("at least 80 x 25"), std::string::npos);
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
}

// A window smaller than 80 x 25 at the start: the program asks the terminal
// to make it 80 x 25 (xterm's request, which tmux ignores) before it shows
// the notice.
TEST_F(TerminalEndToEndTest, ASmallWindowAsksTheTerminalToGrow) {
  // The program starts a moment late, so that all it writes is recorded.
  TmuxSession session("sh -c 'sleep 0.5; exec " + std::string(QUORVEL_BINARY) + "'", dataDir(), 80,
                      24);
  const std::string output = dataDir() + "/output";
  session.recordOutput(output);
  ASSERT_TRUE(session.waitFor("at least 80 x 25")) << session.capture();
  const std::string written = fileBytes(output);
  const size_t request = written.find("\x1b[8;25;80t");
  EXPECT_NE(request, std::string::npos) << visible(written);
  EXPECT_LT(request, written.find("at least 80 x 25")) << visible(written);
}

// The process the shell of `session` runs: its only child.
int childOf(int pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  children >> child;
  return child;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A signal that ends the program leaves the terminal as the shell had it:
// the same modes (stty -g), the alternate screen left. SIGSEGV and the like
// then end it as they would have (a core dump, were it allowed).
TEST_F(TerminalEndToEndTest, SignalsThatEndTheProgramRestoreTheTerminalFirst) {
  for (int sig : {SIGUSR1, SIGSEGV, SIGALRM}) {
    const std::string dir = dataDir() + "/" + sigabbrev_np(sig);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const std::string shell = "ulimit -c 0; stty -g > before; " + std::string(QUORVEL_BINARY) +
                              "; status=$?; stty -g > after; exit $status";
    TmuxSession session("sh -c '" + shell + "'", dir, 80, 25);
    ASSERT_TRUE(session.reachMainMenu()) << session.capture();
    const int program = childOf(session.programPid());
    ASSERT_GT(program, 0);
    ASSERT_EQ(kill(program, sig), 0);
    EXPECT_EQ(session.waitForExit(), 128 + sig) << strsignal(sig);
    EXPECT_EQ(fileText(dir + "/after"), fileText(dir + "/before")) << strsignal(sig);
    EXPECT_FALSE(fileText(dir + "/before").empty());
    EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0") << strsignal(sig);
    EXPECT_EQ(session.capture().find("MAIN MENU"), std::string::npos) << session.capture();
  }
}

// Stopped (SIGSTOP, which no program can catch) and continued, the program
// draws its whole screen again: whatever ran meanwhile may have changed it.
TEST_F(TerminalEndToEndTest, AfterAStopTheWholeScreenIsDrawnAgain) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  const int program = session.programPid();
  ASSERT_EQ(kill(program, SIGSTOP), 0);
  session.send("-R");  // tmux resets the pane: the screen is blank
  ASSERT_TRUE(session.waitFor("", 1));
  EXPECT_EQ(session.capture().find("MAIN MENU"), std::string::npos) << session.capture();
  ASSERT_EQ(kill(program, SIGCONT), 0);
  EXPECT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE", 3)) << session.capture();
  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
}

// A terminal that another program left non-blocking (its flag is shared by
// every program on the terminal): the key wait still sleeps until a key
// comes, and the keys arrive as typed.
TEST_F(TerminalEndToEndTest, ANonBlockingTerminalIsWaitedOnWithoutSpinning) {
  const std::string command =
      "perl -MFcntl -e 'fcntl(STDIN, F_SETFL, O_NONBLOCK) or die; exec @ARGV' " +
      std::string(QUORVEL_BINARY);
  TmuxSession session(command, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  const int program = session.programPid();
  const double before = processCpuSeconds(program);
  usleep(1000 * 1000);
  EXPECT_LT(processCpuSeconds(program) - before, 0.05) << "the wait spins";
  session.send("0");
  ASSERT_TRUE(session.answer("are you sure (Y/N) ?", "y")) << session.capture();
  ASSERT_TRUE(session.answer("CLASS (1-7)", "2 Enter")) << session.capture();
  ASSERT_TRUE(session.answer("STUDENT # ?", "7 Enter")) << session.capture();
  EXPECT_TRUE(session.waitFor("LAST NAME ?")) << session.capture();
  session.send("C-c");
}

// Ctrl-Z gives the shell its terminal back; fg draws the whole screen again
// at once, without waiting for a key.
TEST_F(TerminalEndToEndTest, CtrlZAndFgDrawTheWholeScreenAgain) {
  TmuxSession session("bash --norc --noprofile -i", dataDir(), 80, 25);
  ASSERT_TRUE(session.waitFor("bash")) << session.capture();  // its prompt
  session.send(std::string(QUORVEL_BINARY) + " Enter");
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  session.send("C-z");
  ASSERT_TRUE(session.waitFor("Stopped")) << session.capture();
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "0");
  session.send("fg Enter");
  EXPECT_TRUE(session.waitFor("TOUCH THE KEY OF YOUR CHOICE", 3)) << session.capture();
  EXPECT_EQ(session.paneFormat("#{alternate_on}"), "1");
  session.send("Escape");
}

// A terminal that goes away while hang-ups are ignored (nohup, or a window
// closed under such a shell) ends the program at once instead of leaving it
// waiting on a terminal that can send nothing, a core busy.
TEST(TerminalGoneEndToEndTest, AClosedTerminalEndsTheProgram) {
  char folder[] = "/tmp/quorvel-gone-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGHUP, SIG_IGN);
    if (::chdir(folder) != 0) ::_exit(100);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(QUORVEL_BINARY, QUORVEL_BINARY, static_cast<char*>(nullptr));
    ::_exit(101);
  }
  // The title screen drawn: the program waits for a key.
  std::string shown;
  for (int i = 0; i < 100 && shown.find("strike") == std::string::npos; ++i) {
    pollfd out{master, POLLIN, 0};
    if (::poll(&out, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t n = ::read(master, bytes, sizeof bytes);
    if (n > 0) shown.append(bytes, static_cast<size_t>(n));
  }
  EXPECT_NE(shown.find("strike"), std::string::npos) << shown;
  ::close(master);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 100 && ended == 0; ++i) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(50 * 1000);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  EXPECT_EQ(ended, child) << "still running 5 s after its terminal went away";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvel
