/*
 * Keeps the screen as cells plus a cursor, with text output going through put, which stores one
 * cell in the current colours. After column 80 the cursor rests at 81, and the wrap, with
 * scrolling on row 25, waits for the next character.
 */
#include "console/screen.h"

#include <algorithm>

#include "console/numbers.h"

namespace quorvel {

// Column 14 gives 15, and 57 gives 0, since a zone at 71 would need column 84 of 80.
int nextZoneColumn(int column, int width) {
  int start = 1 + ((column - 1) / 14 + 1) * 14;
  return start + 13 <= width ? start : 0;
}

void Screen::clear() {
  for (auto& row : cells_)
    row.fill(Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
  row_ = 1;
  column_ = 1;
}

void Screen::locate(std::optional<int> row, std::optional<int> column) {
  // Keeping the column cancels a waiting wrap, so the next character overwrites column 80.
  if (column_ > kColumns && !column) column_ = kColumns;
  if (row) row_ = std::clamp(*row, 1, kRows);
  if (column) column_ = std::clamp(*column, 1, kColumns);
}

void Screen::setColor(std::optional<int> foreground, std::optional<int> background,
                      std::optional<int> border) {
  if (foreground) fg_ = *foreground & 31;
  if (background) bg_ = *background & 7;
  if (border) border_ = *border & 15;
}

void Screen::put(uint8_t ch) {
  if (column_ > kColumns) lineBreak();
  cells_[row_ - 1][column_ - 1] = Cell{ch, static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
  ++column_;
}

void Screen::lineBreak() {
  column_ = 1;
  if (row_ == kRows) {
    scroll();
  } else {
    ++row_;
  }
}

void Screen::scroll() {
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
}

void Screen::write(std::string_view text) {
  for (char c : text) put(static_cast<uint8_t>(c));
}

// A text that ends at column 80 leaves its wrap waiting, so this break moves down one row, not
// two.
void Screen::writeLine(std::string_view text) {
  write(text);
  lineBreak();
}

void Screen::writeNumber(double value) { write(writtenNumber(value)); }

void Screen::tab(int column) {
  column = std::clamp(column, 1, kColumns);
  if (column_ > column) lineBreak();
  while (column_ < column) put(' ');
}

void Screen::spaces(int count) {
  for (int i = 0; i < count; ++i) put(' ');
}

void Screen::nextZone() {
  int start = column_ > kColumns ? 0 : nextZoneColumn(column_, kColumns);
  if (start == 0) {
    lineBreak();
  } else {
    while (column_ < start) put(' ');
  }
}

// From 81 this blanks column 80; from column 1 it blanks column 80 of the row above.
void Screen::rubOut() {
  if (column_ > kColumns) column_ = kColumns + 1;
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kColumns;
  } else {
    return;
  }
  cells_[row_ - 1][column_ - 1] = Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
}

// A waiting wrap is reported as already made; row 25 stays 25 because the wrap will scroll.
int Screen::cursorRow() const { return column_ > kColumns ? std::min(row_ + 1, kRows) : row_; }

int Screen::cursorColumn() const { return column_ > kColumns ? 1 : column_; }

std::string Screen::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length && c <= kColumns; ++c)
    out += static_cast<char>(cell(row, c).ch);
  return out;
}

std::string Screen::rowText(int row) const {
  std::string out = text(row, 1, kColumns);
  // On a blank row npos + 1 is 0, so everything is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace quorvel
