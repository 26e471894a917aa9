// Every operation that writes, stopped at each of its file-system calls in
// turn (a killed program) and failed at each with ENOSPC and EIO (a full or
// failing disk): the files left behind must pass the checker, and every
// student must be found as he was before the operation or as the operation
// left him, never with marks of another or of other dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/failure.h"
#include "checker/checker.h"
#include "checker/sample_classes_test_fixture.h"
#include "console/headless.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "records/attendance_record.h"
#include "records/backups.h"
#include "records/data_files.h"
#include "records/fault_file_system.h"
#include "records/fields.h"
#include "records/grade_record.h"
#include "records/power_cut_file_system.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"
#include "roru/school_info.h"
#include "roru/sorting.h"
#include "roru/student_data.h"
#include "roru/student_deletion.h"
#include "roru/student_entry.h"
#include "tests/record_bytes.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// What the files say of each student of class 3, by student number: his
// roster fields, his items of both periods (those held, as a set: their
// order and the average they give are the checker's), his examination and semester
// marks, his mark on each date and his counters.
using Students = std::map<std::string, std::string>;

Students studentsOf(const Files& files) {
  auto bytesOf = [&](const std::string& name) {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
  };
  auto recordOf = [](const std::string& bytes, size_t length, int n) {
    std::string r(length, '\0');
    const size_t at = static_cast<size_t>(n - 1) * length;
    if (at < bytes.size()) r.replace(0, std::min(length, bytes.size() - at), bytes, at, length);
    return r;
  };
  const std::string counts = recordOf(bytesOf("COUNT.GDS"), 6, 3);
  const int count = int16At(counts, 0);
  const std::string roster = bytesOf("CLASS3.GDS");
  const std::string grades = bytesOf("GRADE3.GDS");
  const std::string attendance = bytesOf("atten3.GDS");
  std::string header[4];
  for (int r = 0; r < 4; ++r) header[r] = recordOf(attendance, 128, r + 1);
  const int days = int16At(header[0], 0);
  Students students;
  for (int line = 1; line <= count; ++line) {
    StudentRecord s{recordOf(roster, 50, line)};
    const int slot = s.recordSlot();
    std::string view = "line " + std::to_string(line) + ":" + s.bytes.substr(0, 33);
    const std::string g = recordOf(grades, 640, slot);
    for (int period = 1; period <= 2; ++period) {
      std::multiset<std::string> items;
      // The program reads a count above the items held as the items held.
      const int held = heldEntries(GradeRecord{g}, period);
      for (int k = 1; k <= std::min(std::max(s.entries(period), 0), held); ++k) {
        items.insert(g.substr(gradeEntryAt(period, k), 12));
      }
      view += "|p" + std::to_string(period) + ":";
      for (const std::string& item : items) view += item;
    }
    view += "|exam:" + g.substr(612, 2) + g.substr(618, 2);
    const std::string a = recordOf(attendance, 128, AttendanceRecord::forSlot(slot));
    view += "|att:" + a.substr(0, 4);
    // A day without a mark says nothing of the student.
    for (int i = 1; i <= std::min(std::max(days, 0), 100); ++i) {
      const size_t at = 4 + static_cast<size_t>(i - 1);
      if (a[at] == ' ') continue;
      view +=
          std::string{header[0][at], header[1][at], '/', header[2][at], header[3][at], '=', a[at]};
    }
    students[s.studentNumber()] = view;
  }
  return students;
}

struct Operation {
  const char* name;
  std::string keys;
  std::function<void(Console&)> run;
  // Findings a stop may leave that --repair mends from the other files.
  std::vector<std::string> allowed = {};
};

