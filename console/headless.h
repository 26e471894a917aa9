// The headless backend for tests: scripted keys, a virtual clock (pauses and
// tones take no real time), a record of tones and beeps, and a capturing
// printer port with scripted faults.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/printer.h"
#include "console/terminal.h"

namespace quorvel {

// Thrown when the program waits for a key and the script has none left; the
// screen stays as it was when the program began to wait.
class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("the key script ran out: the program waits for a key") {}
};

struct Tone {
  int hz;
  double ticks;
  bool operator==(const Tone&) const = default;
};

// The screen as the terminal showed it at a beep, a tone, a pause or a show:
// what the user saw while the program did not wait for a key.
struct Shown {
  enum class At { kBeep, kTone, kPause, kShow };
  At at;
  Screen screen;
};

class HeadlessTerminal : public Terminal {
 public:
  // Keys the user types when the program waits for a key.
  HeadlessTerminal& type(std::string_view keys);
  HeadlessTerminal& type(Key key);
  // Keys typed ahead: already waiting, so polls and flushes see them too.
  HeadlessTerminal& typeAhead(std::string_view keys);
  HeadlessTerminal& typeAhead(Key key);
  // The next `count` polls find no key, even when keys are typed ahead.
  HeadlessTerminal& quietPolls(int count);
  // Runs `action` when the program next waits for a key, before that key:
  // something the user does meanwhile (mends a printer, resizes a window).
  HeadlessTerminal& then(std::function<void()> action);
  // Whether any scripted key is left.
  bool scriptDone() const { return script_.empty(); }

  std::optional<Key> readKey(const Screen& screen, double seconds) override;
  void wait(const Screen& screen, double seconds) override;
  void tone(const Screen& screen, int hz, double ticks) override;
  void bell(const Screen& screen) override;
  // Kept only when the screen changed since the last one shown.
  void show(const Screen& screen) override;
  double secondsSinceMidnight() override { return clock; }

  // Whether `text` was on row `row` of the screen shown at some `at`.
  bool sawAt(Shown::At at, int row, std::string_view text) const;

  // What happened: tones in the order played, beeps, the virtual clock (a
  // beep lasts kBeepSeconds), the screens shown other than at key reads.
  std::vector<Tone> tones;
  int beeps = 0;
  // How often the terminal would have been drawn: the times it was asked
  // to show a screen (for a key, a wait, a sound or a show) that looked
  // different from the one it showed last.
  int repaints = 0;
  double clock = 8 * 3600.0;
  std::vector<Shown> shown;

 private:
  struct Step {
    Key key;
    bool ahead = false;
    int quietPolls = 0;
    std::function<void()> action;
  };
  void showing(const Screen& screen);

  std::deque<Step> script_;
  std::optional<Screen> lastShown_;
};

// A printer port that keeps every byte, job by job, and fails on request.
class CapturePort : public PrinterPort {
 public:
  // The next `times` sends report `status` and take `accept` bytes.
  void failNext(PrinterStatus status, int times = 1, size_t accept = 0);

  // The next `times` submissions of a whole printout report `status`.
  void failSubmit(PrinterStatus status, int times = 1);

  PrinterStatus send(std::string_view bytes, size_t& accepted) override;
  void nameJob(std::string_view title) override { title_ = title; }
  void endJob() override;
  PrinterStatus submitJob() override;
  void discardJob() override { ++discarded; }

  // Every byte printed so far, over all jobs.
  std::string bytes;
  // One entry per printout ended with endJob (those with bytes only), and
  // the title each was given ("" when none).
  std::vector<std::string> jobs;
  std::vector<std::string> titles;
  int sends = 0;
  int submits = 0;
  int discarded = 0;

 private:
  struct Fault {
    PrinterStatus status;
    size_t accept;
  };
  std::deque<Fault> faults_;
  std::deque<PrinterStatus> submitFaults_;
  size_t jobStart_ = 0;
  std::string title_;
};

// A console on the headless backend: the usual fixture of scenario tests.
struct HeadlessConsole {
  explicit HeadlessConsole(FileSystem& fs = realFileSystem()) : con{terminal, printer, fs} {}

  HeadlessTerminal terminal;
  CapturePort printer;
  Console con;
};

}  // namespace quorvel
