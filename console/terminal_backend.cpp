#include "console/terminal_backend.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <langinfo.h>
#include <termios.h>

#include <algorithm>
#include <cerrno>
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

// A string capability of the terminal, "" when it has none.
std::string capability(const char* name) {
  const char* text = tigetstr(name);
  // tigetstr answers (char*) -1 for a name that is no string capability.
  if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) return {};
  return text;
}

// A capability with its parameters filled in, "" when the terminal has none.
std::string capability(const char* name, int a, int b = 0) {
  const char* text = tigetstr(name);
  if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) return {};
  const char* filled = tiparm(text, a, b);
  return filled ? filled : "";
}

// What the signal handlers write to put the terminal back, prepared while
// the terminal is set up: a handler may call only async-signal-safe
// functions, so it cannot ask curses to restore the terminal.
char restoreBytes[256];
size_t restoreLength = 0;
termios shellModes;
bool haveShellModes = false;

void addRestoreCapability(const char* name) {
  const std::string text = capability(name);
  if (restoreLength + text.size() > sizeof restoreBytes) return;
  std::copy(text.begin(), text.end(), restoreBytes + restoreLength);
  restoreLength += text.size();
}

// Set by SIGCONT: the program was stopped, and whatever ran meanwhile may
// have changed the terminal's modes and what it shows.
volatile sig_atomic_t continued = 0;

void onContinue(int) { continued = 1; }

// Set by SIGWINCH, whose handler then does what curses' own does: the new
// window size is taken in by the next doupdate, which is called only then.
volatile sig_atomic_t resized = 0;
struct sigaction cursesResize {};

void onResize(int signal) {
  resized = 1;
  if (cursesResize.sa_flags & SA_SIGINFO) {
    siginfo_t info{};
    info.si_signo = signal;
    cursesResize.sa_sigaction(signal, &info, nullptr);
  } else if (cursesResize.sa_handler != SIG_DFL && cursesResize.sa_handler != SIG_IGN) {
    cursesResize.sa_handler(signal);
  }
}

// What the signal handlers do first: the terminal as the shell had it.
void restoreTerminal() {
  if (restoreLength > 0) {
    ssize_t written = ::write(STDOUT_FILENO, restoreBytes, restoreLength);
    (void)written;
  }
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
}

