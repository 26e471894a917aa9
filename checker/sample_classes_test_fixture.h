// Classes built by the program's own operations on a headless console, for
// tests that need real files of every kind, and the folder's files as a
// whole.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "console/headless.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "roru/student_entry.h"
#include "tests/test_support.h"

namespace quorvel {

// Every file of the current directory by name.
using Files = std::map<std::string, std::string>;

// Every file of the current directory by name (not those of its folders,
// such as backups/).
inline Files snapshot() {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    files[name] = fileBytes(name);
  }
  return files;
}

// Makes the current directory hold exactly `files`.
inline void restore(const Files& files) {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::filesystem::remove_all(entry.path());
  }
  for (const auto& [name, bytes] : files) writeFileBytes(name, bytes);
}

// Keys of one student at the entry dialogue: number, last name, ANN, A1, C,
// 10.
inline std::string studentKeys(const std::string& number, const std::string& last) {
  return number + "\r" + last + "\rANN\rA1\rC\r10\r";
}

// Builds, in the current directory: class 3 with DOYLE, BAKER, CRUZ and
// ADAMS (numbers 4, 2, 3, 1; slots 2 to 5), two columns of period 1 (9/21 T
// weight 10 and 9/28 Q weight 5, with descriptions), two school days (9/10
// and 9/26) with marks; class 5 with one student. Returns the files.
inline Files buildSampleClasses() {
  auto play = [](const std::string& keys, const std::function<void(Console&)>& run) {
    HeadlessConsole h;
    h.terminal.type(keys);
    run(h.con);
    EXPECT_TRUE(h.terminal.scriptDone()) << keys;
  };
  play("3\r" + studentKeys("4", "DOYLE") + studentKeys("2", "BAKER") + studentKeys("3", "CRUZ") +
           studentKeys("1", "ADAMS") + "*\r",
       [](Console& c) { startNewClass(c, 'Y'); });
  play("5\r" + studentKeys("9", "EVANS") + "*\r", [](Console& c) { startNewClass(c, 'Y'); });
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
