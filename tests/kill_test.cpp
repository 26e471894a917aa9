// The real program in tmux, killed with SIGKILL at chosen moments of a
// scripted run of entry, deletion, sorting, grades and attendance; after
// every kill `quorvel --check` finds the files whole, but for what a stop
// may leave by design (the average of the student whose mark was being
// entered, a roster rewrite the next run finishes).
//
// Everything follows from a seed printed at the start: the operations, the
// keys and the moments. A moment is a count of the program's calls that
// change a file (tests/kill_shim.cpp ends the program before that call), so
// the same seed kills at the same moments: QUORVEL_KILL_SEED=N replays a
// run. QUORVEL_KILLS sets the number of kills (200 by default).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

struct Step {
  std::string waitFor;  // shown before the keys are sent
  std::string keys;     // tmux send-keys arguments
  int settleMs = 0;     // a menu discards keys typed while it sounds its tone
};

std::string runCommand(const std::string& command, int& status) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    status = pclose(p);
  }
  return out;
}

bool allowedAfterAKill(const std::string& line) {
  return line.find(": average ") != std::string::npos ||
         line.find("items out of date order") != std::string::npos ||
         line.find(".new: an interrupted rewrite") != std::string::npos ||
         line.find(": an interrupted replacement of ") != std::string::npos ||
         line.find("past the day count") != std::string::npos;
}

// One run of kills in a data folder of its own.
class Killer {
 public:
  Killer(std::string dir, unsigned seed) : dir_(std::move(dir)), rng_(seed) {}

  // Runs `kills` kills; what went wrong goes to `failures`.
  void run(int kills);

  std::vector<std::string> failures;
  int killed = 0, killedInOperation = 0, repairs = 0, allowedFindings = 0;

 private:
  // The steps of one operation picked at random.
  std::vector<Step> pickOperation() {
    const std::string menu = "TOUCH THE KEY OF YOUR CHOICE";
    const int pick = static_cast<int>(rng_() % 6);
    const std::string n = std::to_string(1000 + (rng_() % 9000));
    const std::string date = std::to_string(9 + rng_() % 4) + "/" + std::to_string(1 + rng_() % 28);
    switch (pick) {
      case 0:
      case 1:  // add two students (or find the class full)
        return {
            {menu, "1", 400},
            {"CLASS (1-7)", "3 Enter"},
            {"STUDENT # ?", n + " Enter LAST" + n + " Enter ANN Enter A1 Enter c Enter 10 Enter"},
            {"ENTER DATA FOR STUDENT", n + "1 Enter BEE Enter JO Enter B2 Enter d Enter 11 Enter"},
            {"ENTER DATA FOR STUDENT", "'*' Enter"}};
      case 2:  // delete the students on lines 1 and 3
        return {{menu, "2", 400},
                {"CLASS (1-7)", "3 Enter"},
                {"SEPARATED BY A SLASH", "1/3 Enter"},
                {"(TOUCH Y OR N)", "y"},
                {"(TOUCH Y OR N) ? Y", "y"}};
      case 3:  // sort by name or by number
        return {{menu, "3", 400},
                {"CLASS (1-7)", "3 Enter"},
                {"ALPHABETICALLY BY LAST NAME", (rng_() % 2 ? "1" : "5") + std::string(" Enter")},
                {"SORTING COMPLETE", "Enter"}};
      case 4: {  // a column of period 1 or 2, the same mark for all
        const std::string period = columns_++ < 25 ? "1" : "2";
        if (columns_ > 50) return {};
        return {{menu, "7", 400},
                {"MENU A", period, 400},
                {"CLASS (1-7)", "3 Enter"},
                {"MENU B", "1", 400},
                {"DATE IN FORM", date + " Enter"},
                {"SINGLE LETTER", "T Enter"},
                {"WEIGHT", std::to_string(1 + rng_() % 999) + " Enter"},
                {"The limitation is 55", "QUIZ Enter"},
                {"1. ENTER PERCENTS", "1 Enter"},
                {"SAME GRADE FOR ALL", "Y Enter"},
                {"ALL STUDENTS", std::to_string(50 + rng_() % 50) + " Enter"},
                {"MENU B", "X"}};
      }
      default:  // a school day with an absence and a tardy
        if (days_++ >= 90) return {};
        return {{menu, "9", 400},
                {"ATTENDANCE MENU", "1", 400},
                {"CLASS (1-7)", "3 Enter"},
                {"DATE (eg. 9/26)", date + " Enter"},
                {"ABSENT STUDENTS", "2 Enter"},
                {"TOUCH Y TO APPROVE", "y"},
                {"TARDY STUDENTS", "1 Enter"},
                {"TOUCH Y TO APPROVE", "y"},
                {"ATTENDANCE MENU", "0"}};
    }
  }