// The handler of every signal that ends the program: the terminal is put
// back, then the signal does what it would have done (a core dump, for
// SIGSEGV and the like), once the handler returns.
void restoreAndDie(int signal) {
  restoreTerminal();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// Installs `handler` for `signal` without SA_RESTART: a key read waiting
// when it comes returns, so that what the handler asked for is done.
void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Ctrl-Z: the terminal as the shell had it, the stop, and (SIGCONT) the
// program's terminal again at the next update.
void stopHere(int) {
  restoreTerminal();
  handle(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // the stop, here
  handle(SIGTSTP, stopHere);
  continued = 1;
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
  // An update is written whole, in one go: curses does not look for typed
  // keys between its lines (a poll a line) to put the rest off.
  typeahead(-1);
  for (const char* name : {"rmacs", "rmkx", "sgr0", "cnorm", "rmcup"}) addRestoreCapability(name);
  setUpOutput();
  handleSignals(restoreAndDie);
  handle(SIGCONT, onContinue);
  sigaction(SIGWINCH, nullptr, &cursesResize);
  handle(SIGWINCH, onResize);
  // In place of curses' own handler, which restarts the key read it breaks
  // into, so that nothing is drawn until a key comes.
  struct sigaction tstp {};
  if (sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler != SIG_IGN)
    handle(SIGTSTP, stopHere);
}

TerminalBackend::~TerminalBackend() {
  handleSignals(SIG_DFL);
  handle(SIGCONT, SIG_DFL);
  sigaction(SIGWINCH, &cursesResize, nullptr);
  struct sigaction tstp {};
  if (sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler != SIG_IGN)
    handle(SIGTSTP, SIG_DFL);
  out_ = codes_.normal + codes_.cursorOn;
  writeOut();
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
  // After a stop the shell has had the terminal: the program's modes and
  // screen (the alternate one, where the terminal has it) are set again and
  // the whole window drawn anew.
  if (continued == 0) return;
  continued = 0;
  reset_prog_mode();
  out_ += capability("smcup");
  clearok(curscr, TRUE);
  shownValid_ = false;
}

void TerminalBackend::setUpOutput() {
  codes_.normal = capability("sgr0");
  codes_.cup = capability("cup");
  codes_.clear = capability("clear");
  codes_.cursorOn = capability("cnorm");
  codes_.cursorOff = capability("civis");
  // A terminal that wraps at the last column and cannot hold the cursor
  // there scrolls when the last cell of the window is written.
  codes_.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
  const int colours = tigetnum("colors");
  const bool coloured = colours >= 8 && !capability("setaf", 1).empty();
  const bool manyColours = colours >= 16;
  // The parameters are filled in once for each colour (curses' tiparm is
  // slow), and the 256 styles put together from the pieces.
  const std::string blink = capability("blink"), bold = capability("bold"), rev = capability("rev");
  std::string foreground[16], background[8];
  for (int colour = 0; coloured && colour < 16; ++colour) {
    const int bright = colour >= 8 && manyColours ? 8 : 0;
    foreground[colour] = capability("setaf", kCursesColour[colour & 7] + bright);
    if (colour < 8) background[colour] = capability("setab", kCursesColour[colour]);
  }
  for (int fg = 0; fg < 32; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      // Each style from scratch: normal, then the attributes and colours.
      std::string& code = codes_.style[fg][bg];
      code = codes_.normal;
      const int colour = fg & 15;
      if (fg >= 16) code += blink;
      if (!coloured) {
        if (colour >= 8) code += bold;
        if (bg != 0) code += rev;
        continue;
      }
      if (colour >= 8 && !manyColours) code += bold;
      code += foreground[colour];
      code += background[bg];
    }
  }
  setUpGlyphs();
}

void TerminalBackend::setUpGlyphs() {
  // The bytes of each glyph. In a UTF-8 locale every glyph is itself. In any
  // other (LANG unset, C, POSIX, Latin-1: the usual case under ssh, cron
  // and in containers) a glyph the locale has is itself, box lines and
  // blocks come from the terminal's line-drawing set (as curses maps them,
  // to plain + - | # where the terminal has none), and every other glyph
  // is its plain stand-in: never bytes the terminal would show as
  // something else, nor a blank.
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  const std::string lineDrawingOn = capability("smacs");
  const std::string lineDrawingOff = capability("rmacs");
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    const auto glyph = static_cast<wchar_t>(cp437Glyph(b));
    std::string& bytes = codes_.glyph[byte];
    codes_.narrow[byte] = true;
    const std::optional<char> letter = utf8 ? std::nullopt : cp437LineDrawing(b);
    if (letter) {
      const chtype drawn = NCURSES_ACS(*letter);
      const char shown = static_cast<char>(drawn & A_CHARTEXT);
      const bool set = (drawn & A_ALTCHARSET) != 0 && !lineDrawingOn.empty();
      bytes = set ? lineDrawingOn + shown + lineDrawingOff : std::string(1, shown);
      continue;
    }
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    const size_t length = std::wcrtomb(encoded, glyph, &state);
    if (length == static_cast<size_t>(-1) ||
        (!utf8 && std::iswprint(static_cast<wint_t>(glyph)) == 0)) {
      bytes = std::string(1, cp437PlainCharacter(b));
    } else {
      bytes.assign(encoded, length);
      codes_.narrow[byte] = ::wcwidth(glyph) == 1;
    }
  }
}

void TerminalBackend::moveTo(int y, int x) {
  if (y == atRow_ && x == atColumn_) return;
  const char* move = codes_.cup.empty() ? nullptr : tiparm(codes_.cup.c_str(), y, x);
  if (move != nullptr) out_ += move;
  atRow_ = y;
  atColumn_ = x;
}

void TerminalBackend::put(int y, int x, const Cell& c) {
  if (y == LINES - 1 && x == COLS - 1 && codes_.lastCellScrolls) return;
  moveTo(y, x);
  const int style = (c.fg & 31) * 8 + (c.bg & 7);
  if (style != styleNow_) {
    out_ += codes_.style[c.fg & 31][c.bg & 7];
    styleNow_ = style;
  }
  out_ += codes_.glyph[c.ch];
  // Past the last column, or after a glyph the terminal shows wider or
  // narrower than a cell, where the cursor stands is not known.
  atColumn_ = x + 1 < COLS && codes_.narrow[c.ch] ? x + 1 : -1;
}

void TerminalBackend::writeOut() {
  size_t done = 0;
  while (done < out_.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, out_.data() + done, out_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the terminal is gone: nothing more can be shown
    done += static_cast<size_t>(n);
  }
  out_.clear();
}

