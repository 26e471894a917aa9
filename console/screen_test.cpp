/*
 * Checks the in-memory screen model with no terminal behind it: the tests move the cursor, write,
 * then read back cells, row text and cursor position. Rows and columns count from 1, up to 25 and
 * 80. Colours persist in the Screen and apply to later writes and clears, so setColor must come
 * before the call it should affect.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(Screen, WritesAtTheCursorInTheCurrentColours) {
  Screen s;
  s.setColor(14, 1);
  s.clear();
  s.locate(3, 35);
  s.write("MAIN");
  EXPECT_EQ(s.text(3, 35, 4), "MAIN");
  EXPECT_EQ(s.cell(3, 35), (Cell{'M', 14, 1}));
  EXPECT_EQ(s.cell(1, 1), (Cell{' ', 14, 1}));
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorColumn(), 39);
}

TEST(Screen, SetColorChangesOnlyTheColoursGiven) {
  Screen s;
  s.setColor(7, 1, 0);
  s.setColor(15);
  EXPECT_EQ(s.foreground(), 15);
  EXPECT_EQ(s.background(), 1);
  s.setColor(std::nullopt, 9, 4);  // backgrounds 8-15 show as 0-7
  EXPECT_EQ(s.background(), 1);
  EXPECT_EQ(s.border(), 4);
  // 28 is 16 + 12; foreground() keeps the blink part instead of reducing the number to 0-15.
  s.setColor(28);  // blinking bright red
  EXPECT_EQ(s.foreground(), 28);
}

TEST(Screen, WritingPastColumn80ContinuesOnTheNextRow) {
  Screen s;
  s.locate(5, 78);
  s.write("ABCDE");
  EXPECT_EQ(s.text(5, 78, 3), "ABC");
  EXPECT_EQ(s.text(6, 1, 2), "DE");
  // A line of exactly 80 characters and its line break take one row.
  s.locate(8, 1);
  s.writeLine(std::string(80, 'x'));
  EXPECT_EQ(s.cursorRow(), 9);
  EXPECT_EQ(s.cursorColumn(), 1);
}

TEST(Screen, ALineBreakOnRow25ScrollsUpOneRow) {
  Screen s;
  s.setColor(7, 1);
  s.clear();
  s.locate(1, 1);
  s.write("top");
  s.locate(2, 1);
  s.write("second");
  s.locate(25, 1);
  s.writeLine("bottom");
  // rowText leaves out trailing blanks, so a blank row compares equal to "".
  EXPECT_EQ(s.rowText(1), "second");
  EXPECT_EQ(s.rowText(24), "bottom");
  EXPECT_EQ(s.rowText(25), "");
  // The row scrolled in takes the current background, not a default one.
  EXPECT_EQ(s.cell(25, 1).bg, 1);
  EXPECT_EQ(s.cursorRow(), 25);
  // Filling the last cell does not scroll until the next character.
  s.locate(25, 80);
  s.write("z");
  EXPECT_EQ(s.text(25, 80, 1), "z");
  EXPECT_EQ(s.rowText(1), "second");
}

TEST(Screen, NextZoneUsesZonesWith14ColumnsLeft) {
  // Zones start at 1, 15, 29, 43 and 57. One at 71 would have only 10 columns left, so from 57
  // onwards the cursor goes to the next row.
  struct Case {
    int from, row, column;
  } cases[] = {{1, 1, 15},  {14, 1, 15}, {15, 1, 29}, {22, 1, 29}, {43, 1, 57},
               {56, 1, 57}, {57, 2, 1},  {70, 2, 1},  {80, 2, 1}};
  for (const Case& c : cases) {
    Screen s;
    s.locate(1, c.from);
    s.nextZone();
    EXPECT_EQ(s.cursorRow(), c.row) << c.from;
    EXPECT_EQ(s.cursorColumn(), c.column) << c.from;
  }
  EXPECT_EQ(nextZoneColumn(1, 132), 15);
  EXPECT_EQ(nextZoneColumn(110, 132), 113);
  // After 113 the next start is 127, leaving 6 of 132 columns; 0 means no further zone fits.
  EXPECT_EQ(nextZoneColumn(113, 132), 0);
}

TEST(Screen, TabMovesOnThisRowOrTheNext) {
  Screen s;
  s.locate(4, 1);
  s.write("12345");
  s.tab(10);
  EXPECT_EQ(s.cursorColumn(), 10);
  EXPECT_EQ(s.cursorRow(), 4);
  s.tab(10);
  EXPECT_EQ(s.cursorColumn(), 10);
  // Column 3 lies behind the cursor at 10, so it is reached on row 5.
  s.tab(3);
  EXPECT_EQ(s.cursorRow(), 5);
  EXPECT_EQ(s.cursorColumn(), 3);
  s.spaces(4);
  EXPECT_EQ(s.cursorColumn(), 7);
}

TEST(Screen, ClearFillsWithTheBackgroundAndHomesTheCursor) {
  Screen s;
  s.locate(10, 10);
  s.write("x");
  s.setColor(2, 4);
  s.clear();
  EXPECT_EQ(s.rowText(10), "");
  EXPECT_EQ(s.cell(25, 80), (Cell{' ', 2, 4}));
  EXPECT_EQ(s.cursorRow(), 1);
  EXPECT_EQ(s.cursorColumn(), 1);
}

}  // namespace
}  // namespace quorvel
