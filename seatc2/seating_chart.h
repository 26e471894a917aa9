// The seating chart (main-menu key S): a class printed in a rectangle of
// seats, one box per student with his line number, surname and first name.
#pragma once

#include <array>
#include <string>

#include "console/console.h"
#include "records/record_file.h"

namespace quorvel {

inline constexpr int kMaxSeatColumns = 10;
inline constexpr int kMaxSeatRows = 25;
inline constexpr int kMaxSeats = 60;

// The text of every seat: row 1 is the back of the room, column 1 the left.
// A filled seat holds the student's line number in 2 characters and his
// 17-character name; an empty seat 17 blanks.
struct SeatTable {
  std::array<std::array<std::string, kMaxSeatColumns>, kMaxSeatRows> seats;
  // REQUIRES: 1 <= row <= 25, 1 <= column <= 10.
  const std::string& at(int row, int column) const { return seats[row - 1][column - 1]; }
  std::string& at(int row, int column) { return seats[row - 1][column - 1]; }
};

// Seats the first students of the roster in roster order: student 1 in the
// front row (row `rows`) at the right (column `columns`), the front row
// filling from right to left, then the row behind it. Throws Failure when the
// roster holds fewer records than the students to seat.
// REQUIRES: 1 <= rows <= 25, 1 <= columns <= 10, 0 <= studentCount.
SeatTable fillSeats(int rows, int columns, int studentCount, const RecordFile& roster);

// The whole dialogue: class, size, printer, chart.
void runSeatingChart(Console& con);

}  // namespace quorvel
