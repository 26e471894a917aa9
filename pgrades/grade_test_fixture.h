// Test-only helpers: classes written straight into their files, byte by byte
// from the record layouts (tests/record_bytes.h, not the production
// encoders), so the grade tests need no roster operations.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/headless.h"
#include "records/data_files.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "tests/record_bytes.h"

namespace quorvel::fixture {

inline char digitOf(int classNumber) { return static_cast<char>('0' + classNumber); }

// A 12-byte entry: date blank-filled to 5, identifier, a 2-byte value (or two
// blanks), a 4-byte weight.
inline std::string entry(std::string_view date, char identifier, std::optional<int> value,
                         float weight) {
  return gradeEntryBytes(date, identifier, value, weight);
}

inline std::string readRecord(const std::string& file, size_t length, int n) {
  return RecordFile(file, length).read(n);
}
inline void writeRecord(const std::string& file, size_t length, int n, const std::string& bytes) {
  RecordFile(file, length).write(n, bytes);
}

// The name of student i (0-based) of a generated class.
inline std::string nameOf(int i) { return "STUDENT" + std::to_string(i + 1) + ",ANN"; }
inline std::string numberOf(int i) {
  std::string n = std::to_string(i + 1);
  return std::string(5 - n.size(), '0') + n;
}

// Class `classNumber` with the students `names` on lines 1..n, their slots 2..n+1
// (or `slots` when given), student numbers 00001.., no grades.
inline void writeClass(int classNumber, const std::vector<std::string>& names,
                       std::vector<int> slots = {}) {
  const char d = digitOf(classNumber);
  std::string roster;
  std::vector<std::string> grades(1, newTitleRecordBytes());
  int lastSlot = 1;
  // Homeroom, counselor and grade level never typed: zero bytes.
  const std::string none(4, '\0');
  for (size_t i = 0; i < names.size(); ++i) {
    int slot = slots.empty() ? static_cast<int>(i) + 2 : slots[i];
    roster += rosterRecord(Pupil{numberOf(static_cast<int>(i)), names[i], none, none, none, slot});
    if (slot > lastSlot) lastSlot = slot;
  }
  grades.resize(lastSlot, newStudentGradeRecordBytes());
  std::string gradeBytes;
  for (const std::string& g : grades) gradeBytes += g;
  std::remove(classFileName(d).c_str());
  std::remove(gradeFileName(d).c_str());
  RecordFile rf(classFileName(d), kClassRecordLength);
  for (size_t i = 0; i < names.size(); ++i) {
    rf.write(static_cast<int>(i) + 1, roster.substr(i * kClassRecordLength, kClassRecordLength));
  }
  RecordFile gf(gradeFileName(d), kGradeRecordLength);
  for (size_t i = 0; i < grades.size(); ++i) gf.write(static_cast<int>(i) + 1, grades[i]);
  writeCounts(classNumber, static_cast<int>(names.size()), lastSlot);
}

inline std::vector<std::string> generatedNames(int count) {
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) names.push_back(nameOf(i));
  return names;
}

inline StudentRecord rosterAt(int classNumber, int line) {
  StudentRecord r;
  r.bytes = readRecord(classFileName(digitOf(classNumber)), kClassRecordLength, line);
  return r;
}

inline std::string gradeRecordOf(int classNumber, int line) {
  return readRecord(gradeFileName(digitOf(classNumber)), kGradeRecordLength,
                    rosterAt(classNumber, line).recordSlot());
}

inline std::string titleRecord(int classNumber) {
  return readRecord(gradeFileName(digitOf(classNumber)), kGradeRecordLength, 1);
}

// Puts `headings` (12-byte entries) into the title line of `period` with
// their count.
inline void setHeadings(int classNumber, int period, const std::vector<std::string>& headings) {
  std::string title = titleRecord(classNumber);
  for (size_t k = 0; k < headings.size(); ++k) {
    title.replace(gradeEntryAt(period, static_cast<int>(k) + 1), 12, headings[k]);
  }
  title.replace(gradeResultAt(period), 2, int16Bytes(static_cast<int>(headings.size())));
  title.replace(gradeResultAt(period) + 2, 4, "    ");
  writeRecord(gradeFileName(digitOf(classNumber)), kGradeRecordLength, 1, title);
}

// Gives the student at `line` the entries of `period`, his stored period
// average (or blank) and the matching entry count in his roster record.
inline void setEntries(int classNumber, int line, int period,
                       const std::vector<std::string>& entries, std::optional<int> average) {
  const char d = digitOf(classNumber);
  StudentRecord r = rosterAt(classNumber, line);
  std::string g = gradeRecordOf(classNumber, line);
  for (size_t k = 0; k < entries.size(); ++k) {
    g.replace(gradeEntryAt(period, static_cast<int>(k) + 1), 12, entries[k]);
  }
  g.replace(gradeResultAt(period), 6, average ? int16Bytes(*average) + "    " : "      ");
  writeRecord(gradeFileName(d), kGradeRecordLength, r.recordSlot(), g);
  r.bytes.replace(rosterEntriesAt(period), 2, int16Bytes(static_cast<int>(entries.size())));
  writeRecord(classFileName(d), kClassRecordLength, line, r.bytes);
}

// Stores a mark (or two blanks) in bytes 1-2 of result field `period` (1-4)
// of the student at `line`, the rest of the field as it was.
inline void setMark(int classNumber, int line, int period, std::optional<int> mark) {
  std::string g = gradeRecordOf(classNumber, line);
  g.replace(gradeResultAt(period), 2, mark ? int16Bytes(*mark) : "  ");
  writeRecord(gradeFileName(digitOf(classNumber)), kGradeRecordLength,
              rosterAt(classNumber, line).recordSlot(), g);
}

// Printed lines written with their glyphs, as printer bytes: code page 437,
// control characters as they are, each line ended by CR LF.
inline std::string pcLines(std::initializer_list<std::u32string_view> lines) {
  std::string out;
  for (std::u32string_view line : lines) {
    for (char32_t c : line) {
      out += c < 32 ? static_cast<char>(c) : static_cast<char>(*cp437Byte(c));
    }
    out += "\r\n";
  }
  return out;
}

// A headless terminal that keeps the screen as it is at every pause, so a
// message held for a while and then cleared can be read afterwards.
class PauseWatcher : public HeadlessTerminal {
 public:
  struct Shot {
    double seconds;
    Screen screen;
  };
  void wait(const Screen& screen, double seconds) override {
    shots.push_back(Shot{seconds, screen});
    HeadlessTerminal::wait(screen, seconds);
  }
  std::vector<Shot> shots;
};

// A console on the watching terminal.
struct WatchedConsole {
  PauseWatcher terminal;
  CapturePort printer;
  Console con{terminal, printer};
};

}  // namespace quorvel::fixture
