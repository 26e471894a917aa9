// The real terminal, through ncursesw: the only file that owns the terminal.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>

#include "console/key_decoder.h"
#include "console/terminal.h"

struct screen;  // curses' own

namespace quorvel {

// Why the program cannot run on the terminal it was started from: standard
// input or output is not a terminal, TERM names no known terminal, or one
// that cannot place the cursor (dumb, hardcopy). Empty when it can.
std::string terminalProblem();

// Draws the 80 x 25 screen model in the terminal (centred, inside the border
// colour, when the window is larger; a notice asking for a larger window when
// it is smaller), every byte as its PC glyph, or where the locale is not
// UTF-8 as near as the locale and the terminal's line-drawing set come.
// Keys arrive as PC keys. Waits sleep. The terminal is restored when the
// object goes, and before any signal ends the program; after a stop
// (SIGCONT) the whole window is drawn anew. Every byte the terminal sends
// goes through KeyDecoder (curses decodes no key), so that every terminal's
// keys arrive as the same PC keys, and bytes that are not UTF-8 as the
// characters an 8-bit terminal means by them. Flow control is off: Ctrl-S
// is a key.
class TerminalBackend : public Terminal {
 public:
  // REQUIRES: terminalProblem() is empty.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  std::optional<Key> readKey(const Screen& screen, double seconds) override {
    return readKey(screen, seconds, true);
  }
  // Without a show: a flush costs the terminal no write.
  std::optional<Key> typedKey(const Screen& screen) override { return readKey(screen, 0, false); }
  void wait(const Screen& screen, double seconds) override;
  void tone(const Screen& screen, int hz, double ticks) override;
  void bell(const Screen& screen) override;
  void show(const Screen& screen) override { draw(screen, false); }
  double secondsSinceMidnight() override;

 private:
  // readKey, `show`ing the screen before each wait or not.
  std::optional<Key> readKey(const Screen& screen, double seconds, bool show);
  void askForFullSize();
  void takeInContinue();
  // Shows `screen`; `beforeKey`: a key is waited for next.
  void draw(const Screen& screen, bool beforeKey);
  // The terminal's codes for what draw writes (codes_).
  void setUpOutput();
  // The bytes of each glyph in the locale and on the terminal (codes_.glyph).
  void setUpGlyphs();
  // Adds to out_ the cursor's move to row `y`, column `x` of the window (from
  // 0), unless it stands there.
  void moveTo(int y, int x);
  // Adds to out_ cell `c` at row `y`, column `x` of the window.
  void put(int y, int x, const Cell& c);
  // Writes out_ to the terminal and empties it.
  void writeOut();
  // Waits at most `ms` (forever when negative) for input and reads into
  // input_ all that is waiting: the bytes read, 0 when none came in time,
  // -1 when a signal broke in or the terminal is gone.
  ssize_t readWaiting(int ms);

  // What the terminal is sent, from its terminfo description.
  struct Codes {
    std::string normal;  // all attributes off
    std::string clear;   // the window cleared, the cursor at the top left
    std::string cup;     // the cursor moved (parameters: row, column)
    std::string cursorOn, cursorOff;
    std::string style[32][8];            // normal, then a foreground and background
    std::array<std::string, 256> glyph;  // each byte's glyph
    std::array<bool, 256> narrow{};      // the glyph takes one cell
    bool lastCellScrolls = false;        // writing the window's last cell scrolls it
  };

  // How long after a byte of an escape sequence the next may take to come:
  // the quiet time that ends a sequence (or makes ESC the ESC key), longer
  // where the terminal is remote.
  static constexpr int kQuietMs = 100;
  static constexpr int kRemoteQuietMs = 300;

  struct screen* screen_ = nullptr;
  int quietMs_ = kQuietMs;
  Codes codes_;
  std::string out_;  // what the next write sends
  // Where the terminal's cursor stands (-1: not known) and the style in
  // force (-1: not known).
  int atRow_ = -1, atColumn_ = -1, styleNow_ = -1;
  KeyDecoder decoder_;
  std::array<uint8_t, 256> input_{};  // the bytes of the last read
  // What the window shows now, and the window size it was drawn for.
  Screen shown_;
  bool shownValid_ = false;
  int shownLines_ = 0;
  int shownColumns_ = 0;
};

}  // namespace quorvel
