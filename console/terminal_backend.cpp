#include "console/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <langinfo.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "base/failure.h"
#include "console/cp437.h"

#undef border  // a curses macro, and a member of Screen
#undef bell    // terminfo macros, and members of Terminal
#undef tone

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

// Set by SIGCONT: the program was stopped, and whatever ran meanwhile may
// have changed the terminal's modes and what it shows.
volatile sig_atomic_t continued = 0;

void onContinue(int) { continued = 1; }

// The handler of every signal that ends the program: the terminal is put
// back, then the signal does what it would have done (a core dump, for
// SIGSEGV and the like), once the handler returns.
void restoreAndDie(int signal) {
  if (restoreLength > 0) {
    ssize_t written = ::write(STDOUT_FILENO, restoreBytes, restoreLength);
    (void)written;
  }
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// The signals whose default action ends the process (SIGPIPE aside: a
// printer that went away is a printer fault, and SIGPIPE stays ignored;
// SIGXFSZ is ignored, a file grown past its limit being a failure).
std::vector<int> endingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                              SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
  return signals;
}

void handleSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int sig : endingSignals()) {
    struct sigaction before {};
    // A signal the program was started with ignored (nohup) stays ignored.
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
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

std::string terminalProblem() {
  if (isatty(STDIN_FILENO) == 0)
    return "standard input is not a terminal (quorvel runs in a terminal window)";
  if (isatty(STDOUT_FILENO) == 0)
    return "standard output is not a terminal (quorvel runs in a terminal window)";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "TERM is not set: the type of the terminal is unknown";
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) != OK)
    return "unknown terminal type \"" + std::string(term) + "\" (TERM)";
  const char* cup = tigetstr("cup");
  const bool placesCursor = cup != nullptr && reinterpret_cast<std::intptr_t>(cup) != -1 &&
                            tigetflag("hc") <= 0 && tigetflag("gn") <= 0;
  del_curterm(cur_term);
  if (!placesCursor)
    return "the terminal \"" + std::string(term) + "\" (TERM) cannot place the cursor";
  return {};
}

TerminalBackend::TerminalBackend() {
  std::setlocale(LC_ALL, "");
  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  // The window's size is the terminal's own, never LINES and COLUMNS of the
  // environment (often left from another window), at the start or after a
  // resize. (use_env(FALSE) would keep curses from following a resize.)
  unsetenv("LINES");
  unsetenv("COLUMNS");
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) throw Failure("cannot use the terminal (TERM)");
  askForFullSize();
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
  chooseGlyphs();
  handleSignals(restoreAndDie);
  // Without SA_RESTART, so that a key read waiting when the program goes on
  // returns, and the screen is drawn anew.
  struct sigaction action {};
  action.sa_handler = onContinue;
  sigemptyset(&action.sa_mask);
  sigaction(SIGCONT, &action, nullptr);
}

TerminalBackend::~TerminalBackend() {
  handleSignals(SIG_DFL);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(SIGCONT, &action, nullptr);
  endwin();
  delscreen(screen_);
}

void TerminalBackend::askForFullSize() {
  // Most terminals open at 80 x 24. xterm and those like it change their
  // size when asked (CSI 8 ; rows ; columns t); the others ignore the
  // request. The answer, a new window size, comes at once where it comes.
  if (LINES >= Screen::kRows && COLS >= Screen::kColumns) return;
  const int rows = std::max(LINES, Screen::kRows);
  const int width = std::max(COLS, Screen::kColumns);
  const std::string request = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(width) + "t";
  ssize_t written = ::write(STDOUT_FILENO, request.data(), request.size());
  (void)written;
  for (int i = 0; i < 20; ++i) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= rows &&
        size.ws_col >= width) {
      resize_term(size.ws_row, size.ws_col);
      return;
    }
    napms(10);
  }
}

void TerminalBackend::takeInContinue() {
  // After a stop the shell has had the terminal: the program's modes are
  // set again and the whole window drawn anew.
  if (continued == 0) return;
  continued = 0;
  reset_prog_mode();
  clearok(curscr, TRUE);
  shownValid_ = false;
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

void TerminalBackend::chooseGlyphs() {
  // In a UTF-8 locale every glyph is drawn as itself. In any other (LANG
  // unset, C, POSIX, Latin-1: the usual case under ssh, cron and in
  // containers) a glyph the locale has is drawn as itself, box lines and
  // blocks come from the terminal's line-drawing set (as curses maps it,
  // to plain + - | # where the terminal has none), and every other glyph
  // is its plain stand-in: never bytes the terminal would show as
  // something else.
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    Glyph& glyph = glyphs_[byte];
    glyph.wide = static_cast<wchar_t>(cp437Glyph(b));
    if (utf8 || glyph.wide < 0x7F) continue;
    if (auto letter = cp437LineDrawing(b)) {
      glyph.lineDrawing = NCURSES_ACS(*letter);
      continue;
    }
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    if (std::wcrtomb(bytes, glyph.wide, &state) == static_cast<size_t>(-1) ||
        std::iswprint(static_cast<wint_t>(glyph.wide)) == 0)
      glyph.wide = static_cast<wchar_t>(cp437PlainCharacter(b));
  }
}

void TerminalBackend::drawCell(int y, int x, const Cell& c) {
  const Style& style = styles_[c.fg & 31][c.bg & 7];
  const Glyph& glyph = glyphs_[c.ch];
  if (glyph.lineDrawing != 0) {
    mvaddch(y, x, glyph.lineDrawing | style.attributes | COLOR_PAIR(style.pair));
    return;
  }
  cchar_t cc;
  wchar_t text[2] = {glyph.wide, 0};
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
  takeInContinue();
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
