#include "checker/checker.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "base/failure.h"
#include "console/numbers.h"
#include "pattend/attendance_file.h"
#include "pattend/dates.h"
#include "pgrades/averages.h"
#include "pgrades/grade_file.h"
#include "records/attendance_record.h"
#include "records/backups.h"
#include "records/class_counts.h"
#include "records/data_files.h"
#include "records/grade_record.h"
#include "records/record_book_lock.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "records/whole_file.h"

namespace quorvel {
namespace {

// A data file held in memory while it is checked and mended.
struct HeldFile {
  std::string name;
  size_t length = 0;
  bool exists = false;
  std::string bytes;
  std::string original;  // the bytes as read, for the copy NAME.bak
  bool changed = false;

  int records() const { return static_cast<int>((bytes.size() + length - 1) / length); }
  bool partial() const { return bytes.size() % length != 0; }
  // Record n, zero bytes past the end, as the program reads it.
  std::string record(int n) const {
    std::string r(length, '\0');
    const size_t at = static_cast<size_t>(n - 1) * length;
    if (at < bytes.size()) r.replace(0, std::min(length, bytes.size() - at), bytes, at, length);
    return r;
  }
  void setRecord(int n, const std::string& r) {
    const size_t at = static_cast<size_t>(n - 1) * length;
    if (bytes.size() < at + length) bytes.resize(at + length, '\0');
    bytes.replace(at, length, r);
    exists = true;
    changed = true;
  }
};

// The files whose whole-file replacements a stop may leave before their
// rename (a roster's is settled by settleRewrite).
std::vector<std::string> replacedFiles() {
  std::vector<std::string> replaced = {kCountFile, kInfoFile};
  for (char digit = '1'; digit <= '7'; ++digit) {
    for (const std::string& name :
         {gradeFileName(digit), notesFileName(digit), attendanceFileName(digit)}) {
      replaced.push_back(name);
    }
  }
  return replaced;
}

// True when `entry` is a temporary a replacement of `name` writes: NAME.new,
// or NAME.new-XXXXXX.
bool isTemporaryOf(const std::string& entry, const std::string& name) {
  const std::string stem = name + ".new";
  return entry == stem || (entry.size() == stem.size() + 7 && entry.starts_with(stem + "-"));
}

class Checker {
 public:
  Checker(FileSystem& fs, bool repair) : fs_(fs), repair_(repair) {}

  void run() {
    readEverything();
    HeldFile& counts = file(kCountFile, kCountRecordLength);
    completePartial(counts);
    for (int c = 1; c <= 7; ++c) checkClass(c);
    HeldFile& info = file(kInfoFile, kInfoRecordLength);
    completePartial(info);
    for (const auto& [name, temporary] : leftovers_) checkInterruptedReplacement(name, temporary);
  }

  // Writes the changed files, each after a copy of what it held before.
  void save() {
    for (auto& [name, f] : files_) {
      if (!f.changed) continue;
      if (f.exists) keepCopy(name, f.original);
      std::vector<std::string> records;
      for (int n = 1; n <= f.records(); ++n) records.push_back(f.record(n));
      replaceRecordFile(fs_, name, f.length, records);
    }
  }

  std::vector<Finding> findings;
  std::vector<std::string> changes;

 private:
  HeldFile& file(const std::string& name, size_t length) {
    auto it = files_.find(name);
    if (it != files_.end()) return it->second;
    HeldFile f;
    f.name = name;
    f.length = length;
    const std::optional<std::string> bytes =
        readWholeFileIfExists(fs_, name, dataFileLimit(length));
    f.exists = bytes.has_value();
    if (f.exists) f.bytes = f.original = *bytes;
    return files_.emplace(name, std::move(f)).first->second;
  }

