// The teacher's big mistakes undone: an operation that removes or replaces
// data copies the class first, and quorvel --restore gives back every file
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/sample_classes_test_fixture.h"
#include "console/headless.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "records/backups.h"
#include "roru/sorting.h"
#include "roru/student_deletion.h"
#include "roru/student_entry.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// Plays scripted keys into the real menu functions, then checks that the backup an operation
// leaves can bring the class files back. A test builds its classes, takes a snapshot, runs one
// operation that removes or rewrites data, restores from the backup found and compares a new
// snapshot with the old. The snapshot has to come after the build and before the operation, since
// it is the state the backup must reproduce. The last test covers the opposite case, operations
// that must leave no backup.
class RestoreTest : public DataDirTest {
 protected:
  // The script must fit the prompts exactly: with too few keys ScriptExhausted leaves this
  // function uncaught, and keys left over fail the expectation.
  void play(const std::string& keys, const std::function<void(Console&)>& run) {
    HeadlessConsole h;
    h.terminal.type(keys);
    run(h.con);
    EXPECT_TRUE(h.terminal.scriptDone()) << keys;
  }

  // Class 3 with 30 students, a column of marks for each and a day on
  // which students 2, 4 and 6 were absent; class 5 with one student.
  void buildClassOfThirty() {
    std::string keys = "3\r";
    std::string marks;
    // Student i gets number 100 + i and mark 60 + i, so 101 to 130 and 61 to 90. The name's last
    // letter wraps at 26: students 1 and 27 are both STUDENTB, and only the number tells them
    // apart.
    for (int i = 1; i <= 30; ++i) {
      keys += studentKeys(std::to_string(100 + i),
                          "STUDENT" + std::string(1, static_cast<char>('A' + i % 26)));
      marks += std::to_string(60 + i) + "\r";
    }
    play(keys + "*\r", [](Console& c) { startNewClass(c, 'Y'); });
    play("5\r" + studentKeys("9", "EVANS") + "*\r", [](Console& c) { startNewClass(c, 'Y'); });
    play(
        "13\r1"
        "9/21\rT\r10\rFIRST TEST\r1\rN\r" +
            marks + "X",
        runGradeSection);
    // One Y is typed for each student listed, three here and one for the day below.
    play(
        "1"
        "3\r"
        "9/10\r"
        "2 4 6\r"
        "YYY"
        "\r"
        "0",
        runAttendanceMenu);
    play(
        "1"
        "3\r"
        "9/12\r"
        "8\r"
        "Y"
        "\r"
        "0",
        runAttendanceMenu);
  }

  // Restores the one backup the operation took; expects the folder's files
  // as `before`.
  void expectRestored(const Files& before, const std::string& reason) {
    // Exactly one backup is required, so building the class must not have left one of its own.
    const std::vector<std::string> names = listBackups();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(names[0].size() - reason.size()), reason);
    // Without a change here, the comparison after the restore would hold even if the restore did
    // nothing.
    EXPECT_NE(snapshot(), before) << "the operation changed nothing";
    std::ostringstream out, err;
    ASSERT_EQ(runRestoreCommand({names[0]}, out, err), 0) << err.str();
    EXPECT_EQ(snapshot(), before);
  }
};

TEST_F(RestoreTest, ANewClassOverAClassOfThirtyIsUndone) {
  buildClassOfThirty();
  const Files before = snapshot();
  play("3\r" + studentKeys("7", "NEWMAN") + "*\r", [](Console& c) { startNewClass(c, 'Y'); });
  EXPECT_EQ(fileBytes("CLASS3.GDS").size(), 50u);
  expectRestored(before, "-new-class");
}

TEST_F(RestoreTest, DeletingTenStudentsIsUndone) {
  buildClassOfThirty();
  const Files before = snapshot();
  play("3\r1 3 5 7 9 11 13 15 17 19\r" + std::string(10, 'Y'), deleteStudents);
  EXPECT_EQ(fileBytes("CLASS3.GDS").size(), 20u * 50);
  expectRestored(before, "-delete-students");
}

TEST_F(RestoreTest, DeletingADayIsUndone) {
  buildClassOfThirty();
  const Files before = snapshot();
  play(
      "7"
      "3\r"
      "9/10\r"
      "0",
      runAttendanceMenu);
  expectRestored(before, "-delete-day");
}

TEST_F(RestoreTest, SortingDeletingAColumnAndARepairAreUndone) {
  struct Case {
    const char* reason;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"-sort", [this] { play("3\r1\r\r", sortClass); }},
      {"-delete-column",
       [this] {
         play(
             "13\r5"
             "2\r"
             "-1\r1\r"
             "X",
             runGradeSection);
       }},
      {"-repair",
       [] {
         std::ostringstream out, err;
         EXPECT_EQ(runCheckCommand({"--repair"}, out, err), 0) << out.str();
       }},
  };
  buildClassOfThirty();
  const Files built = snapshot();
  for (const Case& c : cases) {
    // Each case needs to start without a backup of class 3, because the one found below must be
    // the only one.
    restore(built);
    if (std::string(c.reason) == "-repair") {
      // Class 3's first student counts an item more than he holds.
      std::string roster = fileBytes("CLASS3.GDS");
      // Offset 36 lies in the first 50-byte roster record. The class was built with one column, so
      // a count of 2 is one too many.
      roster[36] = 2;
      writeFileBytes("CLASS3.GDS", roster);
    }
    // Taken after the damage: undoing the repair must bring the wrong count back too.
    const Files before = snapshot();
    c.run();
    std::vector<std::string> names = listBackups();
    // The repair copies every class; class 3's is the one to put back.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.rfind("class3-", 0) != 0; }),
                names.end());
    ASSERT_EQ(names.size(), 1u) << c.reason;
    EXPECT_EQ(names[0].substr(names[0].size() - std::string(c.reason).size()), c.reason);
    EXPECT_NE(snapshot(), before) << c.reason << " changed nothing";
    restoreBackup(names[0]);
    Files restored = snapshot();
    // The loop walks a snapshot of its own, so erasing from restored does not disturb it.
    for (const auto& [name, bytes] : snapshot()) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".bak") restored.erase(name);
    }
    EXPECT_EQ(restored, before) << c.reason;  // the repair's NAME.bak copies aside
  }
}

TEST_F(RestoreTest, AnOperationThatRemovesNothingTakesNoCopy) {
  buildClassOfThirty();
  play("3\r" + studentKeys("77", "LATE") + "*\r", addStudents);
  play("3\r2\rN", deleteStudents);
  // This covers the startNewClass calls of the build as well as the added student and the deletion
  // answered with N.
  EXPECT_TRUE(listBackups().empty());
}

}  // namespace
}  // namespace quorvel
