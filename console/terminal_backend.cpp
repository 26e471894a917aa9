#include "console/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <ctime>
#include <string>

#include "console/cp437.h"

#undef border  // a curses macro, and a member of Screen

namespace quorvel {
namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown,
// white) as curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void restoreAndExit(int signal) {
  endwin();
  _exit(128 + signal);
}

std::optional<Key> extendedKey(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(10))
    return Key{0, static_cast<uint8_t>(scan::kF1 + code - KEY_F(1))};
  switch (code) {
    case KEY_UP:
      return Key{0, scan::kUp};
    case KEY_DOWN:
      return Key{0, scan::kDown};
    case KEY_LEFT:
      return Key{0, scan::kLeft};
    case KEY_RIGHT:
      return Key{0, scan::kRight};
    case KEY_HOME:
      return Key{0, scan::kHome};
    case KEY_END:
      return Key{0, scan::kEnd};
    case KEY_PPAGE:
      return Key{0, scan::kPageUp};
    case KEY_NPAGE:
      return Key{0, scan::kPageDown};
    case KEY_IC:
      return Key{0, scan::kInsert};
    case KEY_DC:
      return Key{0, scan::kDelete};
    case KEY_F(11):
      return Key{0, scan::kF11};
    case KEY_F(12):
      return Key{0, scan::kF12};
    case KEY_PRINT:
      return Key{0, scan::kPrintScreen};
    case KEY_ENTER:
      return Key{13, 0};
    case KEY_BACKSPACE:
      return Key{8, 0};
    default:
      return std::nullopt;
  }
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TerminalBackend::TerminalBackend() {
  std::setlocale(LC_ALL, "");
  set_escdelay(25);
  initscr();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    manyColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
    const int foregrounds = manyColours_ ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < foregrounds; ++fg) {
        int index = bg * foregrounds + (fg ^ 7);
        if (index == 0) continue;  // pair 0 is white on black already
        short colour = static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(static_cast<short>(index), colour, kCursesColour[bg]);
      }
    }
  }
  struct sigaction action {};
  action.sa_handler = restoreAndExit;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
}

TerminalBackend::~TerminalBackend() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
  endwin();
}

int TerminalBackend::pairFor(int fg, int bg, int* attributes) const {
  if (fg >= 16) *attributes |= A_BLINK;
  fg &= 15;
  if (!has_colors()) {
    if (bg != 0) *attributes |= A_REVERSE;
    if (fg >= 8) *attributes |= A_BOLD;
    return 0;
  }
  if (manyColours_) return bg * 16 + (fg ^ 7);
  if (fg >= 8) *attributes |= A_BOLD;
  return bg * 8 + ((fg & 7) ^ 7);
}

void TerminalBackend::draw(const Screen& screen) {
  erase();
  if (LINES < Screen::kRows || COLS < Screen::kColumns) {
    curs_set(0);
    std::string notice = "Please make this window at least 80 x 25 (it is " + std::to_string(COLS) +
                         " x " + std::to_string(LINES) + ")";
    mvaddnstr(0, 0, notice.c_str(), COLS);
    refresh();
    return;
  }
  const int top = (LINES - Screen::kRows) / 2;
  const int left = (COLS - Screen::kColumns) / 2;
  if (LINES > Screen::kRows || COLS > Screen::kColumns) {
    int attributes = 0;
    int pair = pairFor(0, screen.border() & 7, &attributes);
    cchar_t blank;
    wchar_t text[2] = {L' ', 0};
    setcchar(&blank, text, static_cast<attr_t>(attributes), static_cast<short>(pair), nullptr);
    for (int y = 0; y < LINES; ++y)
      for (int x = 0; x < COLS; ++x) mvadd_wch(y, x, &blank);
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& c = screen.cell(row, column);
      int attributes = 0;
      int pair = pairFor(c.fg, c.bg, &attributes);
      wchar_t text[2] = {static_cast<wchar_t>(cp437Glyph(c.ch)), 0};
      cchar_t cc;
      setcchar(&cc, text, static_cast<attr_t>(attributes), static_cast<short>(pair), nullptr);
      mvadd_wch(top + row - 1, left + column - 1, &cc);  // ERR at the last cell, drawn all the same
    }
  }
  curs_set(screen.cursorVisible() ? 1 : 0);
  move(top + screen.cursorRow() - 1, left + screen.cursorColumn() - 1);
  refresh();
}

std::optional<Key> TerminalBackend::readKey(const Screen& screen, double seconds) {
  const double deadline = now() + seconds;
  for (;;) {
    draw(screen);
    double left = seconds < 0 ? -1 : deadline - now();
    timeout(seconds < 0 ? -1 : static_cast<int>(std::lround(std::max(left, 0.0) * 1000)));
    wint_t ch = 0;
    int kind = wget_wch(stdscr, &ch);
    if (kind == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) continue;
      if (auto key = extendedKey(static_cast<int>(ch))) return key;
    } else if (kind == OK) {
      if (ch == '\r' || ch == '\n') return Key{13, 0};
      if (ch == 127 || ch == 8) return Key{8, 0};
      if (ch < 32) return Key{static_cast<uint8_t>(ch), 0};
      if (auto byte = cp437Byte(static_cast<char32_t>(ch))) return Key{*byte, 0};
      bell();  // no such character on the PC
    } else if (seconds >= 0) {
      return std::nullopt;
    }
    if (seconds >= 0 && now() >= deadline) return std::nullopt;
  }
}

void TerminalBackend::wait(const Screen& screen, double seconds) {
  draw(screen);
  if (seconds > 0) napms(static_cast<int>(std::lround(seconds * 1000)));
}

void TerminalBackend::tone(const Screen& screen, int, double ticks) {
  // The terminal has no tone generator: a tone is a silent wait of its length.
  wait(screen, ticks / kTicksPerSecond);
}

void TerminalBackend::bell() { beep(); }

double TerminalBackend::secondsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace quorvel