  // Every file the check may consult, read before anything is judged or
  // changed: one that cannot be read ends the check here, nothing changed.
  void readEverything() {
    file(kCountFile, kCountRecordLength);
    for (char digit = '1'; digit <= '7'; ++digit) {
      file(classFileName(digit), kClassRecordLength);
      pendingBytes(classFileName(digit) + ".new");
      file(gradeFileName(digit), kGradeRecordLength);
      file(attendanceFileName(digit), kAttendanceRecordLength);
      file(notesFileName(digit), kNoteRecordLength);
    }
    file(kInfoFile, kInfoRecordLength);
    std::vector<std::string> entries;
    if (fs_.listFolder(".", entries) != 0) failFileErrno(".", "cannot list the data directory");
    std::sort(entries.begin(), entries.end());
    for (const std::string& name : replacedFiles()) {
      for (const std::string& entry : entries) {
        if (!isTemporaryOf(entry, name)) continue;
        pendingBytes(entry);
        leftovers_.emplace_back(name, entry);
      }
    }
  }

  // What the temporary file `name` holds, if it is there.
  const std::optional<std::string>& pendingBytes(const std::string& name) {
    auto it = pending_.find(name);
    if (it != pending_.end()) return it->second;
    return pending_[name] = readWholeFileIfExists(fs_, name, dataFileLimit(kGradeRecordLength));
  }

  // Copies `bytes`, what `name` held, to NAME.bak before a repair changes it.
  void keepCopy(const std::string& name, const std::string& bytes) {
    replaceFilesInOrder(fs_, {{name + ".bak", bytes}});
  }

  // Reports a problem; when `mend` is given and this is a repair, applies
  // it and says what changed instead.
  void report(const std::string& name, int record, const std::string& problem,
              const std::function<std::string()>& mend = nullptr) {
    if (repair_ && mend) {
      changes.push_back(findingText({name, record, problem, true}) + "; " + mend());
      return;
    }
    findings.push_back({name, record, problem, static_cast<bool>(mend)});
  }

  // A partial last record is completed from `blank` (a blank record of the
  // file), or with zero bytes, as it reads, when none is given.
  void completePartial(HeldFile& f, const std::string& blank = "") {
    if (!f.exists || !f.partial()) return;
    const size_t held = f.bytes.size() % f.length;
    report(
        f.name, f.records(), "a partial record of " + std::to_string(held) + " bytes",
        [&f, &blank, held] {
          if (blank.empty()) {
            f.bytes.resize(static_cast<size_t>(f.records()) * f.length, '\0');
          } else {
            f.bytes += blank.substr(held);
          }
          f.changed = true;
          return std::string(blank.empty() ? "completed with zero bytes" : "completed with blanks");
        });
  }

  void checkClass(int c) {
    const char digit = static_cast<char>('0' + c);
    HeldFile& counts = file(kCountFile, kCountRecordLength);
    std::string countRecord = counts.record(c);
    const ClassCounts stored = decodeClassCounts(countRecord);
    int count = stored.studentCount;
    int lastSlot = stored.lastSlot;
    auto storeCounts = [&] {
      encodeClassCounts(countRecord, ClassCounts{count, lastSlot});
      counts.setRecord(c, countRecord);
    };

    const std::string rosterName = classFileName(digit);
    settleRewrite(rosterName, count);
    HeldFile& roster = file(rosterName, kClassRecordLength);
    completePartial(roster);
    const bool countsLost = counts.bytes.size() < static_cast<size_t>(c) * kCountRecordLength;
    if (countsLost && roster.records() > 0) {
      // The roster holds the students and their slots.
      const int held = std::min(roster.records(), kMaxStudents);
      const int highestHeld = highestSlot(roster, held);
      report(kCountFile, c,
             "missing: the counters of class " + std::to_string(c) + ", " + rosterName + " holds " +
                 std::to_string(held) + (held == 1 ? " student" : " students"),
             [&, held, highestHeld] {
               count = held;
               lastSlot = highestHeld;
               storeCounts();
               return "set from " + rosterName + ": " + std::to_string(held) +
                      " students, last slot " + std::to_string(highestHeld);
             });
      if (!repair_) {
        count = held;
        lastSlot = highestHeld;
      }
    }
    if (count < 0 || count > kMaxStudents) {
      const int held = std::min(roster.records(), kMaxStudents);
      report(kCountFile, c,
             "class " + std::to_string(c) + " counts " + std::to_string(count) +
                 " students, outside 0 to 50",
             [&, held] {
               count = held;
               storeCounts();
               return "set to " + std::to_string(held) + ", the students " + rosterName + " holds";
             });
      if (!repair_) return;
    }
    if (count > roster.records()) {
      const int held = roster.records();
      report(kCountFile, c,
             "class " + std::to_string(c) + " counts " + std::to_string(count) + " students, " +
                 rosterName + " holds " + std::to_string(held),
             [&, held] {
               count = held;
               storeCounts();
               return "set to " + std::to_string(held);
             });
      if (!repair_) count = held;
    }
    if (count <= 0 && !roster.exists) return;

    // Slots.
    std::vector<int> slots;
    std::map<int, int> lineOfSlot;
    int highest = 1;
    bool slotsSound = true;
    for (int line = 1; line <= count; ++line) {
      const int slot = StudentRecord{roster.record(line)}.recordSlot();
      slots.push_back(slot);
      if (slot < 2 || slot >= 32767) {
        report(rosterName, line, "slot " + std::to_string(slot) + " outside 2 to 32766");
        slotsSound = false;
        continue;
      }
      if (slot <= lastSlot || slot <= gradeRecordsOf(digit)) highest = std::max(highest, slot);
      auto [it, fresh] = lineOfSlot.emplace(slot, line);
      if (!fresh) {
        report(
            rosterName, line,
            "slot " + std::to_string(slot) + " also belongs to line " + std::to_string(it->second));
        slotsSound = false;
      }
    }
    if (!slotsHaveRecords(digit, roster.name, slots, lastSlot)) slotsSound = false;
    if (lastSlot < highest || lastSlot >= 32767 || (count == 0 && lastSlot < 0)) {
      report(kCountFile, c,
             "class " + std::to_string(c) + " has last slot " + std::to_string(lastSlot) +
                 ", its students use slots up to " + std::to_string(highest),
             [&, highest] {
               lastSlot = highest;
               storeCounts();
               return "set to " + std::to_string(highest);
             });
    }
    if (!slotsSound) return;
    checkGrades(digit, roster, slots);
    checkAttendance(digit, slots);
    checkNotes(digit);
  }

