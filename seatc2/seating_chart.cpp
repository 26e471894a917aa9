/*
 * Asks for a class and a seat grid, then prints each student's line number, surname and first name
 * in a ruled box. runSeatingChart drives the steps: class, counters, size, key press; then
 * fillSeats reads the roster into a SeatTable and printChart turns that table into lines. Each
 * seat travels as one string, number first and name after, which three small functions cut apart
 * again for the three lines of a box. The table is complete before a print job opens, so a roster
 * failure leaves nothing printed.
 */
#include "seatc2/seating_chart.h"

#include <algorithm>
#include <string_view>

#include "base/failure.h"
#include "base/text_fields.h"
#include "console/box_chars.h"
#include "console/epson.h"
#include "console/numbers.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"

namespace quorvel {
namespace {

constexpr size_t kField = 10;  // the text of a box

struct SeatSize {
  int columns = 0;
  int rows = 0;
};

// The size dialogue; columns 0 when the teacher leaves.
SeatSize askSeatSize(Console& con) {
  Screen& s = con.screen;
  for (;;) {
    s.clear();
    s.locate(10, 10);
    const std::string columns =
        con.keyboard.readItem("NUMBER OF COLUMNS (vertical - 10 max) ", true);
    s.locate(12, 10);
    const std::string rows =
        con.keyboard.readItem("NUMBER OF ROWS (horizontal - seats per column) ", true);
    // The sizes stay doubles until the limits have been checked, since casting a huge typed number
    // to int would be undefined. Halves go to the even neighbour: 2.5 and 1.5 both give 2.
    const double c = roundHalfEven(numericValue(columns));
    const double r = roundHalfEven(numericValue(rows));
    // Tested after both answers, so a 0 for the columns still asks for the rows. An answer of 0.4
    // rounds to 0 and leaves too.
    if (c == 0 || r == 0) return {};
    // Both prompts are wiped even for a good size, because the printer prompt is later written on
    // row 10 without a clear.
    s.locate(12, 10);
    s.spaces(60);
    s.locate(10, 10);
    s.spaces(50);
    // Negative sizes are refused like sizes above the limits.
    if (c >= 1 && c <= kMaxSeatColumns && r >= 1 && r <= kMaxSeatRows && c * r <= kMaxSeats)
      return {static_cast<int>(c), static_cast<int>(r)};
  }
}

// `text` left-justified in the 10 columns of a box, cut when longer.
std::string field(std::string_view text) { return leftJustified(text, kField); }

// The three texts of a seat's box.
std::string seatNumberText(const std::string& seat) {
  // " 7" prints as "7" at the left edge of the box, "12" as it is. A blank seat takes the short
  // branch and gives one blank.
  const std::string first = seat.substr(0, 2);
  return numericValue(first) < 10 ? first.substr(1) : first;
}

std::string surnameText(const std::string& seat) {
  const size_t comma = seat.find(',');
  if (comma == std::string::npos) return seat.size() > 2 ? seat.substr(2) : std::string();
  // Skips the 2 characters of the number: in " 1ADAMS,JOHN" the comma is at index 7, so 7 - 2 = 5
  // characters from index 2 give "ADAMS".
  return seat.substr(2, comma - 2);
}

std::string firstNameText(const std::string& seat) {
  const size_t comma = seat.find(',');
  return comma == std::string::npos ? std::string() : seat.substr(comma + 1);
}

// One line of boxes: "  ║ " before the first, "║ " after each.
template <typename Text>
std::string boxLine(const SeatTable& table, int row, int columns, Text text) {
  std::string line = "  " + std::string(1, box::kVertical2) + " ";
  for (int k = 1; k <= columns; ++k) line += field(text(table.at(row, k))) + box::kVertical2 + " ";
  return line;
}

std::string borderLine(int columns) {
  std::string line = "  +";
  for (int k = 0; k < columns; ++k) {
    // 11 covers the blank and the 10 text columns, which puts each "+" in line with a "║".
    line.append(11, box::kHorizontal2);
    line += "+";
  }
  return line;
}

// Restores the printer's line width when the chart ends, however it ends.
class WidthGuard {
 public:
  explicit WidthGuard(Printer& printer) : printer_(printer), width_(printer.width()) {}
  ~WidthGuard() { printer_.setWidth(width_); }
  WidthGuard(const WidthGuard&) = delete;
  WidthGuard& operator=(const WidthGuard&) = delete;

