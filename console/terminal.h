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

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows `screen`, then waits at most `seconds` for a key: forever when
  // negative, not at all when 0. Empty when none came in time.
  virtual std::optional<Key> readKey(const Screen& screen, double seconds) = 0;
  // Shows `screen` and lets `seconds` pass. Keys typed meanwhile stay queued.
  virtual void wait(const Screen& screen, double seconds) = 0;
  // A tone of `hz` lasting `ticks` clock ticks of 1/18.2 second; 32767 Hz is
  // silent.
  virtual void tone(const Screen& screen, int hz, double ticks) = 0;
  virtual void bell() = 0;
  virtual double secondsSinceMidnight() = 0;
};

}  // namespace quorvel