  // The highest slot in 2 to 32766 of roster lines 1 to `lines`, at least 1.
  static int highestSlot(const HeldFile& roster, int lines) {
    int highest = 1;
    for (int line = 1; line <= lines; ++line) {
      const int slot = StudentRecord{roster.record(line)}.recordSlot();
      if (slot >= 2 && slot < 32767) highest = std::max(highest, slot);
    }
    return highest;
  }

  int gradeRecordsOf(char digit) {
    return file(gradeFileName(digit), kGradeRecordLength).records();
  }

  // A slot above the last slot given whose grade record is not there either
  // is no slot the program gave (a damaged byte): reported, never followed.
  bool slotsHaveRecords(char digit, const std::string& rosterName, const std::vector<int>& slots,
                        int lastSlot) {
    const int gradeRecords = gradeRecordsOf(digit);
    bool sound = true;
    for (size_t i = 0; i < slots.size(); ++i) {
      const int slot = slots[i];
      if (slot < 2 || slot >= 32767 || slot <= lastSlot || slot <= gradeRecords) continue;
      report(rosterName, static_cast<int>(i) + 1,
             "slot " + std::to_string(slot) + " is above the last slot " +
                 std::to_string(lastSlot) + " and names no record of " + gradeFileName(digit));
      sound = false;
    }
    return sound;
  }

  // A whole-file replacement a stop left as NAME.new before its rename: the
  // file itself is still the one before it, so it is dropped (a roster's
  // is settled by settleRewrite). The repair keeps a copy as NAME.new.bak.
  void checkInterruptedReplacement(const std::string& name, const std::string& pending) {
    report(pending, 0, "an interrupted replacement of " + name + ", to be dropped", [&] {
      keepCopy(name + ".new", *pendingBytes(pending));
      if (fs_.unlink(pending.c_str()) != 0 && errno != ENOENT) {
        failFileErrno(pending, "cannot delete");
      }
      return std::string("dropped");
    });
  }

