/*
 * Runs parseLineList on typed texts and checks the numbers kept, the message on row 1, the beeps
 * and the time taken. Each row gets a fresh console, so screen, beeps and clock start anew.
 */
#include "roru/line_list.h"

#include <gtest/gtest.h>

#include "console/headless.h"

namespace quorvel {
namespace {

TEST(ParseLineList, ReadsNumbersSeparatedByAnyNonDigit) {
  struct Case {
    const char* text;
    std::vector<int> lines;
    // A bad list keeps the numbers before the fault: "5/0" gives {5}, and "3//12" stops at the
    // empty number between the slashes, losing 12.
    bool bad;
  } cases[] = {
      {"3/12/26 15", {3, 12, 26, 15}, false},
      {"3 12 26 15", {3, 12, 26, 15}, false},
      {"3/12/26/15/", {3, 12, 26, 15}, false},
      {"3-12", {3, 12}, false},
      {"12/3", {12, 3}, false},
      {"", {}, false},
      {"abc", {}, false},
      {"3//12", {3}, true},
      {"0", {}, true},
      {"0/4", {}, true},
      {"/4", {}, true},
      {"5/0", {5}, true},
      {"99999999999", {100000}, false},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    EXPECT_EQ(parseLineList(h.con, c.text), c.lines) << c.text;
    EXPECT_EQ(h.con.screen.rowText(1), c.bad ? "BAD DATA" : "") << c.text;
    EXPECT_EQ(h.terminal.beeps, c.bad ? 3 : 0) << c.text;
    // The message is on the screen during the two beeps after it, each a
    // quarter of a second.
    EXPECT_EQ(h.terminal.sawAt(Shown::At::kBeep, 1, "BAD DATA"), c.bad) << c.text;
    // The clock starts at 8:00, 28800 seconds, so the difference is the time the call took.
    EXPECT_DOUBLE_EQ(h.terminal.clock - 8 * 3600, c.bad ? 3 * kBeepSeconds : 0) << c.text;
  }
}

TEST(ParseLineList, KeepsTheFirstFiftyNumbers) {
  HeadlessConsole h;
  std::string text;
  // Ten numbers more than the limit, so 51 to 60 must be dropped.
  for (int i = 1; i <= 60; ++i) text += std::to_string(i) + " ";
  std::vector<int> lines = parseLineList(h.con, text);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines.back(), 50);
}

}  // namespace
}  // namespace quorvel