  std::string dir_;
  std::mt19937 rng_;
  int columns_ = 0;
  int days_ = 0;
};

// The number of calls that change a file within which a kill falls: the
// longest operation (a column for a full class) makes fewer.
constexpr unsigned kCallsPerOperation = 40;
// How long a screen may take to come before the run is taken to have gone
// another way: long enough for a machine busy with other work, as a replay
// has to see the screens its run saw.
constexpr double kScreenSeconds = 8;

void Killer::run(int kills) {
  const std::string binary = QUORVEL_BINARY;
  int status = 0;
  std::string screen;  // the last screen the test saw
  auto fail = [&](const std::string& what, TmuxSession& session) {
    const std::string now = session.capture();
    failures.push_back(dir_ + ": " + what + "; the screen:\n" + (now.empty() ? screen : now));
  };
  // A class of eight to start with.
  {
    TmuxSession session(binary, dir_, 80, 25);
    if (!session.startNewClass(3)) return fail("no new class", session);
    for (int i = 1; i <= 8; ++i) {
      if (!session.waitFor("ENTER DATA FOR STUDENT  " + std::to_string(i))) {
        return fail("no student " + std::to_string(i), session);
      }
      session.send(std::to_string(i) + " Enter NAME" + std::to_string(i) +
                   " Enter ANN Enter A1 Enter c Enter 10 Enter");
    }
    if (!session.waitFor("ENTER DATA FOR STUDENT  9")) return fail("no student 9", session);
    session.send("'*' Enter");
    if (!session.waitFor("TOUCH THE KEY OF YOUR CHOICE")) return fail("no menu", session);
    session.send("Escape");
    if (session.waitForExit() != 0) return fail("no exit", session);
  }
  const std::string statusFile = dir_ + "/.exit-status";
  for (int kill = 0; kill < kills; ++kill) {
    std::vector<Step> steps = pickOperation();
    if (steps.empty()) continue;
    const unsigned call = 1 + static_cast<unsigned>(rng_() % kCallsPerOperation);
    std::filesystem::remove(statusFile);
    // The shim goes into the program alone (env execs it), not into the
    // shell that starts it.
    TmuxSession session("env LD_PRELOAD=" + std::string(QUORVEL_KILL_SHIM) +
                            " QUORVEL_KILL_AT_CALL=" + std::to_string(call) + " " + binary,
                        dir_, 80, 25);
    const std::string where = "kill " + std::to_string(kill) + " (menu key " + steps.front().keys +
                              ", file call " + std::to_string(call) + ")";
    if (!session.answer("<strike any key when ready>", "Enter", 30)) {
      return fail(where + ": no title screen within 30 s", session);
    }
    // Every step, waiting for its screen, until the program is gone (killed
    // at its counted call) or the run goes another way (a full class, an
    // empty one), where it waits for a key with its files at rest.
    size_t step = 0;
    for (; step < steps.size(); ++step) {
      if (!session.waitFor(steps[step].waitFor, kScreenSeconds)) break;
      screen = session.capture();
      std::this_thread::sleep_for(std::chrono::milliseconds(steps[step].settleMs));
      session.send(steps[step].keys);
      // The next step starts from what these keys bring, not from a prompt
      // of the same text still standing.
      if (step + 1 < steps.size()) session.waitForChange(screen, kScreenSeconds);
    }
    if (step == steps.size()) session.waitFor("TOUCH THE KEY OF YOUR CHOICE", kScreenSeconds);
    const bool byShim = session.waitForExit(0.2) == 128 + SIGKILL;
    if (!byShim) {
      const int pid = session.programPid();
      if (pid <= 0) return fail(where + ": no program", session);
      ::kill(pid, SIGKILL);
      session.waitForExit(5);
    }
    ++killed;
    killedInOperation += byShim ? 1 : 0;

    const std::string report = runCommand(binary + " --check '" + dir_ + "' 2>&1", status);
    if (status == 0) continue;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
      if (allowedAfterAKill(line)) {
        ++allowedFindings;
      } else {
        const std::string last = step == 0 ? std::string("the title screen")
                                           : "step " + std::to_string(step) + " of " +
                                                 std::to_string(steps.size()) + " (at \"" +
                                                 steps[step - 1].waitFor + "\" typed " +
                                                 steps[step - 1].keys + ")";
        failures.push_back(dir_ + ": " + where + " after " + last + ": " + line +
                           "\nthe last screen:\n" + screen);
      }
    }
    if (!failures.empty()) return;
    // The teacher mends what the check names before going on.
    runCommand(binary + " --check --repair '" + dir_ + "' 2>&1", status);
    ++repairs;
    if (status != 0) {
      failures.push_back("repair left: " +
                         runCommand(binary + " --check '" + dir_ + "' 2>&1", status));
      return;
    }
  }
}

class KillTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "runs in the plain build only";
#endif
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(KillTest, KilledAtRandomMomentsTheFilesStayWhole) {
  const char* env = std::getenv("QUORVEL_KILLS");
  const int kills = env != nullptr ? std::atoi(env) : 200;
  const char* replay = std::getenv("QUORVEL_KILL_SEED");
  const unsigned seed = replay != nullptr ? static_cast<unsigned>(std::strtoul(replay, nullptr, 10))
                                          : std::random_device{}();
  std::printf("kill test: seed %u (QUORVEL_KILL_SEED=%u QUORVEL_KILLS=%d replays this run)\n", seed,
              seed, kills);
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));
  // Eight runs side by side, each in a folder of its own: the program
  // spends most of its time in the tones and pauses of its screens.
  constexpr int kRuns = 8;
  std::vector<std::unique_ptr<Killer>> killers;
  std::vector<std::thread> threads;
  for (int r = 0; r < kRuns; ++r) {
    const std::string dir = dataDir() + "/run" + std::to_string(r);
    std::filesystem::create_directory(dir);
    killers.push_back(std::make_unique<Killer>(dir, seed + static_cast<unsigned>(r)));
    const int share = kills / kRuns + (r < kills % kRuns ? 1 : 0);
    threads.emplace_back([k = killers.back().get(), share] { k->run(share); });
  }
  int killed = 0, inOperation = 0, allowed = 0, repairs = 0;
  for (int r = 0; r < kRuns; ++r) {
    threads[r].join();
    for (const std::string& f : killers[r]->failures) {
      ADD_FAILURE() << f << "\nreplay: QUORVEL_KILL_SEED=" << seed << " QUORVEL_KILLS=" << kills;
    }
    killed += killers[r]->killed;
    inOperation += killers[r]->killedInOperation;
    allowed += killers[r]->allowedFindings;
    repairs += killers[r]->repairs;
  }
  EXPECT_GE(killed, kills * 9 / 10);
  std::printf("kill test: %d kills, %d at a file call, %d allowed findings, %d repairs\n", killed,
              inOperation, allowed, repairs);
}

}  // namespace
}  // namespace quorvel