  // A roster rewrite a stop left as NAME.new: finished when it holds exactly
  // the counted students, dropped otherwise, as the program does.
  void settleRewrite(const std::string& name, int count) {
    const std::optional<std::string>& pendingFile = pendingBytes(name + ".new");
    if (!pendingFile) return;
    const std::string& pending = *pendingFile;
    const bool finish =
        pending.size() == static_cast<size_t>(std::max(count, 0)) * kClassRecordLength;
    if (!repair_) {
      findings.push_back({name + ".new", 0,
                          std::string("an interrupted rewrite of ") + name + ", to be " +
                              (finish ? "put in place" : "dropped"),
                          true});
      if (finish) {
        HeldFile& f = file(name, kClassRecordLength);
        f.bytes = pending;
        f.exists = true;
      }
      return;
    }
    const HeldFile& before = file(name, kClassRecordLength);
    if (finish && before.exists) keepCopy(name, before.original);
    if (finish) {
      commitReplacement(fs_, name);
    } else {
      discardReplacement(fs_, name);
    }
    changes.push_back(name + ".new: an interrupted rewrite of " + name + "; " +
                      (finish ? "put in place" : "dropped"));
    files_.erase(name);
  }

  // An item as entered: a date with a month and day of month, a weight.
  static bool isItem(const GradeRecord& record, int period, int k) {
    ParsedEntry e = parseEntry(entryArea(record, period), k);
    const double month = numericValue(e.month);
    const double day = numericValue(e.day);
    return isWeight(e.weight) && month >= 1 && month <= 12 && day >= 1 && day <= 31;
  }

  // An item place never written: zero bytes (a new record) or blanks.
  static bool isUnwritten(const GradeRecord& record, int period, int k) {
    const std::string bytes = entryAt(record, period, k).bytes;
    return bytes == std::string(bytes.size(), '\0') || bytes == std::string(bytes.size(), ' ');
  }

  // An entry as the findings name it: its date, identifier and weight.
  static std::string entryName(const GradeEntry& entry) {
    const ParsedEntry e = parseEntry(entry);
    return e.month + "/" + e.day + " " + e.identifier + numberText(e.weight);
  }

  // The headings of a period stand in date order, as the editors insert
  // them. The repair sorts them (those of one date keep their order); the
  // students' marks stay with their headings, which are found by date,
  // identifier and weight, not by place.
  void checkTitleOrder(HeldFile& grades, GradeRecord& title, int period, int columns) {
    for (int k = 2; k <= columns; ++k) {
      if (dateKeyAt(title, period, k - 1) <= dateKeyAt(title, period, k)) continue;
      report(grades.name, 1,
             "period " + std::to_string(period) + ": column " + std::to_string(k) + " (" +
                 entryName(entryAt(title, period, k)) + ") is dated before column " +
                 std::to_string(k - 1),
             [&grades, &title, period, columns] {
               std::vector<GradeEntry> headings;
               for (int c = 1; c <= columns; ++c) headings.push_back(entryAt(title, period, c));
               std::stable_sort(headings.begin(), headings.end(),
                                [](const GradeEntry& a, const GradeEntry& b) {
                                  return dateKey(entryDate(a)) < dateKey(entryDate(b));
                                });
               for (int c = 1; c <= columns; ++c) setEntryAt(title, period, c, headings[c - 1]);
               grades.setRecord(1, title.bytes);
               return std::string("put in date order, the marks staying with their headings");
             });
      return;
    }
  }

  // No two headings of a period are one column: each student's mark of it
  // would stand under both, and deleting either would take the marks of
  // the other. Not mended: which of the two the marks are meant for is not
  // in the files.
  void checkHeadingsDistinct(const HeldFile& grades, const GradeRecord& title, int period,
                             int columns) {
    for (int k = 2; k <= columns; ++k) {
      for (int j = 1; j < k; ++j) {
        if (!sameColumn(entryAt(title, period, j), entryAt(title, period, k))) continue;
        report(grades.name, 1,
               "period " + std::to_string(period) + ": column " + std::to_string(k) + " (" +
                   entryName(entryAt(title, period, k)) + ") is the same column as column " +
                   std::to_string(j));
        break;
      }
    }
  }