std::vector<Operation> operations() {
  return {
      {"start a class anew", "3\r" + studentKeys("7", "NEWMAN") + "*\r",
       [](Console& c) { startNewClass(c, 'Y'); }},
      {"add students", "3\r" + studentKeys("5", "EDEN") + studentKeys("6", "FOX") + "*\r",
       addStudents},
      {"delete students", "3\r2/4\rYY", deleteStudents},
      {"sort", "3\r1\r\r", sortClass},
      {"modify a student", "3\r2\r3B22\rx\r", modifyStudents},
      {"enter a column",
       "13\r1"
       "9/14\rP\r2\rPAPER\r1\rN\r"
       "77\r88\r99\r66\r"
       "X",
       runGradeSection,
       {": average ", "out of date order"}},
      {"insert a single grade",
       "13\r2"
       "3\r9/21\rT\r10\r1\r"
       "55\r"
       "X",
       runGradeSection,
       {": average ", "out of date order"}},
      {"examination marks",
       "33\r1"
       "1\r"
       "91\r82\r73\r64\r"
       "X",
       runGradeSection},
      {"semester grading",
       "43\r2\r2\r1\r1\rN"
       " "
       "X",
       runGradeSection},
      {"record a day after the last",
       "1"
       "3\r"
       "10/3\r"
       "1 3\r"
       "YY"
       "\r"
       "0",
       runAttendanceMenu,
       {"past the day count"}},
      {"record a day before the others",
       "1"
       "3\r"
       "9/1\r"
       "2\r"
       "Y"
       "\r"
       "0",
       runAttendanceMenu},
      {"corrections",
       "6"
       "3\r"
       "9/26\r"
       "T\r"
       "3\r"
       "Y"
       "0",
       runAttendanceMenu},
      {"delete a day",
       "7"
       "3\r"
       "9/10\r"
       "0",
       runAttendanceMenu},
      {"change a mark in the student editor",
       "13\r5"
       "1\r"
       "1\r"
       "1\r4\r95\r"
       "X\r"
       "X",
       runGradeSection,
       {": average "}},
      {"move a mark to a new date in the student editor",
       "13\r5"
       "1\r"
       "1\r"
       "1\r1\r10/20\rMOVED\r"
       "X\r"
       "X",
       runGradeSection,
       {": average ", "out of date order"}},
      {"delete a mark in the student editor",
       "13\r5"
       "1\r"
       "2\r"
       "-1\r1\r"
       "X\r"
       "X",
       runGradeSection,
       {": average ", ": counts "}},
      {"delete a column in the title-line editor",
       "13\r5"
       "2\r"
       "-1\r2\r"
       "\r"
       "X",
       runGradeSection,
       {": counts "}},
      {"change a weight in the title-line editor",
       "13\r5"
       "2\r"
       "1\r9/21\rT\r3\r"
       "\r"
       "X",
       runGradeSection},
      {"move a column in the title-line editor",
       "13\r5"
       "2\r"
       "1\r10/5\rT\r10\r"
       "\r"
       "X",
       runGradeSection,
       {": counts "}},
      {"edit a description",
       "13\r6"
       "2\r"
       " "
       "A NEW TEXT\r"
       "q"
       "X",
       runGradeSection},
      {"school information",
       "CENTRAL HIGH\r"
       "1 MAIN STREET\r"
       "ANYTOWN\r"
       "555-0100\r"
       "MR. SMITH\r",
       [](Console& c) { loadSchoolInfo(c); }},
  };
}

class CrashPointsTest : public DataDirTest {};

// Runs `op` from `start`; returns the number of file-system calls it made.
long runOperation(const Operation& op, FaultFileSystem& fs, std::string* failure = nullptr) {
  HeadlessConsole h;
  h.terminal.type(op.keys);
  {
    UseFileSystem use(fs);
    try {
      op.run(h.con);
    } catch (const SimulatedCrash&) {
    } catch (const Failure& f) {
      if (failure != nullptr) *failure = f.what();
    } catch (const ScriptExhausted&) {
      if (!fs.crashed() && !fs.failed()) ADD_FAILURE() << op.name << ": the script ran out";
    }
  }
  if (!fs.crashed() && !fs.failed() && !h.terminal.scriptDone()) {
    ADD_FAILURE() << op.name << ": keys left over";
  }
  return fs.calls();
}

// The files as the next run of the program finds them: the counters read
// (which settles an interrupted roster rewrite), then the checker.
std::vector<std::string> problemsAfter(const Operation& op, int* allowedFound = nullptr) {
  std::vector<std::string> problems;
  for (int c = 1; c <= 7; ++c) {
    try {
      readClassCounts(c);
    } catch (const Failure& f) {
      problems.push_back(f.what());
    }
  }
  for (const Finding& f : checkDataFiles()) {
    const std::string text = findingText(f);
    // A stop before a replacement's rename leaves its NAME.new beside the
    // file as it was.
    bool allowed =
        f.repairable && text.find(".new: an interrupted replacement of ") != std::string::npos;
    for (const std::string& a : op.allowed)
      allowed = allowed || (f.repairable && text.find(a) != std::string::npos);
    if (!allowed) problems.push_back(text);
    if (allowed && allowedFound != nullptr) ++*allowedFound;
  }
  return problems;
}

