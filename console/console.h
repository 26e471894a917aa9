// The console every operation works on: screen, keyboard, printer, clock and
// sound. Operations do all their I/O through it.
#pragma once

#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace quorvel {

class Console {
 public:
  Console(Terminal& terminal, PrinterPort& port);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen screen;
  Keyboard keyboard;
  Printer printer;
  // The main module's abort key: "S" after the user stopped a printout in the
  // printer-fault dialogue, "X" otherwise.
  char abortKey = 'X';

  // The check point of a printing loop: true when the printout was stopped
  // at the printer-fault dialogue, or when the key waiting is "S" or "s"
  // (one poll, which takes any key waiting).
  bool stopPrinting();

  void beep() { terminal_.bell(screen); }
  // Shows the screen now, before work that takes a while.
  void show() { terminal_.show(screen); }
  // Tones play one after another; 32767 Hz is a silent pause.
  void tone(int hz, double ticks) { terminal_.tone(screen, hz, ticks); }
  void pause(double seconds) { terminal_.wait(screen, seconds); }
  double secondsSinceMidnight() { return terminal_.secondsSinceMidnight(); }

 private:
  Terminal& terminal_;
};

}  // namespace quorvel