  // Every mark of a student belongs to a heading of the title line, and no
  // two of his marks to the same one: a mark without its heading, or the
  // second of a column, is seen by no editor and no printout, yet counts in
  // his average. Neither is mended: which mark is meant is not in the files.
  void checkColumnsHeld(const std::string& file, int slot, const std::string& which,
                        const GradeRecord& record, const GradeRecord& title, int period,
                        int entries, int columns) {
    for (int k = 1; k <= entries; ++k) {
      const GradeEntry item = entryAt(record, period, k);
      const std::string named = "item " + std::to_string(k) + " (" + entryName(item) + ")";
      bool headed = columns < 0;  // a damaged title line is reported already
      for (int c = 1; c <= columns && !headed; ++c) {
        headed = sameColumn(item, entryAt(title, period, c));
      }
      if (!headed) report(file, slot, which + ": " + named + " has no heading in the title line");
      for (int j = 1; j < k; ++j) {
        if (!sameColumn(entryAt(record, period, j), item)) continue;
        report(
            file, slot,
            which + ": " + named + " is the column of item " + std::to_string(j) + ", held twice");
        break;
      }
    }
  }

  void checkGrades(char digit, HeldFile& roster, const std::vector<int>& slots) {
    HeldFile& grades = file(gradeFileName(digit), kGradeRecordLength);
    if (!grades.exists && slots.empty()) return;
    completePartial(grades);
    GradeRecord title{grades.record(1)};
    int columnsOf[3] = {-1, -1, -1};  // by period; -1: a damaged title line
    for (int period = 1; period <= 2; ++period) {
      const int columns = storedColumnCount(title, period).value_or(0);
      if (columns < 0 || columns > GradeRecord::kEntriesPerPeriod) {
        report(grades.name, 1,
               "period " + std::to_string(period) + " has " + std::to_string(columns) + " columns");
        continue;
      }
      columnsOf[period] = columns;
      checkTitleOrder(grades, title, period, columns);
      checkHeadingsDistinct(grades, title, period, columns);
      for (int k = 1; k <= columns; ++k) {
        ParsedEntry e = parseEntry(entryArea(title, period), k);
        if (!isWeight(e.weight)) {
          report(grades.name, 1,
                 "column " + std::to_string(k) + " of period " + std::to_string(period) +
                     " has a weight that is not a number above 0 and below 1000");
          columnsOf[period] = -1;  // the marks of that column cannot be matched to it
        }
        // 0, like two blanks, is a heading without a description.
        if (!e.valueBlank && e.value != 0) descriptionNumbers_.push_back({e.value, k, period});
      }
    }
    for (size_t i = 0; i < slots.size(); ++i) {
      const int line = static_cast<int>(i) + 1;
      const int slot = slots[i];
      if (slot > grades.records()) {
        // His marks are lost or his slot is wrong: a blank record would
        // hide which.
        report(grades.name, slot, "missing: the grade record of line " + std::to_string(line));
        continue;
      }
      StudentRecord student{roster.record(line)};
      GradeRecord record{grades.record(slot)};
      bool recordChanged = false;
      for (int period = 1; period <= 2; ++period) {
        int entries = student.entries(period);
        const std::string which =
            "line " + std::to_string(line) + ", period " + std::to_string(period);
        int items = 0;
        while (items < GradeRecord::kEntriesPerPeriod && items < std::max(entries, 0) &&
               isItem(record, period, items + 1)) {
          ++items;
        }
        if (items < entries && items < GradeRecord::kEntriesPerPeriod &&
            !isUnwritten(record, period, items + 1)) {
          // A damaged item is no item never written: nothing to derive.
          report(grades.name, slot,
                 which + ": item " + std::to_string(items + 1) +
                     " has no date or a weight that is not a number above 0 and below 1000");
          continue;
        }
        if (entries < 0 || entries > GradeRecord::kEntriesPerPeriod || items < entries) {
          report(roster.name, line,
                 which + ": counts " + std::to_string(entries) + " items, " + grades.name +
                     " record " + std::to_string(slot) + " holds " + std::to_string(items),
                 [&, period, items] {
                   student.setEntries(period, items);
                   roster.setRecord(line, student.bytes);
                   return "set to " + std::to_string(items);
                 });
          if (!repair_) continue;
          entries = items;
        }
        checkColumnsHeld(grades.name, slot, which, record, title, period, entries,
                         columnsOf[period]);
        // Items in date order, and the average they give.
        bool ordered = true;
        for (int k = 2; k <= entries; ++k) {
          if (dateKeyAt(record, period, k - 1) > dateKeyAt(record, period, k)) {
            ordered = false;
          }
        }
        if (!ordered) {
          report(grades.name, slot, which + ": items out of date order", [&, period, entries] {
            std::vector<GradeEntry> list;
            for (int k = 1; k <= entries; ++k) list.push_back(entryAt(record, period, k));
            std::stable_sort(list.begin(), list.end(),
                             [](const GradeEntry& a, const GradeEntry& b) {
                               return dateKey(entryDate(a)) < dateKey(entryDate(b));
                             });
            for (int k = 1; k <= entries; ++k) setEntryAt(record, period, k, list[k - 1]);
            recordChanged = true;
            return std::string("put in date order");
          });
        }
        GradeRecord expected = record;
        computeAverage(expected, period, entries);
        auto text = [period](const GradeRecord& r) {
          return hasMark(r, period) ? std::to_string(markOf(r, period)) : std::string("none");
        };
        if (text(expected) != text(record)) {
          report(grades.name, slot,
                 which + ": average " + text(record) + ", its items give " + text(expected),
                 [&, period, entries] {
                   computeAverage(record, period, entries);
                   recordChanged = true;
                   return std::string("recomputed");
                 });
        }
      }
      if (recordChanged) grades.setRecord(slot, record.bytes);
    }
  }