// Every student found is as he was or as the operation left him; students
// in both states are all there.
void expectStudentsWhole(const std::string& where, const Students& before, const Students& after,
                         const Students& found) {
  for (const auto& [number, view] : found) {
    const bool wasBefore = before.count(number) != 0 && before.at(number) == view;
    const bool isAfter = after.count(number) != 0 && after.at(number) == view;
    EXPECT_TRUE(wasBefore || isAfter)
        << where << ": student " << number << " is\n  " << view << "\nbefore\n  "
        << (before.count(number) ? before.at(number) : "(none)") << "\nafter\n  "
        << (after.count(number) ? after.at(number) : "(none)");
  }
  for (const auto& [number, view] : before) {
    if (after.count(number) != 0) {
      EXPECT_EQ(found.count(number), 1u) << where << ": " << number << " lost";
    }
  }
}

// What the runs left: every student as before, every student as after, or
// a mixture of whole students (an operation on several).
struct Outcomes {
  long asBefore = 0, asAfter = 0, mixed = 0;

  // Checks the students of the folder as it is (expectStudentsWhole) and
  // counts how they were found.
  void add(const std::string& where, const Students& before, const Students& after) {
    const Students found = studentsOf(snapshot());
    expectStudentsWhole(where, before, after, found);
    if (found == before) {
      ++asBefore;
    } else if (found == after) {
      ++asAfter;
    } else {
      ++mixed;
    }
  }
};

// The real file system, its syncs left out: the stops and faults of these
// tables keep every write that returned, and thousands of runs need not
// wait for the disk.
FileSystem& withoutSyncs() {
  struct WithoutSyncs : FileSystemWrapper {
    WithoutSyncs() : FileSystemWrapper(realFileSystem()) {}
    int fsync(int) override { return 0; }
  };
  static WithoutSyncs fs;
  return fs;
}

// The class files of class 3, its record of COUNT.GDS included.
Files class3Of(const Files& files) {
  Files of;
  for (const std::string name : {"CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS", "atten3.GDS"}) {
    if (files.count(name) != 0) of[name] = files.at(name);
  }
  of["COUNT.GDS record 3"] = files.count("COUNT.GDS") ? files.at("COUNT.GDS").substr(12, 6) : "";
  return of;
}

// A backup left by the run is whole: restored, it gives back class 3 as the
// operation found it. Returns the number of backups found.
int expectBackupsWhole(const std::string& where, const Files& start) {
  const std::vector<std::string> names = listBackups();
  EXPECT_LE(names.size(), 1u) << where;
  if (names.empty()) return 0;
  try {
    UseFileSystem fast(withoutSyncs());
    restoreBackup(names.front());
  } catch (const Failure& f) {
    ADD_FAILURE() << where << ": " << f.what();
    return 1;
  }
  EXPECT_EQ(class3Of(snapshot()), class3Of(start)) << where << ": " << names.front();
  return 1;
}

TEST_F(CrashPointsTest, EveryWritingOperationSurvivesAStopOrAFaultAtEveryCall) {
  const Files start = buildSampleClasses();
  ASSERT_TRUE(checkDataFiles().empty()) << findingText(checkDataFiles().front());
  const Students before = studentsOf(start);
  long operationsRun = 0, points = 0, faults = 0, completedDespiteFault = 0;
  // What the runs left, and the findings a stop may leave that --repair
  // mends.
  Outcomes outcomes;
  long backupsTaken = 0;
  int mendable = 0;
  for (const Operation& op : operations()) {
    restore(start);
    FaultFileSystem counting(withoutSyncs());
    const long calls = runOperation(op, counting);
    ASSERT_FALSE(counting.failed() || counting.crashed());
    const std::vector<std::string> clean = problemsAfter(op);
    EXPECT_TRUE(clean.empty()) << op.name << " without faults: " << clean.front();
    const Files finished = snapshot();
    EXPECT_NE(finished, start) << op.name << " changed nothing";
    const Students after = studentsOf(finished);
    ++operationsRun;
    for (long n = 1; n <= calls; ++n) {
      for (int error : {0, ENOSPC, EIO}) {
        restore(start);
        FaultFileSystem fs(withoutSyncs());
        std::string failure;
        if (error == 0) {
          fs.crashAt(n);
          ++points;
        } else {
          fs.failAt(n, error);
          ++faults;
        }
        runOperation(op, fs, &failure);
        const std::string where = std::string(op.name) + " " +
                                  (error == 0     ? "stopped"
                                   : error == EIO ? "EIO"
                                                  : "ENOSPC") +
                                  " at call " + std::to_string(n) + " (" + fs.faultedCall() + ")";
        if (error != 0) {
          if (failure.empty()) {
            ++completedDespiteFault;
          } else {
            const std::string cause = error == EIO ? "input/output error" : "disk full";
            EXPECT_TRUE(failure.find(".GDS") != std::string::npos ||
                        failure.find("backups") != std::string::npos)
                << where << ": " << failure;
            EXPECT_NE(failure.find(cause), std::string::npos) << where << ": " << failure;
          }
        }
        for (const std::string& p : problemsAfter(op, &mendable)) {
          ADD_FAILURE() << where << ": " << p;
        }
        outcomes.add(where, before, after);
        backupsTaken += expectBackupsWhole(where, start);
      }
    }
  }
  std::printf(
      "crash table: %ld operations, %ld stop points, %ld faults injected (%ld of them survived by "
      "the operation itself); left as before %ld, as after %ld, whole students of both %ld; "
      "findings --repair mends %d; backups left whole and restored %ld\n",
      operationsRun, points, faults, completedDespiteFault, outcomes.asBefore, outcomes.asAfter,
      outcomes.mixed, mendable, backupsTaken);
}

