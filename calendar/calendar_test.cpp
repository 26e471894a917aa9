/*
 * Types scripted keys into the calendar dialogue and compares what reaches the printer with pages
 * spelled out here. page1995 builds a whole expected page without using the calendar's own code,
 * so a layout mistake cannot cancel itself out; for other years printedWeek picks out single week
 * rows. printYear runs the dialogue for one year and returns its print job. Later tests follow the
 * screens between keys and what happens after printer faults, while firstWeekday is checked
 * directly against std::chrono.
 */
#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// UTF-8 text as the printer's code page 437 bytes (control bytes as they are).
std::string pc(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t cp = b;
    // The lead byte tells how many continuation bytes follow, and the mask keeps its own share of
    // the code. For "║", bytes E2 95 91, extra is 2 and the mask 0x0F leaves 2; two steps of six
    // bits then make 0x2551. The text must be well-formed UTF-8, since the bytes after the lead
    // are not checked.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra) cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    if (cp < 0x20) {
      out += static_cast<char>(cp);
    } else {
      std::optional<uint8_t> byte = cp437Byte(cp);
      EXPECT_TRUE(byte.has_value()) << "no PC byte for U+" << std::hex << static_cast<int>(cp);
      out += static_cast<char>(byte.value_or('?'));
    }
  }
  return out;
}

// Days from..to as day cells joined: " 8    9   10".
std::string run(int from, int to) {
  // The blanks go between days, not after the last, so a full week is 7 * 2 + 6 * 3 = 32
  // characters, exactly a printed week row. Shorter weeks need padding by the caller.
  std::string out;
  for (int d = from; d <= to; ++d) {
    if (d > from) out += "   ";
    out += (d < 10 ? " " : "") + std::to_string(d);
  }
  return out;
}

std::string blanks(int n) { return std::string(n, ' '); }

// Counts bytes, so it is given plain ASCII; a box character takes three bytes in UTF-8 and would
// upset the width.
std::string padded(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// The framed lines of the page, as the layout spells them (UTF-8).
std::string nameLine(const std::string& left, const std::string& right) {
  // With the blank before each name, the halves are 36 and 37 columns wide, like the runs in the
  // borders.
  return "  ║ " + padded(left, 35) + "│ " + padded(right, 36) + "║";
}
const std::string kWeekdayLine =
    "  ║  SU    M   TU    W   TH    F   SA  │   SU    M   TU    W   TH    F   SA  ║";
std::string weekLine(const std::string& left, const std::string& right) {
  // Again 36 and 37 columns: 2 + 32 + 2 on the left, 3 + 32 + 2 on the right.
  return "  ║  " + padded(left, 32) + "  │   " + padded(right, 32) + "  ║";
}
// Appended one at a time because the line character is several bytes long, which std::string's
// count-and-char constructor cannot repeat.
const std::string kTop = "  ╔" + [] {
  std::string s;
  for (int i = 0; i < 36; ++i) s += "═";
  s += "╤";
  for (int i = 0; i < 37; ++i) s += "═";
  return s + "╗";
}();
const std::string kDivider = "  ╟" + [] {
  std::string s;
  for (int i = 0; i < 36; ++i) s += "─";
  s += "┼";
  for (int i = 0; i < 37; ++i) s += "─";
  return s + "╢";
}();
const std::string kBottom = "  ╚" + [] {
  std::string s;
  for (int i = 0; i < 36; ++i) s += "═";
  s += "╧";
  for (int i = 0; i < 37; ++i) s += "═";
  return s + "╝";
}();

// The page of 1995 (January 1 a Sunday; a common year), month by month.
std::string page1995() {
  struct Pair {
    const char* left;
    const char* right;
    std::vector<std::string> leftWeeks, rightWeeks;
  };
  // Five blanks stand for each weekday before the first: July 1, 1995 was a Saturday, hence
  // blanks(30). Each month lists six rows, with "" for an unused one, because the loop below
  // indexes all six.
  const std::vector<Pair> pairs = {
      {"JANUARY",
       "JULY",
       {run(1, 7), run(8, 14), run(15, 21), run(22, 28), run(29, 31), ""},
       {blanks(30) + run(1, 1), run(2, 8), run(9, 15), run(16, 22), run(23, 29), run(30, 31)}},
      {"FEBRUARY",
       "AUGUST",
       {blanks(15) + run(1, 4), run(5, 11), run(12, 18), run(19, 25), run(26, 28), ""},
       {blanks(10) + run(1, 5), run(6, 12), run(13, 19), run(20, 26), run(27, 31), ""}},
      {"MARCH",
       "SEPTEMBER",
       {blanks(15) + run(1, 4), run(5, 11), run(12, 18), run(19, 25), run(26, 31), ""},
       {blanks(25) + run(1, 2), run(3, 9), run(10, 16), run(17, 23), run(24, 30), ""}},
      {"APRIL",
       "OCTOBER",
       {blanks(30) + run(1, 1), run(2, 8), run(9, 15), run(16, 22), run(23, 29), run(30, 30)},
       {run(1, 7), run(8, 14), run(15, 21), run(22, 28), run(29, 31), ""}},
      {"MAY",
       "NOVEMBER",
       {blanks(5) + run(1, 6), run(7, 13), run(14, 20), run(21, 27), run(28, 31), ""},
       {blanks(15) + run(1, 4), run(5, 11), run(12, 18), run(19, 25), run(26, 30), ""}},
      {"JUNE",
       "DECEMBER",
       {blanks(20) + run(1, 3), run(4, 10), run(11, 17), run(18, 24), run(25, 30), ""},
       {blanks(25) + run(1, 2), run(3, 9), run(10, 16), run(17, 23), run(24, 30), run(31, 31)}},
  };
  std::string page = "\r\n" + blanks(37) + "1995\r\n" + kTop + "\r\n";
  for (size_t p = 0; p < pairs.size(); ++p) {
    page += nameLine(pairs[p].left, pairs[p].right) + "\r\n";
    page += kWeekdayLine + "\r\n";
    for (int w = 0; w < 6; ++w)
      page += weekLine(pairs[p].leftWeeks[w], pairs[p].rightWeeks[w]) + "\r\n";
    // Dividers stand between pairs; after the last one comes the bottom border.
    if (p + 1 < pairs.size()) page += kDivider + "\r\n";
  }
  // Converted once at the end, so the pieces above can stay in UTF-8. The form feed has no line
  // end after it.
  return pc(page + kBottom + "\r\n\f");
}

std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // What follows the last line end: the form feed of a finished page, or an empty string for a
  // stopped one.
  lines.push_back(bytes.substr(start));
  return lines;
}