  void checkAttendance(char digit, const std::vector<int>& slots) {
    HeldFile& attendance = file(attendanceFileName(digit), kAttendanceRecordLength);
    if (!attendance.exists && slots.empty()) return;
    completePartial(attendance, blankAttendanceRecord().bytes);
    if (attendance.records() < 4) {
      report(attendance.name, 0, "the table of days (records 1 to 4) is missing", [&attendance] {
        for (int r = attendance.records() + 1; r <= 4; ++r) {
          attendance.setRecord(r, blankAttendanceRecord().bytes);
        }
        return std::string("the missing records written blank");
      });
      if (!repair_) return;
    }
    AttendanceRecord first{attendance.record(1)};
    const int days = first.dayCount();
    if (days < 0 || days > AttendanceRecord::kDays) {
      report(attendance.name, 1, "the day count is " + std::to_string(days));
      return;
    }
    float previous = 0;
    for (int i = 1; i <= days; ++i) {
      std::string month{AttendanceRecord{attendance.record(1)}.mark(i),
                        AttendanceRecord{attendance.record(2)}.mark(i)};
      std::string day{AttendanceRecord{attendance.record(3)}.mark(i),
                      AttendanceRecord{attendance.record(4)}.mark(i)};
      const double m = numericValue(month);
      const double d = numericValue(day);
      if (!(m >= 1 && m <= 12 && d >= 1 && d <= 31)) {
        report(attendance.name, 1, "day " + std::to_string(i) + " has no date");
        continue;
      }
      const float key = schoolYearKey(month, day);
      if (key < previous) {
        report(attendance.name, 1, "day " + std::to_string(i) + " is out of date order");
      }
      previous = key;
    }
    checkPastDayCount(attendance, slots, days);
    for (size_t i = 0; i < slots.size(); ++i) {
      const int n = AttendanceRecord::forSlot(slots[i]);
      const std::string whose = "line " + std::to_string(i + 1);
      if (n > attendance.records()) {
        report(attendance.name, n, "missing: the attendance record of " + whose, [&attendance, n] {
          for (int r = attendance.records() + 1; r <= n; ++r) {
            attendance.setRecord(r, blankAttendanceRecord().bytes);
          }
          return std::string("written blank (no marks)");
        });
        continue;
      }
      // The counters are a tally of their own: the program's rules (a
      // correction raises none, a mark replaced keeps the earlier rise) let
      // them differ from the marks, so they are not checked against them.
    }
  }

