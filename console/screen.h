// The 80 x 25 colour text screen as a model of cells. Every write, locate,
// tab and scrolling rule of the program lives here; a backend only draws the
// cells (see terminal.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// One character cell: a code-page-437 byte, a foreground colour 0-31 (16-31
// are the blinking forms of 0-15) and a background colour 0-7.
struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 3, "cells are compared byte by byte");

// Where the next print zone starts for a cursor at `column` (1-based) on a
// line of `width` columns: zones start at 1 + 14k and are used only where 14
// columns remain. Returns 0 when the cursor must go to the next line instead.
int nextZoneColumn(int column, int width);

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Fills the screen with blanks in the current colours; cursor to 1, 1.
  void clear();
  // Moves the cursor; an omitted coordinate keeps its value.
  void locate(std::optional<int> row, std::optional<int> column = std::nullopt);
  void showCursor(bool visible) { cursorVisible_ = visible; }
  // Changes only the colours given. A background of 8-15 shows as 0-7.
  void setColor(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                std::optional<int> border = std::nullopt);

  // Writes at the cursor and advances; past column 80 the text continues on
  // the next row, and a line break on row 25 scrolls the screen up.
  void write(std::string_view text);
  void writeLine(std::string_view text = {});
  // locate(row, column), then write(text).
  void writeAt(int row, int column, std::string_view text) {
    locate(row, column);
    write(text);
  }
  // Writes a number as the number-to-text convention writes it.
  void writeNumber(double value);
  // Writes blanks up to `column` of this row, or of the next row when the
  // cursor is already past it.
  void tab(int column);
  void spaces(int count);
  // locate(row, column), then `count` blanks.
  void blankAt(int row, int column, int count) {
    locate(row, column);
    spaces(count);
  }
  // Moves to the next 14-column print zone (see nextZoneColumn).
  void nextZone();
  // Moves the cursor one cell back and blanks that cell (the line editor's
  // rubout); does nothing at column 1 of row 1.
  void rubOut();

  // Where the next character goes.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  int border() const { return border_; }

  // REQUIRES: 1 <= row <= 25, 1 <= column <= 80.
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  // The bytes of `length` cells from row, column (cut at the end of the row).
  std::string text(int row, int column, int length) const;
  // The whole row without its trailing blanks.
  std::string rowText(int row) const;
  // Whether every cell is the same as on `other`.
  bool sameCells(const Screen& other) const {
    return std::memcmp(cells_.data(), other.cells_.data(), sizeof cells_) == 0;
  }
  // Whether `row` has the same cells as on `other`. REQUIRES: 1 <= row <= 25.
  bool sameRow(const Screen& other, int row) const {
    return std::memcmp(cells_[row - 1].data(), other.cells_[row - 1].data(), sizeof cells_[0]) == 0;
  }
  // Gives `row` the cells it has on `other`. REQUIRES: 1 <= row <= 25.
  void copyRow(const Screen& other, int row) { cells_[row - 1] = other.cells_[row - 1]; }

  bool operator==(const Screen&) const = default;

 private:
  void put(uint8_t ch);
  void lineBreak();
  void scroll();

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;  // 81 means "wrap before the next character"
  int fg_ = 7;
  int bg_ = 0;
  int border_ = 0;
  bool cursorVisible_ = true;
};

}  // namespace quorvel
