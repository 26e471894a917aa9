// One writer per record book, with the real program in tmux: an import run
// from another window while the program is in the middle of an operation is
// refused and loses nothing of what is typed; at the main menu it goes
// through and the program's next operation sees it; a second program on the
// same folder is refused at its start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

const std::string kMenu = "TOUCH THE KEY OF YOUR CHOICE";
const std::string kInUse = "is in use in another window";

class RecordBookEndToEndTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    writeFileBytes("list.csv", "Last Name,First Name\r\nImported,Ida\r\nImported,Ivo\r\n");
  }

  // Runs the program with `args` from another window; its exit status, and
  // what it wrote in `output`.
  int command(const std::string& args, std::string& output) {
    const std::string line = std::string(QUORVEL_BINARY) + " " + args + " > cmd.txt 2>&1";
    const int status = std::system(line.c_str());
    output = fileBytes("cmd.txt");
    std::remove("cmd.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Waits for `wait` and types `keys`; a menu's keys after its tone.
  bool step(TmuxSession& session, const std::string& wait, const std::string& keys,
            int settleMs = 0) {
    if (!session.waitFor(wait)) {
      ADD_FAILURE() << "no \"" << wait << "\"\n" << session.capture();
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    session.send(keys);
    return true;
  }

  // The import refused while an operation is open; true when it was.
  bool importRefused() {
    std::string output;
    const int status = command("--import-roster 1 list.csv", output);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find(kInUse), std::string::npos) << output;
    return status == 1;
  }

  // The import at the main menu: it goes through.
  void importAtTheMenu(int firstLine) {
    std::string output;
    EXPECT_EQ(command("--import-roster 1 list.csv", output), 0) << output;
    EXPECT_EQ(output, "class 1: added 2 students, lines " + std::to_string(firstLine) + " to " +
                          std::to_string(firstLine + 1) + "\n");
  }

  // The roster's names, line by line, as many as COUNT.GDS counts, and
  // whether the folder is clean.
  void expectClass(const std::vector<std::string>& names) {
    const std::string counts = fileBytes("COUNT.GDS");
    ASSERT_GE(counts.size(), 6u);
    const int count = static_cast<unsigned char>(counts[0]) | counts[1] << 8;
    EXPECT_EQ(count, static_cast<int>(names.size()));
    const std::string roster = fileBytes("CLASS1.GDS");
    ASSERT_GE(roster.size(), names.size() * 50);
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string name = roster.substr(i * 50 + 9, 16);
      EXPECT_EQ(name.substr(0, names[i].size()), names[i]) << "line " << i + 1;
    }
    std::string output;
    EXPECT_EQ(command("--check", output), 0) << output;
    EXPECT_EQ(output, "no damage found\n");
  }

  // A new class 1 with SMITH,ANN and JONES,BOB typed; at the main menu.
  bool startClass(TmuxSession& session) {
    if (!session.startNewClass(1)) {
      ADD_FAILURE() << session.capture();
      return false;
    }
    return step(session, "STUDENT # ?",
                "1 Enter Smith Enter Ann Enter 101 Enter a Enter 12 Enter") &&
           step(session, "ENTER DATA FOR STUDENT  2",
                "2 Enter Jones Enter Bob Enter 101 Enter a Enter 12 Enter") &&
           step(session, "ENTER DATA FOR STUDENT  3", "'*' Enter") && session.waitFor(kMenu);
  }
};

TEST_F(RecordBookEndToEndTest, AnImportDuringStudentEntryIsRefusedAndNoTypedStudentIsLost) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.startNewClass(1)) << session.capture();
  ASSERT_TRUE(
      step(session, "STUDENT # ?", "1 Enter Smith Enter Ann Enter 101 Enter a Enter 12 Enter"));
  ASSERT_TRUE(session.waitFor("ENTER DATA FOR STUDENT  2")) << session.capture();
  ASSERT_TRUE(importRefused());
  session.send("2 Enter Jones Enter Bob Enter 101 Enter a Enter 12 Enter");
  ASSERT_TRUE(step(session, "ENTER DATA FOR STUDENT  3", "'*' Enter"));
  ASSERT_TRUE(session.waitFor(kMenu)) << session.capture();
  importAtTheMenu(3);
  // The program's next operation sees the imported students: the next
  // student typed is line 5.
  ASSERT_TRUE(step(session, kMenu, "1", 400));
  ASSERT_TRUE(step(session, "CLASS (1-7)", "1 Enter"));
  ASSERT_TRUE(step(session, "ENTER DATA FOR STUDENT  5",
                   "5 Enter Brown Enter Cy Enter 101 Enter a Enter 12 Enter"));
  ASSERT_TRUE(step(session, "ENTER DATA FOR STUDENT  6", "'*' Enter"));
  ASSERT_TRUE(step(session, kMenu, "Escape", 400));
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  expectClass({"SMITH,ANN", "JONES,BOB", "IMPORTED,IDA", "IMPORTED,IVO", "BROWN,CY"});
}