  // Positions past the day count are blanks in the table and in every
  // student's record. Characters of the table there are what a stop while a
  // day was added left: the day was never counted, and the repair blanks
  // them. A student's marks there mean a day count that was lowered: which
  // day they belong to is not known, so they are only reported.
  void checkPastDayCount(HeldFile& attendance, const std::vector<int>& slots, int days) {
    auto firstPast = [days](const AttendanceRecord& r) {
      for (int i = days + 1; i <= AttendanceRecord::kDays; ++i) {
        if (r.mark(i) != ' ') return i;
      }
      return 0;
    };
    bool marksPast = false;
    // A partial last record is completed with blanks, not read here.
    const int whole = attendance.records() - (attendance.partial() ? 1 : 0);
    for (size_t i = 0; i < slots.size(); ++i) {
      const int n = AttendanceRecord::forSlot(slots[i]);
      if (n > whole) continue;
      const int at = firstPast(AttendanceRecord{attendance.record(n)});
      if (at == 0) continue;
      marksPast = true;
      report(attendance.name, n,
             "line " + std::to_string(i + 1) + " has a mark at position " + std::to_string(at) +
                 ", past the day count " + std::to_string(days));
    }
    for (int r = 1; r <= std::min(4, whole); ++r) {
      AttendanceRecord header{attendance.record(r)};
      const int at = firstPast(header);
      if (at == 0) continue;
      const std::string problem = "a character of the table of days at position " +
                                  std::to_string(at) + ", past the day count " +
                                  std::to_string(days);
      if (marksPast) {
        report(attendance.name, r, problem);
        continue;
      }
      report(attendance.name, r, problem, [&attendance, header, r, days]() mutable {
        for (int i = days + 1; i <= AttendanceRecord::kDays; ++i) header.setMark(i, ' ');
        attendance.setRecord(r, header.bytes);
        return std::string("blanked past the day count");
      });
    }
  }

  void checkNotes(char digit) {
    HeldFile& notes = file(notesFileName(digit), kNoteRecordLength);
    std::vector<Description> numbers;
    numbers.swap(descriptionNumbers_);
    if (!notes.exists && numbers.empty()) return;
    completePartial(notes);
    int counter = noteCounter(NoteRecord{notes.record(1)});
    if (counter < 0 || counter > std::max(notes.records(), 1)) {
      const int held = std::max(notes.records(), 1);
      report(notes.name, 1,
             "the last description is counted as " + std::to_string(counter) + ", the file holds " +
                 std::to_string(notes.records()) + " records",
             [&notes, held, &counter] {
               NoteRecord record{notes.record(1)};
               setNoteCounter(record, held);
               notes.setRecord(1, record.bytes);
               counter = held;
               return "set to " + std::to_string(held);
             });
    }
    checkNamedDescriptionsHeld(notes, numbers, counter);
    checkCounterCoversNames(notes, numbers, counter);
    for (const Description& d : numbers) {
      if (d.number < 2 || d.number > std::max(counter, 1)) {
        report(gradeFileName(digit), 1,
               "column " + std::to_string(d.column) + " of period " + std::to_string(d.period) +
                   " names description " + std::to_string(d.number) + ", " + notes.name +
                   " holds 2 to " + std::to_string(std::max(counter, 1)),
               [this, digit, d] {
                 // No description: the heading is left out of the requirements.
                 HeldFile& grades = file(gradeFileName(digit), kGradeRecordLength);
                 std::string title = grades.record(1);
                 putInt16(title, GradeRecord::entryOffset(d.period, d.column) + GradeEntry::kValue,
                          2, 0);
                 grades.setRecord(1, title);
                 return std::string("set to 0 (no description)");
               });
      }
    }
  }

  struct Description {
    int number, column, period;
  };

  // The counter names the last description given; one below a description
  // a column names would give that description's record to the next one.
  // The records held determine it.
  void checkCounterCoversNames(HeldFile& notes, const std::vector<Description>& numbers,
                               int& counter) {
    const int held = std::max(notes.records(), 1);
    const Description* highest = nullptr;
    for (const Description& d : numbers) {
      if (d.number <= held && (highest == nullptr || d.number > highest->number)) highest = &d;
    }
    if (highest == nullptr || highest->number <= std::max(counter, 1)) return;
    report(notes.name, 1,
           "the last description is counted as " + std::to_string(counter) + ", column " +
               std::to_string(highest->column) + " of period " + std::to_string(highest->period) +
               " names description " + std::to_string(highest->number),
           [&notes, held] {
             NoteRecord record{notes.record(1)};
             setNoteCounter(record, held);
             notes.setRecord(1, record.bytes);
             return "set to " + std::to_string(held) + ", the last record held";
           });
    counter = held;
  }