// Week row w (1-6) of a month as printed: 32 columns from column 6 (left,
// months 1-6) or 44 (right, months 7-12).
std::string printedWeek(const std::string& page, int month, int w) {
  const int pair = (month - 1) % 6;
  const std::string line =
      linesOf(page).at(4 + 9 * static_cast<size_t>(pair) + static_cast<size_t>(w));
  // Offsets count from 0, one less than the columns. They match because the printed page has one
  // byte for each character.
  return line.substr(month <= 6 ? 5 : 43, 32);
}

class CalendarTest : public ScenarioTest {
 protected:
  // One calendar for `year`, then an answer other than Y.
  std::string printYear(int year) {
    // Enter ends the year, the blank answers the prompt to set the printer, and n declines another
    // year.
    keys.type(std::to_string(year) + "\r").type(" ").type("n");
    runCalendar(con);
    EXPECT_TRUE(keys.scriptDone());
    EXPECT_EQ(printed.jobs.size(), 1u);
    // The expectation above does not end the function, so an empty list must not reach back().
    return printed.jobs.empty() ? std::string() : printed.jobs.back();
  }
};

TEST_F(CalendarTest, PageOfAYearPrintsAsLaidOut) {
  std::string page = printYear(1995);
  EXPECT_EQ(page, page1995()) << visible(page);
}

TEST_F(CalendarTest, FirstWeekdaysAgreeWithTheCivilCalendar) {
  using namespace std::chrono;
  // The range is small enough to try whole: 201 years, 2412 months.
  for (int y = 1899; y <= 2099; ++y) {
    EXPECT_EQ(isLeapYear(y), year{y}.is_leap()) << y;
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month_day first{year{y}, month{m}, day{1}};
      const year_month_day_last last{year{y}, month_day_last{month{m}}};
      MonthStart start = firstWeekday(y, static_cast<int>(m));
      // c_encoding counts from 0 for Sunday, as MonthStart does.
      EXPECT_EQ(start.weekday, static_cast<int>(weekday{sys_days{first}}.c_encoding()))
          << y << "-" << m;
      EXPECT_EQ(start.length, static_cast<int>(static_cast<unsigned>(last.day()))) << y << "-" << m;
    }
  }
}