void TerminalBackend::draw(const Screen& screen, bool beforeKey) {
  takeInContinue();
  // Only what changed since the last time is drawn, in one write; when
  // nothing did, the terminal is not touched at all (a printed line, a
  // pause or a tone then costs no system call), except before a key is
  // waited for: there doupdate, with nothing to write, takes in a window
  // resize that came meanwhile (the key wait it breaks into comes back
  // here), and a window of another size is drawn whole. Curses itself draws
  // nothing: its model of the window stays blank, and the cells are written
  // here. Without a resize since the last doupdate there is nothing for it
  // to take in, and it is not called (the check for a typed S between two
  // printed reports then costs the poll alone).
  bool sameWindow = shownValid_ && shownLines_ == LINES && shownColumns_ == COLS;
  if (sameWindow &&
      (LINES < Screen::kRows || COLS < Screen::kColumns || sameOnTerminal(screen, shown_))) {
    if (!beforeKey || resized == 0) return;
    resized = 0;
    doupdate();
    if (shownLines_ == LINES && shownColumns_ == COLS) return;
    sameWindow = false;
  }
  const bool small = LINES < Screen::kRows || COLS < Screen::kColumns;
  const bool full = !sameWindow || (screen.border() & 7) != (shown_.border() & 7);
  if (full) {
    // Whatever curses has to write after a resize goes first.
    refresh();
    out_ += codes_.normal + codes_.clear;
    styleNow_ = -1;
    atRow_ = atColumn_ = -1;
  }
  shownValid_ = true;
  shownLines_ = LINES;
  shownColumns_ = COLS;
  if (small) {
    const std::string notice = "Please make this window at least 80 x 25 (it is " +
                               std::to_string(COLS) + " x " + std::to_string(LINES) + ")";
    moveTo(0, 0);
    out_ += notice.substr(0, static_cast<size_t>(COLS));
    atRow_ = -1;
    out_ += codes_.cursorOff;
    writeOut();
    shown_ = Screen();
    return;
  }
  const int top = (LINES - Screen::kRows) / 2;
  const int left = (COLS - Screen::kColumns) / 2;
  if (full && (LINES > Screen::kRows || COLS > Screen::kColumns)) {
    // The border: the window around the screen in its colour.
    const Cell blank{' ', 0, static_cast<uint8_t>(screen.border() & 7)};
    for (int y = 0; y < LINES; ++y) {
      const bool screenRow = y >= top && y < top + Screen::kRows;
      for (int x = 0; x < COLS; ++x) {
        if (screenRow && x == left) x += Screen::kColumns;
        if (x < COLS) put(y, x, blank);
      }
    }
  }
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (!full && screen.sameRow(shown_, row)) continue;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& c = screen.cell(row, column);
      if (full || !(c == shown_.cell(row, column))) put(top + row - 1, left + column - 1, c);
    }
  }
  if (full || screen.cursorVisible() != shown_.cursorVisible())
    out_ += screen.cursorVisible() ? codes_.cursorOn : codes_.cursorOff;
  moveTo(top + screen.cursorRow() - 1, left + screen.cursorColumn() - 1);
  writeOut();
  shown_ = screen;
}

ssize_t TerminalBackend::readWaiting(int ms) {
  // Curses reads a byte a call, with a poll before each; here the bytes
  // waiting (the three of an arrow, say) come in one read. A window resize
  // breaks into the poll, and the next update takes it in. A wait without
  // an end is the read's own (a key then costs a read and the write of what
  // it changed, as for cat); a terminal another program left non-blocking
  // is waited for with the poll.
  ssize_t got = ms < 0 ? ::read(STDIN_FILENO, input_.data(), input_.size()) : -1;
  if (ms >= 0 || (got < 0 && errno == EAGAIN)) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, ms);
    if (ready <= 0) return ready;
    got = ::read(STDIN_FILENO, input_.data(), input_.size());
  }
  // A terminal that went away (its window closed while hang-ups are
  // ignored) reads as an end or an error at once, every time: the program
  // ends instead of waiting on it for ever.
  if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
    throw Failure("the terminal is gone: no more keys can come", got < 0 ? errno : 0);
  }
  return got;
}

std::optional<Key> TerminalBackend::readKey(const Screen& screen, double seconds, bool show) {
  const double deadline = now() + seconds;
  for (;;) {
    while (auto decoded = decoder_.next()) {
      if (!decoded->refused) return decoded->key;
      bell(screen);  // no such character on the PC
    }
    // Amid a key's bytes no resize is taken in: the rest of the key comes first.
    if (show) draw(screen, !decoder_.midSequence());
    // The rest of an escape sequence or of a character comes at once, or
    // within the quiet time after its last byte; when it does not, what
    // came is a key of its own (ESC alone) or is dropped.
    const double left = seconds < 0 ? -1 : std::max(deadline - now(), 0.0);
    int ms = left < 0 ? -1 : static_cast<int>(std::ceil(left * 1000));
    if (decoder_.midSequence() && (ms < 0 || ms < quietMs_)) ms = quietMs_;
    const ssize_t got = readWaiting(ms);
    if (got <= 0) {
      if (decoder_.midSequence()) {
        decoder_.idle();
        continue;
      }
      if (seconds >= 0 && now() >= deadline) return std::nullopt;
      continue;  // a signal came (the wait goes on)
    }
    for (ssize_t i = 0; i < got; ++i) decoder_.feedByte(input_[static_cast<size_t>(i)]);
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
  draw(screen, false);
  if (seconds > 0) napms(static_cast<int>(std::lround(seconds * 1000)));
}

void TerminalBackend::tone(const Screen& screen, int, double ticks) {
  // The terminal has no tone generator: a tone is a silent wait of its length.
  wait(screen, ticks / kTicksPerSecond);
}

void TerminalBackend::bell(const Screen& screen) {
  draw(screen, false);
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
