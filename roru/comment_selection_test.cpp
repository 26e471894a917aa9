/*
 * Drives selectComments with scripted keys on a headless console and compares the returned
 * comments, the screen cells and the tones. Keys and checks are queued in one script before the
 * call; a check queued with then runs when the script reaches it, so it sees the screen as the
 * earlier keys left it. Each script has to end with S or with the space bar on EXIT, since nothing
 * else makes selectComments return.
 */
#include "roru/comment_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/headless.h"

namespace quorvel {
namespace {

// Code 0 marks an extended key, which is then told apart by its scan code.
const Key kUp{0, scan::kUp}, kDown{0, scan::kDown}, kLeft{0, scan::kLeft}, kRight{0, scan::kRight},
    kF1{0, scan::kF1};
const std::string kName = "WASHINGTON,GEORGE";  // 17 characters

using Comments = std::array<std::string, kMaxComments>;

class CommentSelectionTest : public ::testing::Test {
 protected:
  HeadlessConsole h;
  Screen& screen = h.con.screen;
  HeadlessTerminal& keys = h.terminal;
  // Passed by reference to each run, so a second run within one test acts as a later screen and
  // does not clear.
  bool loaded = false;

  // Absences and tardies are fixed at 2 and 1. The scriptDone check catches a selection that
  // returned before using up its keys.
  CommentChoice run(std::optional<int> average = 82) {
    CommentChoice choice = selectComments(h.con, loaded, kName, average, 2, 1);
    EXPECT_TRUE(keys.scriptDone());
    return choice;
  }
  // The entry shown highlighted (black on cyan); 0 when none is.
  int highlighted() const {
    int found = 0;
    for (int n = 1; n <= kCommentEntries; ++n) {
      const CommentEntry& e = kCommentTable[static_cast<size_t>(n - 1)];
      const Cell& c = screen.cell(e.row, e.column);
      if (c.fg == 0 && c.bg == 3) {
        EXPECT_EQ(found, 0) << "two entries highlighted";
        found = n;
      }
    }
    return found;
  }
  void typeTimes(Key key, int times) {
    for (int i = 0; i < times; ++i) keys.type(key);
  }
  // From the highlighted entry `from` up to EXIT, then the space bar.
  void exitFrom(int from) {
    // Entry 4 needs three steps up to reach 1. The count is right only if `from` is where the
    // highlight really stands after the last pick.
    typeTimes(kUp, from - 1);
    keys.type(" ");
  }
};

TEST_F(CommentSelectionTest, TheScreenOfAStudentWithAnAverage) {
  // Columns 1 to 9 lie left of the entries, which start at column 10, so only a clear can remove
  // this text.
  screen.writeAt(10, 1, "LEFT OVER");
  keys.then([&] {
    EXPECT_TRUE(loaded);
    EXPECT_EQ(screen.text(10, 1, 9), std::string(9, ' '));  // the first screen clears
    EXPECT_EQ(screen.text(1, 24, 32), " SELECT UP TO FOUR COMMENTS FOR ");
    EXPECT_EQ(screen.cell(1, 24).fg, 2);
    EXPECT_EQ(screen.cell(1, 24).bg, 1);
    EXPECT_EQ(screen.rowText(2),
              std::string(10, ' ') + " WASHINGTON,GEORG AVERAGE => 82%  ABSENT => 2 TARDY => 1");
    EXPECT_EQ(screen.cell(2, 11).fg, 15);
    EXPECT_EQ(screen.text(7, 10, 4), "EXIT");
    EXPECT_EQ(screen.cell(7, 10).fg, 15);
    EXPECT_EQ(screen.cell(7, 10).bg, 2);
    EXPECT_EQ(screen.text(23, 45, 20), "START SELECTION OVER");
    EXPECT_EQ(screen.cell(23, 45).bg, 2);
    EXPECT_EQ(screen.text(16, 45, 29), "LACKS SENSE OF RESPONSIBILITY");
    EXPECT_EQ(screen.cell(16, 45).fg, 7);
    EXPECT_EQ(screen.cell(16, 45).bg, 0);
    EXPECT_EQ(screen.text(25, 13, 50), "USE \x18 \x19 and SPACEBAR to select, S to stop printing");
    EXPECT_EQ(highlighted(), 2);
    EXPECT_FALSE(screen.cursorVisible());
  });
  keys.type("S");
  CommentChoice choice = run();
  EXPECT_EQ(choice.endKey, 'S');
  EXPECT_EQ(screen.text(2, 24, 32), "       ONE MOMENT PLEASE        ");

  // A later screen draws over the one before.
  screen.setColor(7, 0);
  screen.writeAt(10, 1, "LEFT OVER");
  keys.then([&] {
    EXPECT_EQ(screen.text(10, 1, 9), "LEFT OVER");
    // Without an average the name loses one more letter, GEOR instead of GEORG, and two blanks
    // stand before the percent sign.
    EXPECT_EQ(screen.text(2, 11, 55), " WASHINGTON,GEOR AVERAGE =>  %  ABSENT => 2 TARDY => 1 ");
  });
  keys.type("s");
  EXPECT_EQ(run(std::nullopt).endKey, 's');
}

// Row 2 is written whole: shorter counters leave nothing of longer ones.
TEST_F(CommentSelectionTest, TheCountersOfTheStudentBeforeAreNotLeftStanding) {
  // Calls selectComments directly because run fixes the counters. The first line fills all 59
  // columns and the second needs only 57, so the padding has to cover the rest.
  keys.type("S");
  selectComments(h.con, loaded, kName, 100, 100, 100);
  keys.then([&] {
    EXPECT_EQ(screen.rowText(2).substr(10),
              " WASHINGTON,GEORG AVERAGE => 5%  ABSENT => 1 TARDY => 17");
  });
  keys.type("S");
  selectComments(h.con, loaded, kName, 5, 1, 17);
}

// Each case starts on entry 2 with a fresh console. In "another key keeps the step", up goes to 1
// and F1 repeats the step to 0, which wraps to 26; in "down after right", 2 jumps to 15 and then
// moves to 16.
TEST_F(CommentSelectionTest, ArrowsMoveTheHighlightAndWrap) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    int expected;
  } cases[] = {
      {"first", {}, 2},
      {"up from 2", {kUp}, 1},
      {"up twice wraps", {kUp, kUp}, 26},
      {"down to 13", std::vector<Key>(11, kDown), 13},
      {"right from 13",
       [] {
         std::vector<Key> k(11, kDown);
         k.push_back(kRight);
         return k;
       }(),
       26},
      {"left from 20",
       [] {
         std::vector<Key> k(5, kDown);
         k.push_back(kRight);  // 7 -> 20
         k.push_back(kLeft);
         return k;
       }(),
       7},
      {"left on the left column goes right", {kLeft}, 15},
      {"down after right", {kRight, kDown}, 16},
      {"down wraps", std::vector<Key>(25, kDown), 1},
      {"another key keeps the step", {kUp, kF1}, 26},
      {"a letter chirps and stays", {Key{'x', 0}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessConsole fresh;
    for (Key k : c.keys) fresh.terminal.type(k);
    // Stays -1 if the check never runs; the check itself yields 0 for no highlight and -2 for more
    // than one.
    int seen = -1;
    fresh.terminal.then([&] {
      int found = 0;
      for (int n = 1; n <= kCommentEntries; ++n) {
        const CommentEntry& e = kCommentTable[static_cast<size_t>(n - 1)];
        const Cell& cell = fresh.con.screen.cell(e.row, e.column);
        if (cell.fg == 0 && cell.bg == 3) found = found == 0 ? n : -2;
      }
      seen = found;
    });
    fresh.terminal.type("S");
    bool table = false;
    selectComments(fresh.con, table, kName, 82, 0, 0);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(CommentSelectionTest, ChosenCommentsInTheOrderChosen) {
  keys.type(" ").type(" ");  // 2 and 3
  keys.then([&] {
    EXPECT_EQ(highlighted(), 4);
    EXPECT_EQ(screen.text(3, 15, 50), std::string("OUTSTANDING WORK") + std::string(34, ' '));
    EXPECT_EQ(screen.cell(3, 15).bg, 7);
    EXPECT_EQ(screen.cell(3, 64).bg, 7);
    EXPECT_EQ(screen.cell(3, 65).bg, 0);  // the place is 50 wide
    EXPECT_EQ(screen.text(4, 15, 15), "DOING VERY WELL");
  });
  // Two picks moved the highlight from 2 to 4.
  exitFrom(4);
  CommentChoice choice = run();
  EXPECT_EQ(choice.comments, (Comments{"OUTSTANDING WORK", "DOING VERY WELL", "", ""}));
  EXPECT_EQ(choice.endKey, ' ');
  EXPECT_EQ(screen.text(2, 24, 32), "    PRINTING... PLEASE WAIT     ");
  EXPECT_EQ(screen.cell(2, 24).fg, 16);
  EXPECT_EQ(screen.cell(2, 24).bg, 7);
  EXPECT_EQ(screen.text(2, 11, 13), std::string(13, ' '));
  EXPECT_EQ(screen.text(3, 15, 50), std::string(50, ' '));
  EXPECT_EQ(screen.cell(3, 15).bg, 0);
  // EXIT, the last entry highlighted, has been redrawn in its normal colours.
  EXPECT_EQ(highlighted(), 0);
}

TEST_F(CommentSelectionTest, TheSameCommentTwice) {
  // The first pick moves on to 3 and up returns to 2. The second pick then follows the upward step
  // to 1, so the next space bar is EXIT.
  keys.type(" ").type(kUp).type(" ");  // 2, back to 2, and on up to EXIT
  keys.type(" ");
  EXPECT_EQ(run().comments, (Comments{"OUTSTANDING WORK", "OUTSTANDING WORK", "", ""}));
}

TEST_F(CommentSelectionTest, AFifthChoiceClearsAllFour) {
  typeTimes(Key{' ', 0}, 5);  // 2, 3, 4, 5 and then 6
  keys.then([&] {
    EXPECT_EQ(highlighted(), 6);  // a cleared selection keeps the highlight
    for (int row = 3; row <= 6; ++row) EXPECT_EQ(screen.text(row, 15, 50), std::string(50, ' '));
  });
  // Picks entry 6 into the first place. The step is still 0 after the clear, so the highlight
  // remains on 6 for exitFrom.
  keys.type(" ");
  exitFrom(6);
  EXPECT_EQ(run().comments, (Comments{"FAILING", "", "", ""}));
}

TEST_F(CommentSelectionTest, StartSelectionOverClears) {
  keys.type(" ").type(kUp).type(kUp).type(kUp);  // 2 chosen, then 3 -> 2 -> 1 -> 26
  // Clearing leaves the highlight on 26, and down wraps it to 1.
  keys.type(" ").type(kDown).type(" ");          // clear, then to EXIT
  EXPECT_EQ(run().comments, Comments{});
}

TEST_F(CommentSelectionTest, TypingAnOwnComment) {
  // Eleven steps down from 2 reach 13, the own-comment entry.
  typeTimes(kDown, 11);
  keys.type(" ");
  keys.then([&] {
    EXPECT_EQ(screen.text(25, 13, 52),
              std::string(13, ' ') + "   ENTER WHEN DONE " + std::string(20, ' '));
    EXPECT_EQ(screen.cell(25, 13).bg, 0);
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorRow(), 3);
    EXPECT_EQ(screen.cursorColumn(), 15);
  });
  // S is text here; a control character and an extended key are refused;
  // BACKSPACE rubs out.
  keys.type("S").type("O").type(Key{15, 0}).type(kF1).type("X").type("\b").type("K");
  keys.then([&] {
    EXPECT_EQ(screen.text(3, 15, 3), "SOK");
    EXPECT_EQ(screen.cell(3, 15).fg, 15);
    EXPECT_EQ(screen.cell(3, 15).bg, 4);
    // Three characters from column 15 put the cursor on 18, which also shows that the rub-out
    // moved it back correctly.
    EXPECT_EQ(screen.cursorColumn(), 18);
  });
  keys.type("\r");
  keys.then([&] {
    EXPECT_EQ(highlighted(), 13);  // the highlight stays
    EXPECT_FALSE(screen.cursorVisible());
    EXPECT_EQ(screen.text(25, 13, 4), "USE ");
    EXPECT_EQ(screen.cell(3, 15).fg, 0);
    EXPECT_EQ(screen.cell(3, 15).bg, 7);
  });
  keys.type(" ").type("\r");           // an own comment left empty keeps its place
  // From 13, two steps up reach 11, whose text goes to the third place because the empty comment
  // used the second. The upward step then moves on to 10.
  keys.type(kUp).type(kUp).type(" ");  // 11, and on up to 10
  exitFrom(10);
  CommentChoice choice = run();
  EXPECT_EQ(choice.comments, (Comments{"SOK", "", "DOES NOT TRY", ""}));
  // Two chirps of two tones each, one for the control character and one for F1; the rub-out is
  // silent.
  const std::vector<Tone> chirps = {{800, 0.5}, {200, 1}, {800, 0.5}, {200, 1}};
  EXPECT_EQ(keys.tones, chirps);
}

TEST_F(CommentSelectionTest, AtFiftyCharactersAnyKeyRubsOut) {
  typeTimes(kDown, 11);
  keys.type(" ");
  // B arrives at 50 characters and acts as a rub-out, leaving 49. C then fills the last column,
  // and ENTER is still accepted at full length.
  keys.type(std::string(50, 'A')).type("B");
  keys.then([&] { EXPECT_EQ(screen.text(3, 15, 50), std::string(49, 'A') + " "); });
  keys.type("C").type("\r");
  exitFrom(13);
  EXPECT_EQ(run().comments[0], std::string(49, 'A') + "C");
}

TEST_F(CommentSelectionTest, StopKeepsTheCommentsChosenSoFar) {
  // Two picks and a stop without EXIT: the comments come back anyway, and the end key keeps its
  // lower case.
  keys.type(" ").type(" ").type("s");
  CommentChoice choice = run();
  EXPECT_EQ(choice.endKey, 's');
  EXPECT_EQ(choice.comments, (Comments{"OUTSTANDING WORK", "DOING VERY WELL", "", ""}));
}

}  // namespace
}  // namespace quorvel
