// Runs the real program in a detached tmux session of a given size, types
// keys into it and reads its screen, as a user at a terminal would.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class TmuxSession {
 public:
  // Starts `command` in `dir` in a new session of `columns` x `rows`.
  TmuxSession(const std::string& command, const std::string& dir, int columns, int rows,
              const std::string& environment = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux send-keys with these arguments (key names such as Enter or Up).
  void send(const std::string& keys);
  // Gives the window a new size.
  void resize(int columns, int rows);
  // The screen as text, one line per row.
  std::string capture();
  // The screen with the escape sequences of its colours and attributes;
  // a run of the terminal's line-drawing set (ESC ( 0) stands between SO
  // and SI, in its VT100 letters (q for a horizontal line).
  std::string captureWithAttributes();
  // From now on, appends every byte the program writes to the terminal to
  // the file `path`.
  void recordOutput(const std::string& path);
  // What tmux says of the pane in `format` (for example "#{alternate_on}").
  std::string paneFormat(const std::string& format);
  // Waits up to `seconds` for `text` on the screen; false at once when the
  // program has ended without showing it.
  bool waitFor(const std::string& text, double seconds = 10);
  // Waits up to `seconds` for the screen to differ from `before`; false when
  // it does not (or the program has ended).
  bool waitForChange(const std::string& before, double seconds = 10);
  // Waits for `text` (as waitFor), then types `keys`; false, typing
  // nothing, when `text` does not come.
  bool answer(const std::string& text, const std::string& keys, double seconds = 10);
  // As answer, but types `keys` a moment after `text` came, once the screen
  // is up whole (menus discard keys typed before they are up).
  bool answerSettled(const std::string& text, const std::string& keys);
  // From the title screen to the main menu: strikes Enter at "<strike any
  // key when ready>" and waits for the menu. False where a screen does not
  // come (capture() then shows where the program stands).
  bool reachMainMenu();
  // From the title screen to a new class: the main menu's choice 0,
  // confirmed, and `classNumber` typed at the class prompt. False where a
  // screen does not come.
  bool startNewClass(int classNumber);
  // Waits up to `seconds` for the program to end; its exit status (128 + the
  // signal that ended it), or -1.
  int waitForExit(double seconds = 10);
  // The exit status when the program has ended.
  std::optional<int> exitStatus();
  // The process id of the program (0 when it is not running).
  int programPid();

 private:
  std::string name_;
  std::string statusFile_;
  std::string pidFile_;
};

// Whether tmux can be run here.
bool tmuxAvailable();

// The program the benchmarks measure: QUORVEL_BENCH_BINARY names another
// build of it (a baseline), otherwise the one built here.
std::string programToMeasure();

// How often a benchmark of a whole session in tmux runs, for the median of
// its figures: 3, or once in the short run (QUORVEL_BENCH_SHORT set).
int tmuxRepetitions();

// The CPU milliseconds that loading the module `name` (libquorvel-NAME.so
// beside the program measured) costs a fresh process: the median of five
// loads, each in a child of this one. Negative when it cannot be loaded.
double moduleLoadMs(const std::string& name);

// CPU seconds (user + system) process `pid` has used so far, to the
// nanosecond where the system keeps a CPU clock per process.
double processCpuSeconds(int pid);

// Types `keys` one by one (each a tmux key name) into `session`'s program as
// a user would, `gapMs` milliseconds apart, and returns the CPU seconds it
// used per key, the last keys answered.
double cpuPerKey(TmuxSession& session, const std::vector<std::string>& keys, int gapMs);

}  // namespace quorvel