// How many columns of period 1 the title line of class 3 holds twice, and
// items its students hold twice (the same date, identifier and weight).
int doubledItems() {
  const std::string roster = fileBytes("CLASS3.GDS");
  const std::string grades = fileBytes("GRADE3.GDS");
  int doubled = 0;
  GradeRecord title{grades.substr(0, kGradeRecordLength)};
  const int columns = int16At(title.bytes, gradeResultAt(1));
  for (int a = 1; a <= columns; ++a) {
    for (int b = a + 1; b <= columns; ++b) {
      doubled += sameColumn(entryAt(title, 1, a), entryAt(title, 1, b)) ? 1 : 0;
    }
  }
  for (size_t at = 0; at + kClassRecordLength <= roster.size(); at += kClassRecordLength) {
    StudentRecord student{roster.substr(at, kClassRecordLength)};
    const size_t g = static_cast<size_t>(student.recordSlot() - 1) * kGradeRecordLength;
    if (g + kGradeRecordLength > grades.size()) continue;
    GradeRecord record{grades.substr(g, kGradeRecordLength)};
    const int count = std::min(std::max(student.entries(1), 0), 25);
    for (int a = 1; a <= count; ++a) {
      for (int b = a + 1; b <= count; ++b) {
        doubled += sameColumn(entryAt(record, 1, a), entryAt(record, 1, b)) ? 1 : 0;
      }
    }
  }
  return doubled;
}

TEST_F(CrashPointsTest, EnteringAColumnAgainAfterAStopDoublesNoMark) {
  const Files start = buildSampleClasses();
  const Operation enter = operations()[5];
  ASSERT_EQ(std::string(enter.name), "enter a column");
  FaultFileSystem counting(withoutSyncs());
  const long calls = runOperation(enter, counting);
  int stopsAfterTheHeading = 0;
  for (long n = 1; n <= calls; ++n) {
    restore(start);
    FaultFileSystem fs(withoutSyncs());
    fs.crashAt(n);
    runOperation(enter, fs);
    stopsAfterTheHeading += int16At(fileBytes("GRADE3.GDS"), gradeResultAt(1)) == 3;
    // The teacher starts the program again and enters the column again.
    HeadlessConsole again;
    again.terminal.type(enter.keys);
    try {
      enter.run(again.con);
    } catch (const ScriptExhausted&) {  // a refused heading leaves keys meant for the marks
    }
    EXPECT_EQ(doubledItems(), 0) << "stopped at call " << n << " (" << fs.faultedCall() << ")";
  }
  EXPECT_GT(stopsAfterTheHeading, 0);
}

// The dates on file of class 3 with the mark of roster line 2 on each, as
// "MM/DD=m".
std::vector<std::string> daysWithLine2Marks() {
  const std::string attendance = fileBytes("atten3.GDS");
  const int slot =
      StudentRecord{fileBytes("CLASS3.GDS").substr(kClassRecordLength, 50)}.recordSlot();
  auto recordAt = [&](int n) {
    return AttendanceRecord{attendance.substr(static_cast<size_t>(n - 1) * kAttendanceRecordLength,
                                              kAttendanceRecordLength)};
  };
  std::vector<std::string> days;
  for (int i = 1; i <= recordAt(1).dayCount(); ++i) {
    days.push_back(std::string{recordAt(1).mark(i), recordAt(2).mark(i), '/', recordAt(3).mark(i),
                               recordAt(4).mark(i), '=',
                               recordAt(AttendanceRecord::forSlot(slot)).mark(i)});
  }
  return days;
}

