// Test fixtures for the roster operations: roster records and counters
// spelled out byte by byte as they are stored.
#pragma once

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace quorvel {

// `text` cut or padded with blanks to `width`.
inline std::string padded(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, ' ');
  return s;
}

// A 2-byte little-endian integer.
inline std::string int16Bytes(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// One 50-byte roster record: number 9, name 17, homeroom 4, counselor 1,
// grade level 2, then slot, period-1 and period-2 entry counts and the
// reserved 1, each a 2-byte integer and a blank, and five zero bytes.
struct Pupil {
  std::string number, name, homeroom, counselor, gradeLevel;
  int slot = 2;
  int entries1 = 0, entries2 = 0;
};

inline std::string rosterRecord(const Pupil& p) {
  return padded(p.number, 9) + padded(p.name, 17) + padded(p.homeroom, 4) + padded(p.counselor, 1) +
         padded(p.gradeLevel, 2) + int16Bytes(p.slot) + " " + int16Bytes(p.entries1) + " " +
         int16Bytes(p.entries2) + " " + int16Bytes(1) + " " + std::string(5, '\0');
}

inline std::string rosterBytes(const std::vector<Pupil>& pupils) {
  std::string bytes;
  for (const Pupil& p : pupils) bytes += rosterRecord(p);
  return bytes;
}

// The 6-byte counter record.
inline std::string countRecord(int count, int lastSlot) {
  return int16Bytes(count) + int16Bytes(lastSlot) + std::string(2, '\0');
}

// Stores the counters of class `classNumber` in COUNT.GDS (a missing
// record before it reads as zeros).
inline void writeCounts(int classNumber, int count, int lastSlot) {
  std::string bytes = fileBytes("COUNT.GDS");
  size_t at = static_cast<size_t>(classNumber - 1) * 6;
  if (bytes.size() < at + 6) bytes.resize(at + 6, '\0');
  bytes.replace(at, 6, countRecord(count, lastSlot));
  writeFileBytes("COUNT.GDS", bytes);
}

// The counter record of class `classNumber` as stored.
inline std::string countsOf(int classNumber) {
  return fileBytes("COUNT.GDS").substr(static_cast<size_t>(classNumber - 1) * 6, 6);
}

// The names (17 bytes, trailing blanks dropped) of the roster `name`.
inline std::vector<std::string> rosterNames(const std::string& name) {
  std::string bytes = fileBytes(name);
  std::vector<std::string> names;
  for (size_t at = 0; at + 50 <= bytes.size(); at += 50) {
    std::string n = bytes.substr(at + 9, 17);
    n.erase(n.find_last_not_of(' ') + 1);
    names.push_back(n);
  }
  return names;
}

}  // namespace quorvel
