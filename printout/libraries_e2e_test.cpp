// The libraries the real program maps: at the main menu only what a plain
// curses program maps; the PDF's libraries once a printout has been made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "tests/test_support.h"
#include "tests/tmux_session.h"

namespace quorvel {
namespace {

// The names of the shared objects process `pid` maps ("libc.so.6", ...).
std::set<std::string> mappedLibraries(int pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> names;
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.rfind('/');
    if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
    names.insert(line.substr(slash + 1));
  }
  return names;
}

// The first of `names` that contains one of `parts`; empty when none does.
std::string firstWith(const std::set<std::string>& names,
                      std::initializer_list<const char*> parts) {
  for (const std::string& name : names)
    for (const char* part : parts)
      if (name.find(part) != std::string::npos) return name;
  return {};
}

std::string listed(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

bool waitForFile(const std::string& name) {
  for (int i = 0; i < 200 && !fileExists(name); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fileExists(name);
}

class LibrariesEndToEndTest : public DataDirTest {};

TEST_F(LibrariesEndToEndTest, ThePdfLibrariesAreMappedOnlyOnceAPdfIsMade) {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  TmuxSession session(QUORVEL_BINARY, dataDir(), 80, 25);
  ASSERT_TRUE(session.reachMainMenu()) << session.capture();
  const int pid = session.programPid();
  ASSERT_GT(pid, 0);

  // What a plain ncursesw program in C++ maps, and the sanitizers' runtime
  // in a sanitized build.
  const std::set<std::string> atMenu = mappedLibraries(pid);
  for (const std::string& name : atMenu) {
    EXPECT_FALSE(firstWith({name}, {"ld-linux", "libc.so", "libm.so", "libstdc++", "libgcc_s",
                                    "libncursesw", "libtinfo", "libasan", "libubsan"})
                     .empty())
        << name << " is mapped at the main menu: " << listed(atMenu);
  }
  EXPECT_EQ(firstWith(atMenu, {"cairo", "fontconfig", "freetype", "cups", "xlsxwriter"}), "");
  EXPECT_NE(firstWith(atMenu, {"libncursesw"}), "") << listed(atMenu);

  session.send("C-p");  // the screen printed: a raw printout and its PDF
  ASSERT_TRUE(waitForFile("printouts/printout-000001.pdf")) << session.capture();
  const std::set<std::string> afterPdf = mappedLibraries(pid);
  EXPECT_NE(firstWith(afterPdf, {"libcairo"}), "") << listed(afterPdf);
  EXPECT_NE(firstWith(afterPdf, {"libfreetype"}), "") << listed(afterPdf);
  EXPECT_NE(firstWith(afterPdf, {"libquorvel-pdf"}), "") << listed(afterPdf);
  // No printer was asked and no workbook written.
  EXPECT_EQ(firstWith(afterPdf, {"cups", "xlsxwriter"}), "") << listed(afterPdf);

  session.send("Escape");
  EXPECT_EQ(session.waitForExit(), 0) << session.capture();
}

}  // namespace
}  // namespace quorvel