TEST_F(CrashPointsTest, ADayAddedAfterAStopWhileAddingTheLastKeepsItsOwnDate) {
  const Files start = buildSampleClasses();
  const Operation add10_20{"record 10/20",
                           "1"
                           "3\r"
                           "10/20\r"
                           "1 3\r"
                           "YY"
                           "\r"
                           "0",
                           runAttendanceMenu};
  const Operation add11_5{"record 11/5",
                          "1"
                          "3\r"
                          "11/5\r"
                          "2\r"
                          "Y"
                          "\r"
                          "0",
                          runAttendanceMenu};
  FaultFileSystem counting(withoutSyncs());
  const long calls = runOperation(add10_20, counting);
  int left = 0;
  for (long n = 1; n <= calls; ++n) {
    for (int error : {0, ENOSPC, EIO}) {
      restore(start);
      FaultFileSystem fs(withoutSyncs());
      if (error == 0) {
        fs.crashAt(n);
      } else {
        fs.failAt(n, error);
      }
      runOperation(add10_20, fs);
      const bool added = daysWithLine2Marks().size() == 3;
      FaultFileSystem none(withoutSyncs());
      runOperation(add11_5, none);
      const std::vector<std::string> days = daysWithLine2Marks();
      const std::string where = "call " + std::to_string(n) + " (" + fs.faultedCall() + ") " +
                                (error == 0     ? "stopped"
                                 : error == EIO ? "EIO"
                                                : "ENOSPC");
      ASSERT_EQ(days.size(), added ? 4u : 3u) << where;
      EXPECT_EQ(days.back(), "11/ 5=A") << where;
      left += added ? 0 : 1;
    }
  }
  EXPECT_GT(left, 0) << "no stop came before 10/20 was on file";
}

// The power cuts of a stop at a call: every write not synced lost; then, for
// each file, each prefix of its writes kept while the other files keep all
// of theirs.
std::vector<std::map<std::string, size_t>> powerCuts(const std::map<std::string, size_t>& pending) {
  std::vector<std::map<std::string, size_t>> cuts = {{}};
  for (const auto& [path, count] : pending) {
    for (size_t k = 0; k < count; ++k) {
      std::map<std::string, size_t> cut = pending;
      cut[path] = k;
      cuts.push_back(cut);
    }
  }
  return cuts;
}

TEST_F(CrashPointsTest, EveryWritingOperationSurvivesAPowerCutAtEveryCall) {
  const Files start = buildSampleClasses();
  const Students before = studentsOf(start);
  long points = 0, cuts = 0, repaired = 0;
  Outcomes outcomes;
  for (const Operation& op : operations()) {
    restore(start);
    PowerCutFileSystem finishing(withoutSyncs());
    FaultFileSystem counting(finishing);
    const long calls = runOperation(op, counting);
    // What a finished operation wrote is on the disk.
    for (const auto& [path, count] : finishing.unsynced()) {
      ADD_FAILURE() << op.name << " left " << count << " writes to " << path << " unsynced";
    }
    const Students after = studentsOf(snapshot());
    for (long n = 1; n <= calls; ++n) {
      restore(start);
      PowerCutFileSystem power(withoutSyncs());
      std::string call;
      {
        FaultFileSystem fs(power);  // closes what the stop left open as it goes
        fs.crashAt(n);
        runOperation(op, fs);
        call = fs.faultedCall();
      }
      ++points;
      const Files stopped = snapshot();
      for (const auto& cut : powerCuts(power.unsynced())) {
        restore(stopped);
        power.cut(cut);
        ++cuts;
        std::string where = std::string(op.name) + ", power cut at call " + std::to_string(n) +
                            " (" + call + "), kept";
        for (const auto& [path, k] : cut) where += " " + path + ":" + std::to_string(k);
        for (int c = 1; c <= 7; ++c) {
          try {
            readClassCounts(c);       // settles a roster rewrite, as the next run does
          } catch (const Failure&) {  // the checker names it
          }
        }
        const std::vector<Finding> findings = checkDataFiles();
        if (!findings.empty()) {
          bool mendable = true;
          for (const Finding& f : findings) {
            if (!f.repairable) ADD_FAILURE() << where << ": " << findingText(f);
            mendable = mendable && f.repairable;
          }
          if (!mendable) continue;
          repairDataFiles();
          ++repaired;
          for (const Finding& f : checkDataFiles()) {
            ADD_FAILURE() << where << ", after the repair: " << findingText(f);
          }
        }
        outcomes.add(where, before, after);
      }
    }
  }
  std::printf(
      "power-cut table: %ld stop points, %ld power cuts; left as before %ld, as after %ld, whole "
      "students of both %ld; mended by --repair %ld\n",
      points, cuts, outcomes.asBefore, outcomes.asAfter, outcomes.mixed, repaired);
}

}  // namespace
}  // namespace quorvel
