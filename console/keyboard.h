// The keyboard: a queue of keystrokes, the Caps Lock state and the line
// editor with which every typed answer is read.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "console/terminal.h"

namespace quorvel {

class Keyboard {
 public:
  // What a refused answer gets on a line of its own before it is asked again.
  static constexpr const char* kRedoFromStart = "?Redo from start";
  // The line editor holds at most this many characters.
  static constexpr size_t kMaxLine = 255;

  Keyboard(Terminal& terminal, Screen& screen) : terminal_(terminal), screen_(screen) {}

  // The waiting key without waiting: "" when none, one character, or NUL and
  // the scan code for an extended key (the key is taken whole either way).
  std::string poll();
  // Waits for one key, without echo, and takes it whole: code and scan code
  // together, so that half of an extended key can never answer the next
  // question. This is the keyboard's one way to wait for a key.
  Key nextKey();
  // nextKey's code alone, for questions that only look at ordinary keys: an
  // extended key gives NUL (its scan code is taken with it).
  char waitOneKey() { return static_cast<char>(nextKey().code); }
  // Polls until a key arrives; the result is as for poll (never empty).
  std::string waitAnyKey();
  // Discards every pending keystroke.
  void flush();

  // Writes `prompt` (and "? " when `questionMark`), reads one edited line and
  // returns it as one text item: blanks around it dropped, a quoted item
  // taken between its quotes. A line of several comma-separated items gets
  // "?Redo from start" on the row below the question (the row above on row
  // 25), and the question is asked again in its place, on the screen as it
  // was when it was first asked; the message row is given back its cells
  // once an answer is taken. Nothing scrolls.
  std::string readItem(std::string_view prompt, bool questionMark);
  // As readItem, but the item must be a number (the empty line is 0) within
  // single precision.
  double readNumber(std::string_view prompt, bool questionMark);
  // As readNumber, rounded half to even, within -32768 to 32767.
  int readInteger(std::string_view prompt, bool questionMark);
  // Writes `prompt` and returns the typed line as it was typed.
  std::string readLine(std::string_view prompt);

  // What print screen (Ctrl-P, or the Print key where the terminal delivers
  // one) does the moment it is typed; the key itself is not passed on.
  void onPrintScreen(std::function<void()> action) { printScreen_ = std::move(action); }

  void setCapsLock(bool on = true) { capsLock_ = on; }
  bool capsLock() const { return capsLock_; }

 private:
  enum class Kind { kText, kNumber, kInteger };
  // One key from the terminal, waiting at most `seconds`; `discarded`: it
  // is flushed, and the screen need not be shown first.
  void fetch(double seconds, bool discarded = false);
  // The line editor: echoes through the screen, ENTER ends the line (and is
  // echoed as a line break), Backspace rubs out, ESC erases the line. The
  // cursor is shown while the line is typed, and then as it was.
  std::string editLine();
  std::string readTyped(std::string_view prompt, bool questionMark, Kind kind, double* number);

  Terminal& terminal_;
  Screen& screen_;
  std::deque<Key> pending_;
  bool capsLock_ = false;
  std::function<void()> printScreen_;
};

}  // namespace quorvel