TEST_F(CalendarTest, CenturyYears) {
  // 1900 is a common year: February ends on a Wednesday the 28th and
  // March 1 is a Thursday.
  std::string page = printYear(1900);
  // A 29th wrongly given to February would stand in this row, after the 28th.
  EXPECT_EQ(printedWeek(page, 2, 5), padded(run(25, 28), 32));
  EXPECT_EQ(printedWeek(page, 2, 6), blanks(32));
  EXPECT_EQ(printedWeek(page, 3, 1), blanks(20) + run(1, 3));
  EXPECT_EQ(printedWeek(page, 1, 1), blanks(5) + run(1, 6));  // January 1 a Monday
  // 2000 is a leap year: February 29 is printed, March starts on Wednesday.
  printed.jobs.clear();
  // printYear expects exactly one job, which is why the first page was cleared away.
  page = printYear(2000);
  EXPECT_EQ(printedWeek(page, 2, 5), padded(run(27, 29), 32));
  EXPECT_EQ(printedWeek(page, 3, 1), blanks(15) + run(1, 4));
  EXPECT_EQ(linesOf(page)[1], blanks(37) + "2000");
}

TEST_F(CalendarTest, MonthsOfSixAndOfFourRows) {
  // August 1998 starts on a Saturday and needs all six rows.
  std::string page = printYear(1998);
  EXPECT_EQ(printedWeek(page, 8, 1), blanks(30) + run(1, 1));
  EXPECT_EQ(printedWeek(page, 8, 5), run(23, 29));
  EXPECT_EQ(printedWeek(page, 8, 6), padded(run(30, 31), 32));
  // February 2015 starts on a Sunday and fills exactly four rows.
  printed.jobs.clear();
  page = printYear(2015);
  EXPECT_EQ(printedWeek(page, 2, 1), run(1, 7));
  EXPECT_EQ(printedWeek(page, 2, 4), run(22, 28));
  std::vector<std::string> lines = linesOf(page);
  // Rows 5 and 6 are framed empty lines on the left; August 2015 uses them.
  EXPECT_EQ(lines[4 + 9 + 5], pc(weekLine("", run(23, 29))));
  EXPECT_EQ(lines[4 + 9 + 6], pc(weekLine("", run(30, 31))));
}

TEST_F(CalendarTest, YearsOutsideTheRangeAreAskedAgain) {
  // The years tried lie on the edges: 1898 and 2100 are just outside the range, 2099 is the last
  // inside. Each check between the keys sees the screen as the keys before it left it.
  keys.then([&] {
        EXPECT_EQ(screen.text(4, 29, 19), "  MAKE A CALENDAR  ");
        EXPECT_EQ(screen.cell(4, 29).fg, 1);
        EXPECT_EQ(screen.cell(4, 29).bg, 7);
        EXPECT_EQ(screen.text(20, 20, 38), "  enter a four digit date, e.g. 1995  ");
        // The last cell of the hint, 20 + 38 - 1, so the colour must hold to its trailing blanks.
        EXPECT_EQ(screen.cell(20, 57).fg, 1);
        EXPECT_EQ(screen.cell(20, 57).bg, 7);
        EXPECT_EQ(screen.rowText(11), blanks(24) + "YEAR ?");
        EXPECT_EQ(screen.cell(11, 25).fg, 7);  // the prompt in white on blue
        EXPECT_EQ(screen.cell(11, 25).bg, 1);
        // The prompt is seven characters from column 25, its closing blank included.
        EXPECT_EQ(screen.cursorColumn(), 32);
      })
      .type("1898\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(11), blanks(24) + "YEAR ?");  // the answer wiped
        EXPECT_EQ(screen.cursorRow(), 11);
        EXPECT_EQ(screen.cursorColumn(), 32);
      })
      .type("2100\r")
      .type("abc\r")
      .then([&] { EXPECT_EQ(screen.rowText(12), "?Redo from start"); })
      .type("2099\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(11), blanks(22) + "SET PRINTER & STRIKE ANY KEY WHEN READY");
        // Nothing may go to the printer until a key is struck here.
        EXPECT_TRUE(printed.bytes.empty());
      })
      .type(Key{0, scan::kUp})
      .then([&] {
        EXPECT_EQ(screen.rowText(11), blanks(31) + "ANOTHER YEAR?");
        EXPECT_TRUE(screen.cursorVisible());
      })
      .type("y")
      .type("0\r");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  // The refused years leave no job behind.
  ASSERT_EQ(printed.jobs.size(), 1u);
  // The calendar itself gives the name "calendar 2099"; the word before it is added on the
  // printer's side.
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL calendar 2099"});
  EXPECT_EQ(linesOf(printed.jobs[0])[1], blanks(37) + "2099");
}