  // A description a column names past the records the file holds (a lost
  // file, created anew empty): the program reads it as blanks and gives new
  // descriptions records after it. The repair writes those blank records and
  // counts them, so that the file holds what the program shows.
  void checkNamedDescriptionsHeld(HeldFile& notes, const std::vector<Description>& numbers,
                                  int& counter) {
    const Description* highest = nullptr;
    for (const Description& d : numbers) {
      if (d.number < kMaxDescription && (highest == nullptr || d.number > highest->number)) {
        highest = &d;
      }
    }
    if (highest == nullptr || highest->number <= notes.records()) return;
    const int last = highest->number;
    report(notes.name, last,
           "missing: the description column " + std::to_string(highest->column) + " of period " +
               std::to_string(highest->period) + " names",
           [&notes, last] {
             NoteRecord blank;
             setNoteText(blank, "");
             for (int n = std::max(notes.records() + 1, 2); n <= last; ++n) {
               notes.setRecord(n, blank.bytes);
             }
             NoteRecord first{notes.record(1)};
             setNoteCounter(first, last);
             notes.setRecord(1, first.bytes);
             return "written blank, as it reads, and counted";
           });
    counter = last;
  }

  static constexpr int kMaxDescription = 32767;

  FileSystem& fs_;
  bool repair_;
  std::map<std::string, HeldFile> files_;
  // Temporary files by name: what each holds, nothing when it is not there.
  std::map<std::string, std::optional<std::string>> pending_;
  // The replacements a stop left: the file and its temporary.
  std::vector<std::pair<std::string, std::string>> leftovers_;
  std::vector<Description> descriptionNumbers_;
};

}  // namespace

std::string findingText(const Finding& f) {
  return f.file + (f.record > 0 ? " record " + std::to_string(f.record) : std::string()) + ": " +
         f.problem;
}

std::vector<Finding> checkDataFiles(FileSystem& fs) {
  Checker checker(fs, false);
  checker.run();
  return checker.findings;
}

std::vector<std::string> repairDataFiles(FileSystem& fs) {
  Checker checker(fs, true);
  checker.run();
  checker.save();
  return checker.changes;
}

std::string damageHint(const std::string& failureMessage) {
  if (failureMessage.rfind("damaged file ", 0) != 0) return "";
  return "run quorvel --check in the data folder to list the damage, and quorvel --check "
         "--repair to mend what the other files determine";
}

int runCheckCommand(FileSystem& fs, const std::vector<std::string>& args, std::ostream& out,
                    std::ostream& err) {
  bool repair = false;
  std::string folder;
  for (const std::string& a : args) {
    if (a == "--repair") {
      repair = true;
    } else if (folder.empty() && !a.empty() && a[0] != '-') {
      folder = a;
    } else {
      err << "usage: quorvel --check [--repair] [FOLDER]\n";
      return 2;
    }
  }
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    err << "quorvel: " << folder << ": cannot open the folder: " << errorCause(errno) << "\n";
    return 1;
  }
  try {
    const RecordBookLock lock(fs, kOperationLockFile,
                              repair ? RecordBookLock::kExclusive : RecordBookLock::kShared,
                              RecordBookLock::kDoNotWait);
    if (!lock.held()) {
      err << "quorvel: " << recordBookInUse(folder.empty() ? "the current directory" : folder)
          << "\n";
      return 1;
    }
    if (repair && !checkDataFiles(fs).empty()) {
      // The classes as they were, for quorvel --restore.
      for (char digit = '1'; digit <= '7'; ++digit) backupClass(fs, digit, "repair");
    }
    if (repair) {
      for (const std::string& line : repairDataFiles(fs)) out << "repaired " << line << "\n";
    }
    std::vector<Finding> findings = checkDataFiles(fs);
    for (const Finding& f : findings) {
      out << findingText(f) << (f.repairable && !repair ? " (--repair mends this)" : "") << "\n";
    }
    if (findings.empty()) out << "no damage found\n";
    return findings.empty() ? 0 : 1;
  } catch (const Failure& f) {
    err << "quorvel: " << f.what() << "\n";
    return 1;
  }
}

}  // namespace quorvel
