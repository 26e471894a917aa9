// Helpers shared by the tests: a fresh data directory per test and file
// bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/headless.h"

namespace quorvel {

// Makes a new empty directory the current (data) directory for the life of
// the test, and removes it afterwards.
class DataDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::string& dataDir() const { return dir_; }

 private:
  std::string dir_;
  std::string previous_;
};

// A data directory and a headless console: the fixture of scenario tests.
// With QUORVEL_KEEP_PRINTOUTS set to a folder, each test leaves there the
// printouts it printed, as <suite>.<test>-<n>.prn (samples for the renderer).
class ScenarioTest : public DataDirTest {
 protected:
  void TearDown() override;

  HeadlessConsole h;
  Console& con = h.con;
  HeadlessTerminal& keys = h.terminal;
  CapturePort& printed = h.printer;
  Screen& screen = h.con.screen;
};

// The whole content of a file ("" when it is missing).
std::string fileBytes(const std::string& name);
bool fileExists(const std::string& name);
void writeFileBytes(const std::string& name, const std::string& bytes);
// The names in `folder` (the data directory by default), sorted.
std::vector<std::string> filesOfFolder(const std::string& folder = ".");

// A byte string of `n` copies of `c`.
inline std::string bytesOf(size_t n, char c) { return std::string(n, c); }

// Bytes shown readably in failure messages: printable ASCII as is, others as
// {nn} in decimal.
std::string visible(const std::string& bytes);

}  // namespace quorvel