TEST_F(CalendarTest, YearZeroEndsTheDialogueAtAnyTime) {
  // Enter alone, with no digits, counts as the year 0.
  keys.type("\r");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_TRUE(printed.bytes.empty());

  // Either case of Y leads to another year, and the 0 then leaves from the second round's prompt.
  keys.type("1995\r ").type("Y").type("2015\r ").type("y").type("0\r");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(printed.jobs.size(), 2u);
  // Each year is a job of its own, so the first must hold its page and nothing of the next.
  EXPECT_EQ(printed.jobs[0], page1995());
  EXPECT_EQ(linesOf(printed.jobs[1])[1], blanks(37) + "2015");
}

TEST_F(CalendarTest, AnyOtherKeyAfterACalendarReturns) {
  keys.type("1995\r ").type("N");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  // A printable answer is echoed behind the question, and the cursor is hidden on the way out.
  EXPECT_EQ(screen.rowText(11), blanks(31) + "ANOTHER YEAR? N");
  EXPECT_FALSE(screen.cursorVisible());
}

TEST_F(CalendarTest, ARetryRepeatsOnlyTheFailedLine) {
  printed.failNext(PrinterStatus::kReady, 5, 1000);   // five lines go through
  printed.failNext(PrinterStatus::kNotReady, 1, 10);  // the sixth stops after 10 bytes
  keys.type("1995\r ").type("r").type("n");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(printed.jobs.size(), 1u);
  // Equal to an undisturbed page: the five finished lines are not sent again, and the broken sixth
  // stands there once and complete.
  EXPECT_EQ(printed.jobs[0], page1995());
}

// "S" ends that calendar as a printed one ends: the next year may be asked
// for, and it prints whole.
TEST_F(CalendarTest, StopEndsThePageAndAsksForAnotherYear) {
  // The fault hits the sixth line, after the empty line, the year, the border, the names and the
  // weekdays.
  printed.failNext(PrinterStatus::kReady, 5, 1000);
  printed.failNext(PrinterStatus::kOutOfPaper);
  keys.type("1995\r ").type("s").then(
      [&] { EXPECT_EQ(screen.rowText(11), blanks(31) + "ANOTHER YEAR?"); });
  keys.type("y").type("1995\r ").type("n");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(printed.jobs.size(), 2u);
  std::vector<std::string> lines = linesOf(page1995());
  // A stopped page keeps the lines already printed and gets no form feed.
  std::string firstFive;
  for (int i = 0; i < 5; ++i) firstFive += lines[i] + "\r\n";
  EXPECT_EQ(printed.jobs[0], firstFive);
  EXPECT_EQ(printed.jobs[1], page1995());
  // A single fault, so a single beep, though two pages were asked for.
  EXPECT_EQ(h.terminal.beeps, 1);
}

// S at the dialogue of a printout sent whole at its end (a network printer)
// ends that calendar alike; the next one is printed and asked after.
TEST_F(CalendarTest, StopWhenThePageIsSentAsksForAnotherYearToo) {
  printed.failSubmit(PrinterStatus::kNotReady);
  keys.type("1995\r ").type("s").type("y").type("1995\r ").then(
      [&] { EXPECT_EQ(screen.rowText(11), blanks(31) + "ANOTHER YEAR?"); });
  keys.type("n");
  runCalendar(con);
  EXPECT_TRUE(keys.scriptDone());
  // Both pages got as far as being sent; the first was given up at the dialogue, and the second
  // went through without another beep.
  EXPECT_EQ(printed.discarded, 1);
  EXPECT_EQ(printed.submits, 2);
  EXPECT_EQ(h.terminal.beeps, 1);
}

}  // namespace
}  // namespace quorvel