TEST_F(RecordBookEndToEndTest, AnImportDuringTheGradeSectionIsRefusedAndNoMarkIsLost) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(startClass(session));
  ASSERT_TRUE(step(session, kMenu, "7", 400));
  ASSERT_TRUE(step(session, "MENU A", "1", 400));
  ASSERT_TRUE(step(session, "CLASS (1-7)", "1 Enter"));
  ASSERT_TRUE(step(session, "MENU B", "1", 600));
  ASSERT_TRUE(step(session, "DATE IN FORM OF MONTH/DAY", "9/21 Enter"));
  ASSERT_TRUE(step(session, "ENTER A SINGLE LETTER", "T Enter"));
  ASSERT_TRUE(step(session, "WEIGHT (use 1-999", "1 Enter"));
  ASSERT_TRUE(step(session, "Enter a note that will describe", "Enter"));
  ASSERT_TRUE(step(session, "1. ENTER PERCENTS OR 2. ENTER RAW SCORES", "1 Enter"));
  ASSERT_TRUE(step(session, "SAME GRADE FOR ALL STUDENTS", "N Enter"));
  ASSERT_TRUE(step(session, "ENTER THE GRADE FOR STUDENT", "85 Enter"));
  // Halfway down the column.
  ASSERT_TRUE(importRefused());
  ASSERT_TRUE(step(session, "ENTER THE GRADE FOR STUDENT  2", "77 Enter", 300));
  ASSERT_TRUE(step(session, "MENU B", "X", 600));
  ASSERT_TRUE(session.waitFor(kMenu)) << session.capture();
  importAtTheMenu(3);
  ASSERT_TRUE(step(session, kMenu, "Escape", 400));
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  expectClass({"SMITH,ANN", "JONES,BOB", "IMPORTED,IDA", "IMPORTED,IVO"});
  // Both marks of the column under its heading: 85 and 77 at slots 2 and 3.
  const std::string grades = fileBytes("GRADE1.GDS");
  ASSERT_GE(grades.size(), 3u * 640);
  EXPECT_EQ(grades.substr(640, 7), "9/21 TU");   // 85
  EXPECT_EQ(grades.substr(1280, 7), "9/21 TM");  // 77
}

TEST_F(RecordBookEndToEndTest, AnImportDuringTheAttendanceDialogueIsRefusedAndNoMarkIsLost) {
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(startClass(session));
  ASSERT_TRUE(step(session, kMenu, "9", 400));
  ASSERT_TRUE(step(session, "ATTENDANCE MENU", "1", 400));
  ASSERT_TRUE(step(session, "CLASS (1-7)", "1 Enter"));
  ASSERT_TRUE(step(session, "DATE (eg. 9/26)", "9/26 Enter"));
  ASSERT_TRUE(step(session, "ABSENT STUDENTS", "2 Enter"));
  ASSERT_TRUE(session.waitFor("TOUCH Y TO APPROVE")) << session.capture();
  ASSERT_TRUE(importRefused());
  session.send("y");
  ASSERT_TRUE(step(session, "TARDY STUDENTS", "1 Enter"));
  ASSERT_TRUE(step(session, "TOUCH Y TO APPROVE", "y"));
  ASSERT_TRUE(step(session, "ATTENDANCE MENU", "0", 400));
  ASSERT_TRUE(session.waitFor(kMenu)) << session.capture();
  importAtTheMenu(3);
  ASSERT_TRUE(step(session, kMenu, "Escape", 400));
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
  expectClass({"SMITH,ANN", "JONES,BOB", "IMPORTED,IDA", "IMPORTED,IVO"});
  // The day's marks: SMITH tardy, JONES absent (records 6 and 7, day 1).
  const std::string attendance = fileBytes("atten1.GDS");
  ASSERT_GE(attendance.size(), 7u * 128);
  EXPECT_EQ(attendance[5 * 128 + 4], 'T');
  EXPECT_EQ(attendance[6 * 128 + 4], 'A');
}

TEST_F(RecordBookEndToEndTest, ASecondProgramOnTheSameFolderIsRefusedAtItsStart) {
  TmuxSession first(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(first.reachMainMenu()) << first.capture();
  // The second window's session keeps its own exit status in a folder of
  // its own; the program runs in the same data folder.
  ASSERT_TRUE(std::filesystem::create_directory("second"));
  TmuxSession second("env -C " + dataDir() + " " + QUORVEL_BINARY, dataDir() + "/second", 80, 25);
  EXPECT_EQ(second.waitForExit(), 1);
  EXPECT_NE(second.capture().find("quorvel: the record book in this folder is open in another"),
            std::string::npos)
      << second.capture();
  std::string output;
  // Beside it, at its main menu, the command-line operations go on.
  EXPECT_EQ(command("--check", output), 0) << output;
  first.send("Escape");
  EXPECT_EQ(first.waitForExit(), 0) << first.capture();
}

}  // namespace
}  // namespace quorvel
