/*
 * Drives a program in a tmux server of its own through shell command lines, and measures CPU time.
 * The constructor wraps the program in a shell that leaves its process id and its exit status in
 * two files of the data folder. The waits poll the captured screen and the status file until a
 * deadline. The CPU figures come from the process id, so they need a program that has already
 * started.
 */
#include "tests/tmux_session.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace quorvel {
namespace {

// Reads to the end of the output, so it returns only when the command has closed it. The exit
// status is dropped, and a command that cannot start gives an empty string.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Makes one shell word of any text: it's becomes 'it'\''s'. Calls nest, one for each shell that
// will parse the text.
std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace

std::string programToMeasure() {
  const char* other = std::getenv("QUORVEL_BENCH_BINARY");
  return other && *other ? other : QUORVEL_BINARY;
}

// Only the presence of the variable counts; even an empty value selects the short run.
int tmuxRepetitions() { return std::getenv("QUORVEL_BENCH_SHORT") != nullptr ? 1 : 3; }

double moduleLoadMs(const std::string& name) {
  const std::string program = programToMeasure();
  // Without a slash rfind gives npos, and npos + 1 is 0, so the folder part is empty and dlopen
  // searches the library path.
  const std::string module =
      program.substr(0, program.rfind('/') + 1) + "libquorvel-" + name + ".so";
  std::vector<double> loads;
  // Each load needs a fresh child, because a module already loaded in a process costs almost
  // nothing to open again.
  for (int n = 0; n < 5; ++n) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeEnds[0]);
      timespec before{}, after{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
      // RTLD_NOW binds all the functions at once, so that work falls between the two clock
      // readings.
      void* loaded = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
      const double ms = loaded == nullptr
                            ? -1
                            : static_cast<double>(after.tv_sec - before.tv_sec) * 1e3 +
                                  static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e6;
      // The result goes back through the pipe. The child then leaves by _exit, which skips the
      // exit handlers and stdio buffers it inherited from the tests.
      ssize_t written = ::write(pipeEnds[1], &ms, sizeof ms);
      ::_exit(written == sizeof ms ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    double ms = -1;
    // The parent has closed its own write end, so a child that dies before writing gives end of
    // file here instead of a wait without end.
    const bool got = child > 0 && ::read(pipeEnds[0], &ms, sizeof ms) == sizeof ms;
    ::close(pipeEnds[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    if (!got || ms < 0) return -1;
    loads.push_back(ms);
  }
  std::sort(loads.begin(), loads.end());
  return loads[loads.size() / 2];
}

double processCpuSeconds(int pid) {
  clockid_t clock;
  timespec ts{};
  if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &ts) == 0)
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  // The program's name stands in parentheses and may itself hold spaces or parentheses, so
  // counting starts after the last one. The next field is the third (the state); skipping 11
  // reaches the 14th and 15th, user and system time in clock ticks.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The keys must not be empty, as the total is divided by their number. Each send also waits for a
// tmux client to finish, so gapMs is the least distance between keys; that client's own CPU time
// is not counted.
double cpuPerKey(TmuxSession& session, const std::vector<std::string>& keys, int gapMs) {
  const int pid = session.programPid();
  const double before = processCpuSeconds(pid);
  for (const std::string& key : keys) {
    session.send(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last keys are answered
  return (processCpuSeconds(pid) - before) / static_cast<double>(keys.size());
}

bool tmuxAvailable() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, const std::string& dir, int columns, int rows,
                         const std::string& environment) {
  // The process id and the clock keep apart the servers of tests running side by side and of
  // several sessions in one test.
  name_ = "quorvel-test-" + std::to_string(getpid()) + "-" +
          std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // A status left from before would make the new program look ended at once, so both files are
  // removed before the shell starts.
  statusFile_ = dir + "/.exit-status";
  pidFile_ = dir + "/.pid";
  // What an earlier session in the same folder left.
  std::remove(statusFile_.c_str());
  std::remove(pidFile_.c_str());
  // The inner shell writes its process id and becomes the program.
  std::string shell = "cd " + quote(dir) + " && " + environment + " TERM=xterm-256color sh -c " +
                      quote("echo $$ > " + quote(pidFile_) + "; exec " + command) + "; echo $? > " +
                      quote(statusFile_) + "; sleep 30";
  // The user's tmux configuration is kept out by -f /dev/null. The closing sleep holds the pane
  // open for 30 s after the program ends, so its last screen can still be captured.
  run("tmux -L " + name_ + " -f /dev/null new-session -d -s main -x " + std::to_string(columns) +
      " -y " + std::to_string(rows) + " " + quote(shell));
}

TmuxSession::~TmuxSession() { run("tmux -L " + name_ + " kill-server 2>/dev/null"); }

// The shell splits the keys into arguments, so "42 Enter" is two of them. A character special to
// the shell must come quoted, as '*' does.
void TmuxSession::send(const std::string& keys) {
  run("tmux -L " + name_ + " send-keys -t main " + keys);
}

void TmuxSession::resize(int columns, int rows) {
  run("tmux -L " + name_ + " resize-window -t main -x " + std::to_string(columns) + " -y " +
      std::to_string(rows));
}

std::string TmuxSession::capture() { return run("tmux -L " + name_ + " capture-pane -p -t main"); }

std::string TmuxSession::captureWithAttributes() {
  return run("tmux -L " + name_ + " capture-pane -p -e -t main");
}

// With -o a second call would close the pipe instead of opening another, so call this once per
// session.
void TmuxSession::recordOutput(const std::string& path) {
  run("tmux -L " + name_ + " pipe-pane -o -t main " + quote("cat >> " + quote(path)));
}

std::string TmuxSession::paneFormat(const std::string& format) {
  std::string answer = run("tmux -L " + name_ + " display-message -p -t main " + quote(format));
  if (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

bool TmuxSession::waitFor(const std::string& text, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    // The status is read before the screen. In the other order, text drawn just before the end
    // could fall between the two reads and be missed.
    const bool ended = exitStatus().has_value();
    if (capture().find(text) != std::string::npos) return true;
    if (ended) return false;  // the screen stays as the program left it
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Take `before` ahead of sending the keys, or a quick answer may already be part of it.
bool TmuxSession::waitForChange(const std::string& before, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const bool ended = exitStatus().has_value();
    if (capture() != before) return true;
    if (ended) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The shell creates the file before echo fills it, so an empty file counts as still running, just
// as a missing one does.
std::optional<int> TmuxSession::exitStatus() {
  std::ifstream in(statusFile_);
  int status;
  if (in >> status) return status;
  return std::nullopt;
}

bool TmuxSession::answer(const std::string& text, const std::string& keys, double seconds) {
  if (!waitFor(text, seconds)) return false;
  send(keys);
  return true;
}

bool TmuxSession::answerSettled(const std::string& text, const std::string& keys) {
  if (!waitFor(text)) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  send(keys);
  return true;
}

bool TmuxSession::reachMainMenu() {
  return answer("<strike any key when ready>", "Enter") && waitFor("TOUCH THE KEY OF YOUR CHOICE");
}

// The chain stops at the first screen that does not come, so no later key is typed into the wrong
// one.
bool TmuxSession::startNewClass(int classNumber) {
  return answer("<strike any key when ready>", "Enter") &&
         answer("TOUCH THE KEY OF YOUR CHOICE", "0") && answer("are you sure (Y/N) ?", "y") &&
         answer("CLASS (1-7)", std::to_string(classNumber) + " Enter");
}

int TmuxSession::waitForExit(double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // The status is looked at before the deadline, so even a wait of 0 seconds reads it once.
    // Shell statuses run from 0 to 255, so -1 cannot be one.
    if (std::optional<int> status = exitStatus()) return *status;
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Gives 0 until the shell has written the file, so wait for a screen first. A 0 must not reach
// kill, which would signal the tests' own process group.
int TmuxSession::programPid() {
  std::ifstream in(pidFile_);
  int pid = 0;
  in >> pid;
  return pid;
}

}  // namespace quorvel
