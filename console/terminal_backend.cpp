#include "console/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <signal.h>
#include <unistd.h>

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// What the signal handlers write to put the terminal back, prepared while
// the terminal is set up: a handler may call only async-signal-safe
// functions, so it cannot ask curses to restore the terminal.
char restoreBytes[256];
size_t restoreLength = 0;
termios shellModes;
bool haveShellModes = false;

void addRestoreCapability(const char* name) {
  const char* text = tigetstr(name);
  // tigetstr answers (char*) -1 for a name that is no string capability.
  if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) return;
  const size_t length = std::strlen(text);
  if (restoreLength + length > sizeof restoreBytes) return;
  std::copy(text, text + length, restoreBytes + restoreLength);
  restoreLength += length;
}

void restoreAndExit(int signal) {
  if (restoreLength > 0) {
    ssize_t written = ::write(STDOUT_FILENO, restoreBytes, restoreLength);
    (void)written;
  }
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
  _exit(128 + signal);
}

// Whether the terminal is at the other end of a network connection (ssh),
// where the bytes of one key can come apart by the lag of the network.
bool remoteSession() {
  for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

double now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TerminalBackend::TerminalBackend() {
  std::setlocale(LC_ALL, "");
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  initscr();
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // Every byte goes to the program's own decoder: with curses' keypad
  // decoding on, the keys the terminal description names would be decided
  // by it (and the keypad's keys lost) and the rest cut up.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  quietMs_ = remoteSession() ? kRemoteQuietMs : kQuietMs;
  // Ctrl-S and Ctrl-Q are keys, not flow control that would freeze the
  // screen; curses keeps these modes as the program's own.
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    def_prog_mode();
  }
  for (const char* name : {"rmkx", "sgr0", "cnorm", "rmcup"}) addRestoreCapability(name);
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
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      int attributes = 0;
      const int pair = pairFor(fg, bg, &attributes);
      styles_[fg][bg] = Style{static_cast<attr_t>(attributes), static_cast<short>(pair)};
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
  // Asked once per colour pair, when the terminal is set up (see styles_).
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

void TerminalBackend::drawCell(int y, int x, const Cell& c) {
  cchar_t cc;
  wchar_t text[2] = {static_cast<wchar_t>(cp437Glyph(c.ch)), 0};
  const Style& style = styles_[c.fg & 31][c.bg & 7];
  attr_t attributes = style.attributes;
  // A blank in the last cell of the window is drawn bold, which looks the
  // same. At every update curses compares the rows at the bottom of the
  // window, cell by cell, with that last cell, looking for blank rows it
  // could clear at once; a last cell unlike the rest of its row ends that
  // search at once instead of after every blank row (in a large window, all
  // the rows of the border below the screen: most of the work of an update).
  if (c.ch == ' ' && y == LINES - 1 && x == COLS - 1) attributes |= A_BOLD;
  setcchar(&cc, text, attributes, style.pair, nullptr);
  mvadd_wch(y, x, &cc);  // ERR at the last cell of the window, drawn all the same
}

void TerminalBackend::draw(const Screen& screen) {
  // Only what changed since the last time is drawn; when nothing did, the
  // terminal is not written to. doupdate with nothing to do only takes in a
  // window resize that came meanwhile (curses notices one there or in a key
  // read that was waiting when it came).
  const bool sameWindow = shownValid_ && shownLines_ == LINES && shownColumns_ == COLS;
  if (sameWindow && sameOnTerminal(screen, shown_)) {
    doupdate();
    return;
  }
  const bool small = LINES < Screen::kRows || COLS < Screen::kColumns;
  if (small) {
    if (sameWindow) {
      doupdate();
      return;
    }
    erase();
    curs_set(0);
    std::string notice = "Please make this window at least 80 x 25 (it is " + std::to_string(COLS) +
                         " x " + std::to_string(LINES) + ")";
    mvaddnstr(0, 0, notice.c_str(), COLS);
    refresh();
    shownValid_ = true;
    shownLines_ = LINES;
    shownColumns_ = COLS;
    shown_ = Screen();
    return;
  }
  const int top = (LINES - Screen::kRows) / 2;
  const int left = (COLS - Screen::kColumns) / 2;
  const bool full = !sameWindow || (screen.border() & 7) != (shown_.border() & 7);
  if (full) {
    erase();
    if (LINES > Screen::kRows || COLS > Screen::kColumns) {
      Cell blank{' ', 0, static_cast<uint8_t>(screen.border() & 7)};
      for (int y = 0; y < LINES; ++y)
        for (int x = 0; x < COLS; ++x) drawCell(y, x, blank);
    }
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (!full && screen.sameRow(shown_, row)) continue;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& c = screen.cell(row, column);
      if (full || !(c == shown_.cell(row, column))) drawCell(top + row - 1, left + column - 1, c);
    }
  }
  if (full || screen.cursorVisible() != shown_.cursorVisible())
    curs_set(screen.cursorVisible() ? 1 : 0);
  move(top + screen.cursorRow() - 1, left + screen.cursorColumn() - 1);
  refresh();
  shown_ = screen;
  shownValid_ = true;
  shownLines_ = LINES;
  shownColumns_ = COLS;
}

std::optional<Key> TerminalBackend::readKey(const Screen& screen, double seconds) {
  const double deadline = now() + seconds;
  for (;;) {
    while (auto decoded = decoder_.next()) {
      if (!decoded->refused) return decoded->key;
      bell(screen);  // no such character on the PC
    }
    draw(screen);
    // The rest of an escape sequence or of a character comes at once, or
    // within the quiet time after its last byte; when it does not, what
    // came is a key of its own (ESC alone) or is dropped.
    const double left = seconds < 0 ? -1 : std::max(deadline - now(), 0.0);
    int ms = left < 0 ? -1 : static_cast<int>(std::ceil(left * 1000));
    if (decoder_.midSequence() && (ms < 0 || ms < quietMs_)) ms = quietMs_;
    timeout(ms);
    const int ch = getch();
    if (ch == ERR) {
      if (decoder_.midSequence()) {
        decoder_.idle();
        continue;
      }
      if (seconds >= 0 && now() >= deadline) return std::nullopt;
      continue;  // a signal came (the wait goes on)
    }
    if (ch == KEY_RESIZE) {
      shownValid_ = false;  // the whole window is drawn again
      continue;
    }
    if (ch >= 0 && ch <= 0xFF) decoder_.feedByte(static_cast<uint8_t>(ch));
    if (seconds >= 0 && now() >= deadline && !decoder_.midSequence()) {
      while (auto decoded = decoder_.next()) {
        if (!decoded->refused) return decoded->key;
        bell(screen);
      }
      return std::nullopt;
    }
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

void TerminalBackend::bell(const Screen& screen) {
  draw(screen);
  beep();
  napms(static_cast<int>(std::lround(kBeepSeconds * 1000)));
}

double TerminalBackend::secondsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace quorvel
