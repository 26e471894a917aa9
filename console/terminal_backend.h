// The real terminal, through ncursesw: the only file that owns the terminal.
#pragma once

#include "console/key_decoder.h"
#include "console/terminal.h"

namespace quorvel {

// Draws the 80 x 25 screen model in the terminal (centred, inside the border
// colour, when the window is larger; a notice asking for a larger window when
// it is smaller), every byte as its PC glyph. Keys arrive as PC keys. Waits
// sleep. The terminal is restored when the object goes, and on SIGINT,
// SIGTERM, SIGHUP or SIGQUIT. Every byte the terminal sends goes through
// KeyDecoder (curses decodes no key), so that every terminal's keys arrive
// as the same PC keys, and bytes that are not UTF-8 as the characters an
// 8-bit terminal means by them. Flow control is off: Ctrl-S is a key.
class TerminalBackend : public Terminal {
 public:
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  std::optional<Key> readKey(const Screen& screen, double seconds) override;
  void wait(const Screen& screen, double seconds) override;
  void tone(const Screen& screen, int hz, double ticks) override;
  void bell(const Screen& screen) override;
  void show(const Screen& screen) override { draw(screen); }
  double secondsSinceMidnight() override;

 private:
  void draw(const Screen& screen);
  void drawCell(int y, int x, const Cell& cell);
  int pairFor(int fg, int bg, int* attributes) const;

  // The curses attributes and colour pair of each foreground and background.
  struct Style {
    unsigned attributes = 0;
    short pair = 0;
  };

  // How long after a byte of an escape sequence the next may take to come:
  // the quiet time that ends a sequence (or makes ESC the ESC key), longer
  // where the terminal is remote.
  static constexpr int kQuietMs = 100;
  static constexpr int kRemoteQuietMs = 300;

  int quietMs_ = kQuietMs;
  bool manyColours_ = false;
  Style styles_[32][8];
  KeyDecoder decoder_;
  // What the window shows now, and the window size it was drawn for.
  Screen shown_;
  bool shownValid_ = false;
  int shownLines_ = 0;
  int shownColumns_ = 0;
};

}  // namespace quorvel
