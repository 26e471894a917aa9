// The machine behind the console: what shows the screen, delivers keys, keeps
// the time and makes sounds. Abstract so it can be replaced by the headless
// backend in tests; everything above it is backend-free.
#pragma once

#include <cstdint>
#include <optional>

#include "console/screen.h"

namespace quorvel {

// A clock tick: tone durations are given in ticks.
inline constexpr double kTicksPerSecond = 18.2;
// How long a beep lasts, as on a PC.
inline constexpr double kBeepSeconds = 0.25;

// One keystroke: an ordinary key is its code-page-437 byte with scan 0; an
// extended key (arrows, function keys, ...) has code 0 and its PC scan code.
struct Key {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool operator==(const Key&) const = default;
};

// PC scan codes of the extended keys the program knows.
namespace scan {
inline constexpr uint8_t kF1 = 59;  // F1-F10 are 59-68
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kF11 = 133;
inline constexpr uint8_t kF12 = 134;
inline constexpr uint8_t kPrintScreen = 55;  // the PrtSc key
}  // namespace scan

// Whether `a` and `b` look the same on a terminal: the same cells, border
// and cursor (the colours for the next write are not seen).
inline bool sameOnTerminal(const Screen& a, const Screen& b) {
  return a.border() == b.border() && a.cursorVisible() == b.cursorVisible() &&
         a.cursorRow() == b.cursorRow() && a.cursorColumn() == b.cursorColumn() && a.sameCells(b);
}

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows `screen`, then waits at most `seconds` for a key: forever when
  // negative, not at all when 0. Empty when none came in time.
  virtual std::optional<Key> readKey(const Screen& screen, double seconds) = 0;
  // The key already typed, if any, for a keyboard that discards it: the
  // screen need not be shown first, as what comes next changes it or shows
  // it. By default a read that does not wait.
  virtual std::optional<Key> typedKey(const Screen& screen) { return readKey(screen, 0); }
  // Shows `screen` and lets `seconds` pass. Keys typed meanwhile stay queued.
  virtual void wait(const Screen& screen, double seconds) = 0;
  // Shows `screen`, then plays a tone of `hz` lasting `ticks` clock ticks of
  // 1/18.2 second; 32767 Hz is silent.
  virtual void tone(const Screen& screen, int hz, double ticks) = 0;
  // Shows `screen` and sounds the beeper, which lasts kBeepSeconds.
  virtual void bell(const Screen& screen) = 0;
  // Shows `screen` now: before work that takes a while, so that the message
  // written for it is seen.
  virtual void show(const Screen& screen) = 0;
  virtual double secondsSinceMidnight() = 0;
};

}  // namespace quorvel
