/*
 * Asks for a year, builds its page as lines of text in memory, prints them one by one and offers
 * another year. runCalendar drives this loop: askCalendarYear gives it a year or 0 to leave, and
 * printCalendar sends what pageLines builds. The week rows come from monthRows, which starts from
 * the weekday and length that firstWeekday works out. January to June stand on the left, July to
 * December on the right.
 */
#include "calendar/calendar.h"

#include <array>
#include <string>
#include <vector>

#include "base/text_fields.h"
#include "console/box_chars.h"
#include "console/epson.h"

namespace quorvel {
namespace {

constexpr int kFirstYear = 1899;  // January 1, 1899 was a Sunday
constexpr int kLastYear = 2099;
// Enough for the longest case, 31 days from a Saturday: 1 + 4 * 7 + 2.
constexpr int kWeekRows = 6;

struct Month {
  const char* name;
  int days;  // in a common year
};

constexpr std::array<Month, 12> kMonths = {{
    {"JANUARY", 31},
    {"FEBRUARY", 28},
    {"MARCH", 31},
    {"APRIL", 30},
    {"MAY", 31},
    {"JUNE", 30},
    {"JULY", 31},
    {"AUGUST", 31},
    {"SEPTEMBER", 30},
    {"OCTOBER", 31},
    {"NOVEMBER", 30},
    {"DECEMBER", 31},
}};

// Spaced like the day cells, so that a name ends over the last digit of its days: M at offset 6,
// TU at 10 and 11.
const char* const kWeekdays = "SU    M   TU    W   TH    F   SA";

// The six week rows of a month: five-character day cells, Sunday first.
using MonthRows = std::array<std::string, kWeekRows>;

MonthRows monthRows(int year, int month) {
  const MonthStart start = firstWeekday(year, month);
  MonthRows rows;
  int row = 0;
  rows[0] = std::string(5 * start.weekday, ' ');
  // The column, from 1, where the next day's cell starts: 1 for Sunday, 31 for Saturday. A month
  // that starts on a Saturday gets 30 blanks and slot 31, so day 1 closes the first row at once.
  int slot = 5 * start.weekday + 1;
  for (int day = 1; day <= start.length; ++day) {
    // Two places for the number and three blanks. A full week is thus 35 characters, and weekText
    // cuts off just the blanks after Saturday.
    rows[row] += (day < 10 ? " " : "") + std::to_string(day) + "   ";
    if (slot > 30) {  // that was a Saturday
      ++row;
      slot = 1;
    } else {
      slot += 5;
    }
  }
  return rows;
}

// The first 32 characters of a week row, blank-padded to 32.
std::string weekText(const std::string& row) { return leftJustified(row, 32); }

// A framed line: "║" in column 3, `left` from column 5 or 6 up to the
// divider "│" in column 40, `right` after it, "║" in column 78.
std::string framed(const std::string& left, const std::string& right) {
  std::string line = "  ";
  line += box::kVertical2;
  line += left;
  // Fills up with blanks, so the divider lands in column 40 however short `left` is; the resize to
  // 77 does the same for the closing frame.
  line.resize(39, ' ');
  line += box::kVertical1;
  line += right;
  line.resize(77, ' ');
  line += box::kVertical2;
  return line;
}

// The runs of 36 and 37 put `middle` in column 40 and `right` in column 78, in line with framed.
std::string border(char left, char run, char middle, char right) {
  return "  " + std::string(1, left) + std::string(36, run) + middle + std::string(37, run) + right;
}

// The lines of the page, without their line ends.
std::vector<std::string> pageLines(int year) {
  std::array<MonthRows, 12> grid;
  for (int m = 0; m < 12; ++m) grid[m] = monthRows(year, m + 1);

  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back(std::string(37, ' ') + std::to_string(year));
  lines.push_back(
      border(box::kTopLeft2, box::kHorizontal2, box::kDownTee2On1, box::kTopRight2));  // ╔ ╤ ╗
  // A pair takes eight lines, with a divider between pairs, so the page has 3 + 48 + 5 + 1 = 57
  // lines whatever the year.
  for (int pair = 0; pair < 6; ++pair) {
    const int left = pair, right = pair + 6;
    lines.push_back(
        framed(std::string(" ") + kMonths[left].name, std::string(" ") + kMonths[right].name));
    lines.push_back(framed(std::string("  ") + kWeekdays, std::string("   ") + kWeekdays));
    for (int w = 0; w < kWeekRows; ++w) {
      lines.push_back(framed("  " + weekText(grid[left][w]), "   " + weekText(grid[right][w])));
    }
    if (pair < 5)
      lines.push_back(
          border(box::kLeftTee1On2, box::kHorizontal1, box::kCross1, box::kRightTee1On2));  // ╟ ┼ ╢
  }
  lines.push_back(
      border(box::kBottomLeft2, box::kHorizontal2, box::kUpTee2On1, box::kBottomRight2));  // ╚ ╧ ╝
  return lines;
}

// Prints the page of `year`; "S" at the printer-fault dialogue ends it.
void printCalendar(Console& con, int year) {
  PrintJob job(con.printer);
  con.printer.nameJob("calendar " + std::to_string(year));
  for (const std::string& line : pageLines(year)) {
    con.printer.writeLine(line);
    // Leaves out the form feed too.
    if (con.printer.stopped()) return;
  }
  con.printer.write(epson::kFormFeed);
}

}  // namespace

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

MonthStart firstWeekday(int year, int month) {
  // Counts how far the weekday has moved since January 1, 1899, a Sunday: 1 for a common year (365
  // = 52 * 7 + 1), 2 for a leap year. March 1900 gives 1 + 31 + 28 = 60, and 60 % 7 = 4, a
  // Thursday.
  int total = 0;
  for (int y = kFirstYear; y < year; ++y) total += isLeapYear(y) ? 2 : 1;
  for (int m = 1; m < month; ++m) total += kMonths[m - 1].days;
  MonthStart start{0, kMonths[month - 1].days};
  if (isLeapYear(year)) {
    // kMonths has 28 days for February, so months after it need the leap day added; February's own
    // start does not move.
    if (month > 2) ++total;
    if (month == 2) start.length = 29;
  }
  start.weekday = total % 7;
  return start;
}

int askCalendarYear(Console& con) {
  Screen& s = con.screen;
  s.writeAt(11, 25, "YEAR ? ");
  const int column = s.cursorColumn();
  int year = 0;
  do {
    // Wipes a refused answer and puts the cursor back behind the prompt.
    s.locate(11, column);
    s.spaces(10);
    s.locate(11, column);
    year = con.keyboard.readInteger("", false);
    // Tested before the range, which would otherwise ask again for a 0.
    if (year == 0) return 0;
  } while (year < kFirstYear || year > kLastYear);
  s.clear();
  s.writeAt(11, 23, "SET PRINTER & STRIKE ANY KEY WHEN READY");
  con.keyboard.waitAnyKey();
  // The prompt is 39 characters long; without the wipe its tail would show after the shorter
  // message.
  s.locate(11, 23);
  s.spaces(40);
  s.writeAt(11, 23, "ONE MOMENT PLEASE");
  return year;
}

void runCalendar(Console& con) {
  Screen& s = con.screen;
  for (;;) {
    s.clear();
    s.locate(4, 29);
    s.setColor(1, 7);
    s.write("  MAKE A CALENDAR  ");
    s.writeAt(20, 20, "  enter a four digit date, e.g. 1995  ");
    // askCalendarYear sets no colour, so its prompt takes this one.
    s.setColor(7, 1);
    const int year = askCalendarYear(con);
    if (year == 0) return;
    // A calendar stopped at the printer-fault dialogue ends as a printed
    // one: the teacher may ask for another.
    printCalendar(con, year);
    s.clear();
    s.writeAt(11, 32, "ANOTHER YEAR? ");
    s.showCursor(true);
    const std::string key = con.keyboard.waitAnyKey();
    // Control bytes are not echoed. The cast keeps bytes from 0x80 up from counting as negative
    // where char is signed.
    if (static_cast<unsigned char>(key[0]) >= ' ') s.write(key.substr(0, 1));
    s.writeLine();
    if (key != "Y" && key != "y") {
      s.showCursor(false);
      return;
    }
  }
}

}  // namespace quorvel
