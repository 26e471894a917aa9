/*
 * Plays scripted keys through the program's own entry, grade and attendance dialogues, then reads
 * the resulting files into a map that can be written back later. Each dialogue gets a fresh
 * console, so classes must be created before grades and attendance refer to them.
 */
#include "tests/sample_classes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "console/headless.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "roru/student_entry.h"
#include "tests/test_support.h"

namespace quorvel {

Files snapshot() {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    files[name] = fileBytes(name);
  }
  return files;
}

void restore(const Files& files) {
  // Emptying first drops files created since the snapshot, which the map does not name.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove(entry.path());
  }
  for (const auto& [name, bytes] : files) writeFileBytes(name, bytes);
}

std::string studentKeys(const std::string& number, const std::string& last) {
  return number + "\r" + last + "\rANN\rA1\rC\r10\r";
}

Files buildSampleClasses() {
  auto play = [](const std::string& keys, const std::function<void(Console&)>& run) {
    HeadlessConsole h;
    h.terminal.type(keys);
    run(h.con);
    // Leftover keys mean the dialogue ended before the script did.
    EXPECT_TRUE(h.terminal.scriptDone()) << keys;
  };
  play("3\r" + studentKeys("4", "DOYLE") + studentKeys("2", "BAKER") + studentKeys("3", "CRUZ") +
           studentKeys("1", "ADAMS") + "*\r",
       [](Console& c) { startNewClass(c, 'Y'); });
  play("5\r" + studentKeys("9", "EVANS") + "*\r", [](Console& c) { startNewClass(c, 'Y'); });
  // "13\r1" is three answers: 1 at the first menu, class 3, 1 at the second. The empty third grade
  // leaves one student without a mark.
  play(
      "13\r1"
      "9/21\rT\r10\rFIRST TEST\r1\rN\r"
      "80\r90\r\r70\r"
      "X",
      runGradeSection);
  play(
      "13\r1"
      "9/28\rQ\r5\rQUIZ\r1\rN\r"
      "60\r\r75\r85\r"
      "X",
      runGradeSection);
  // Students 2 and 4 are absent, one Y approving each; 1 is tardy.
  play(
      "1"
      "3\r"
      "9/10\r"
      "2 4\r"
      "YY"
      "1\r"
      "Y"
      "0",
      runAttendanceMenu);
  play(
      "1"
      "3\r"
      "9/26\r"
      "3\r"
      "Y"
      "\r"
      "0",
      runAttendanceMenu);
  return snapshot();
}

}  // namespace quorvel