 private:
  Printer& printer_;
  int width_;
};

// Prints the chart. Stops, false, when the teacher abandons it in the
// printer-fault dialogue.
bool printChart(Console& con, const SeatTable& table, SeatSize size, char digit) {
  PrintJob job(con.printer);
  con.printer.nameJob("class " + std::string(1, digit) + " seating chart");
  // Declared after the job, so the old width is back before the job is destroyed.
  WidthGuard width(con.printer);
  Printer& p = con.printer;
  auto line = [&](const std::string& text) {
    p.writeLine(text);
    return !p.stopped();
  };
  auto bytes = [&](std::string_view text) {
    p.write(text);
    return !p.stopped();
  };
  for (const std::string& text :
       {std::string(), std::string(), "  CLASS " + std::string(1, digit), std::string(),
        std::string(), std::string("   BACK OF ROOM"), std::string()}) {
    if (!line(text)) return false;
  }
  // A line of boxes takes 4 + 12 characters per column: 6 columns make 76, 7 make 88 and 10 make
  // 124.
  const bool condensed = size.columns > 6;
  if (condensed) {
    p.setWidth(132);
    if (!bytes(epson::kCondensed)) return false;
  }
  const std::string border = borderLine(size.columns);
  if (!line(border)) return false;
  for (int r = 1; r <= size.rows; ++r) {
    if (!line(boxLine(table, r, size.columns, seatNumberText)) ||
        !line(boxLine(table, r, size.columns, surnameText)) ||
        !line(boxLine(table, r, size.columns, firstNameText)) || !line(border)) {
      return false;
    }
  }
  if (condensed && !bytes(epson::kCondensedEnd)) return false;
  return line("") && line("   FRONT OF ROOM") && bytes(epson::kFormFeed);
}

}  // namespace

SeatTable fillSeats(int rows, int columns, int studentCount, const RecordFile& roster) {
  // Only the students who get a seat need a record: 25 students in 2 x 2 seats need 4.
  const int seated = std::min(studentCount, rows * columns);
  if (roster.recordCount() < seated) {
    failDamaged(roster.name(), "holds " + std::to_string(roster.recordCount()) +
                                   " students, the class counters " + std::to_string(studentCount));
  }
  SeatTable table;
  int i = 1;
  for (int r = rows; r >= 1; --r) {
    for (int k = columns; k >= 1; --k) {
      if (i <= studentCount) {
        StudentRecord student{roster.read(i)};
        // The last 2 characters keep the numbers aligned in the seat text, which the box functions
        // rely on when they split at index 2.
        const std::string number = numberText(i);
        table.at(r, k) = number.substr(number.size() - 2) + student.studentName();
        ++i;
      } else {
        table.at(r, k) = std::string(17, ' ');
      }
    }
  }
  return table;
}

void runSeatingChart(Console& con) {
  con.screen.clear();
  const ClassChoice choice = chooseClass(con, "SEATING CHART FOR RECTANGULAR ARRANGEMENTS");
  if (choice.number == 0) return;
  const std::optional<ClassCounts> counts = countsUnlessEmpty(con, choice.number, 2);
  if (!counts) {
    con.screen.clear();
    return;
  }
  const SeatSize size = askSeatSize(con);
  if (size.columns == 0) return;
  Screen& s = con.screen;
  s.writeAt(10, 10, "SET PRINTER AND STRIKE ANY KEY WHEN READY");
  con.keyboard.waitAnyKey();
  s.locate(10, 10);
  s.spaces(50);
  s.writeAt(10, 10, "ONE MOMENT PLEASE");
  {
    RecordFile roster(classFileName(choice.digit), kClassRecordLength);
    const SeatTable table = fillSeats(size.rows, size.columns, counts->studentCount, roster);
    roster.close();
    // The result is not needed: the screen is cleared for a finished chart and an abandoned one
    // alike.
    printChart(con, table, size, choice.digit);
  }
  con.screen.clear();
}

}  // namespace quorvel
