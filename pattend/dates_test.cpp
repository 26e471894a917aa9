/*
 * Runs the date functions on a headless console: keys are queued before the call, then the screen
 * rows, the beep count and the returned texts are compared. The cases of the date table each build
 * their own console, so one case's beep or message cannot show up in the next.
 */
#include "pattend/dates.h"

#include <gtest/gtest.h>

#include "console/headless.h"

namespace quorvel {
namespace {

// "/5", "5/" and "/" have no slash with text on both sides, so month and day stay 0 and are
// refused like "9-26".
TEST(CheckDate, AcceptsMonthsAndDaysInRange) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"9/26", true}, {"2/30", true},  {"2/31", true},  {"4/31", true},  {"12/31", true},
      {"1/1", true},  {"1.5/3", true}, {"9/5/1", true}, {"09/05", true}, {"13/1", false},
      {"0/5", false}, {"9/0", false},  {"9/32", false}, {"/5", false},   {"5/", false},
      {"abc", false}, {"9-26", false}, {"/", false},
  };
  for (const Case& c : cases) {
    HeadlessConsole h;
    std::string text = c.text;
    EXPECT_EQ(checkDate(h.con, text), c.valid ? DateCheck::kValid : DateCheck::kInvalid) << c.text;
    // A text that is not empty must come back unchanged, valid or not.
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(h.terminal.beeps, c.valid ? 0 : 1) << c.text;
    EXPECT_EQ(h.con.screen.rowText(1), c.valid ? "" : "INVALID DATE") << c.text;
  }
}

TEST(CheckDate, AnEmptyDateBecomes9999AndIsInvalid) {
  HeadlessConsole h;
  std::string text;
  EXPECT_EQ(checkDate(h.con, text), DateCheck::kInvalid);
  EXPECT_EQ(text, "99/99");
}

TEST(SchoolYearKey, AugustComesFirstAndJulyLast) {
  EXPECT_EQ(schoolYearKey("8", "1"), 801);
  EXPECT_EQ(schoolYearKey("12", "31"), 1231);
  EXPECT_EQ(schoolYearKey("1", "2"), 1302);
  EXPECT_EQ(schoolYearKey("7", "31"), 1931);
  // A leading zero and a leading blank read as the same number, so padded and typed texts get
  // equal keys.
  EXPECT_EQ(schoolYearKey("09", "05"), schoolYearKey(" 9", " 5"));
}

TEST(TwoCharacterForm, PadsOnlyOneCharacter) {
  EXPECT_EQ(twoCharacterForm("9"), " 9");
  EXPECT_EQ(twoCharacterForm("26"), "26");
  EXPECT_EQ(twoCharacterForm("09"), "09");
  EXPECT_EQ(twoCharacterForm("5/1"), "5/1");
}

TEST(AskAttendanceDate, SplitsAtTheFirstSlash) {
  HeadlessConsole h;
  std::string month = "x", day = "y";
  h.terminal.type("9/5/1\r");
  EXPECT_TRUE(askAttendanceDate(h.con, month, day));
  EXPECT_EQ(month, "9");
  EXPECT_EQ(day, "5/1");
  EXPECT_EQ(h.con.screen.rowText(10), "                   DATE (eg. 9/26) ? 9/5/1");
}

TEST(AskAttendanceDate, AnInvalidDateClearsTheScreenAndAsksAgain) {
  HeadlessConsole h;
  h.con.screen.locate(2, 1);
  h.con.screen.write("caller's screen");
  std::string month, day;
  // The step between the entries sees row 2 already empty, so the clear comes before the second
  // answer. The blanks around 09/05 are dropped by readItem, since askAttendanceDate does no
  // trimming.
  h.terminal.type("13/1\r").then([&] { EXPECT_EQ(h.con.screen.rowText(2), ""); }).type(" 09/05 \r");
  EXPECT_TRUE(askAttendanceDate(h.con, month, day));
  EXPECT_EQ(month, "09");
  EXPECT_EQ(day, "05");
  EXPECT_EQ(h.terminal.beeps, 2);
}

TEST(AskAttendanceDate, EnterAloneGivesAnEmptyMonthAndKeepsTheDay) {
  HeadlessConsole h;
  // Preset values tell a cleared month from a day that was left alone.
  std::string month = "9", day = "26";
  h.terminal.type("\r");
  EXPECT_FALSE(askAttendanceDate(h.con, month, day));
  EXPECT_EQ(month, "");
  EXPECT_EQ(day, "26");
}

}  // namespace
}  // namespace quorvel
