/*
 * Drives the title screen and the main menu with scripted keys and checks screen, tones, beeps and
 * clock. When the script runs out, the next wait for a key throws ScriptExhausted. That exception
 * therefore means the program was still waiting, while a normal return means the menu was left.
 * Tests that try several keys build a new HeadlessConsole for each, so nothing carries over from
 * one key to the next.
 */
#include "roru/main_menu.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace quorvel {
namespace {

class MainMenuTest : public ScenarioTest {};

TEST_F(MainMenuTest, TheTitleScreenWaitsForAnyKey) {
  // No key is scripted, so the wait throws and leaves the finished title screen to be examined.
  EXPECT_THROW(showTitleScreen(con), ScriptExhausted);
  EXPECT_EQ(screen.rowText(1), std::string(31, ' ') + "QUORVEL");
  EXPECT_EQ(screen.rowText(2).substr(0, 7), "QUORVEL");
  EXPECT_EQ(screen.rowText(3), "");
  EXPECT_EQ(screen.rowText(4), "PERCENTAGE GRADES.  Secondary-University applications");
  EXPECT_EQ(screen.rowText(23), std::string(26, ' ') + "<strike any key when ready>");
  EXPECT_EQ(screen.cell(4, 1), (Cell{'P', 7, 0}));
  EXPECT_FALSE(screen.cursorVisible());
  // Only the quarter-second pause before the "strike any key" line moves the clock on from 8:00.
  EXPECT_DOUBLE_EQ(keys.clock, 8 * 3600 + 0.25);
}

TEST_F(MainMenuTest, TheMenuShowsEveryLineInWhiteOnBlue) {
  EXPECT_THROW(runMainMenu(con), ScriptExhausted);
  EXPECT_EQ(screen.text(3, 35, 10), "MAIN MENU ");
  EXPECT_EQ(screen.rowText(5), "SELECT FROM THE FOLLOWING");
  const char* lines[] = {
      "(0) INITIAL INPUT FOR A NEW CLASS...(caution this will erase an existing class)",
      "(1) ADDITION OF NEW STUDENTS",
      "(2) DELETION OF A STUDENT",
      "(3) SORT FILES",
      "(4) PRINT OUT A CLASS SHEET",
      "(5) VIEW AND/OR MODIFY STUDENT DATA",
      "(6) EVALUATE TEST DATA",
      "(7) WORK WITH STUDENT GRADES",
      "(8) PREPARE PROGRESS REPORTS",
      "(9) WORK WITH STUDENT ATTENDANCE",
      "(C) MAKE A CALENDAR",
      "(S) MAKE A SEATING CHART",
  };
  for (int i = 0; i < 12; ++i) EXPECT_EQ(screen.rowText(7 + i), lines[i]);
  const std::string prompt =
      "TOUCH THE KEY OF YOUR CHOICE ... or any other key to exit this session ";
  // The four blanks are columns 1 to 4, as the prompt starts at column 5; the extra cell at the
  // end checks that nothing follows it.
  EXPECT_EQ(screen.text(20, 1, 4 + static_cast<int>(prompt.size()) + 1), "    " + prompt + " ");
  // Only checks that something is written at column 33, so a new version number does not fail the
  // test.
  EXPECT_NE(screen.text(21, 33, 7), "       ");
  EXPECT_NE(screen.text(22, 33, 7), "       ");
  EXPECT_EQ(screen.rowText(4), "");
  EXPECT_EQ(screen.rowText(6), "");
  // Rows 1 and 25 carry no text, so they show that the clearing itself painted the whole screen
  // blue.
  for (int row : {1, 3, 12, 25}) EXPECT_EQ(screen.cell(row, 40).bg, 1) << row;
  EXPECT_EQ(screen.cell(7, 1), (Cell{'(', 7, 1}));
  EXPECT_EQ(screen.border(), 0);
  // The prompt on row 20 ends with a new line; the confirmation for key 0 relies on this position.
  EXPECT_EQ(screen.cursorRow(), 21);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_TRUE(con.keyboard.capsLock());
  EXPECT_EQ(keys.tones, (std::vector<Tone>{{400, 4}, {200, 4}}));
}

TEST_F(MainMenuTest, LeavingClearsTheScreenWhiteOnBlack) {
  for (Key key :
       {Key{' ', 0}, Key{13, 0}, Key{27, 0}, Key{'x', 0}, Key{0, scan::kUp}, Key{0, scan::kF1}}) {
    HeadlessConsole k;
    // The "z" leaves the title screen, and the second key reaches the menu. The arrow and function
    // keys have character 0 and only a scan code, and must end the session too.
    k.terminal.type("z").type(key);
    EXPECT_EQ(runProgram(k.con), 0);
    EXPECT_TRUE(k.terminal.scriptDone());
    // This cell held the "T" of the prompt, so a blank here shows that the menu was wiped.
    EXPECT_EQ(k.con.screen.cell(20, 5), (Cell{' ', 7, 0}));
    EXPECT_EQ(k.con.screen.foreground(), 7);
    EXPECT_EQ(k.con.screen.background(), 0);
  }
}

// Each menu key reaches its own operation: the operation's first screen
// shows its own text, so two swapped keys fail here.
TEST_F(MainMenuTest, EachMenuKeyReachesItsOwnOperation) {
  // `row` and `column` say where `text` starts on the operation's first screen. Key 0 is absent
  // because it asks for confirmation first and has its own tests.
  struct Row {
    char key;
    int row, column;
    const char* text;
  } rows[] = {
      {'1', 3, 23, "ADD NEW STUDENTS TO THE CLASS LIST"},
      {'2', 3, 32, "DELETE A STUDENT"},
      {'3', 3, 32, "SORT A CLASS LIST"},
      {'4', 3, 30, "PRINT A CLASS SHEET"},
      {'5', 3, 30, "MODIFY STUDENT DATA"},
      {'6', 4, 30, "TEST STATISTICS ANALYSIS"},
      {'7', 3, 20, "*****GRADES***  MENU A  ***GRADES*****"},
      {'8', 3, 32, "PROGRESS REPORTS"},
      {'9', 2, 30, "ATTENDANCE MENU"},
      {'C', 11, 25, "YEAR ?"},
      {'S', 3, 19, "SEATING CHART FOR RECTANGULAR ARRANGEMENTS"},
  };
  for (const Row& r : rows) {
    HeadlessConsole k;
    k.terminal.type(std::string(1, r.key));
    EXPECT_THROW(runMainMenu(k.con), ScriptExhausted) << r.key;
    EXPECT_EQ(k.con.screen.text(r.row, r.column, static_cast<int>(std::string(r.text).size())),
              r.text)
        << r.key;
  }
}

TEST_F(MainMenuTest, KeysTypedDuringThePauseAreDiscarded) {
  // The "5" is already waiting when the menu starts and goes with the flush after the pause;
  // ENTER, which is no menu key, then ends the loop.
  keys.typeAhead("5").type("\r");
  runMainMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(keys.tones.size(), 2u);  // one pass only: "5" selected nothing
}

TEST_F(MainMenuTest, LowerCaseKeysSelectTheirUpperCaseChoice) {
  // "c" and "s" are menu keys: the menu goes on (and waits for more keys)
  // where a key that is none would end it.
  for (char key : {'c', 's'}) {
    HeadlessConsole k;
    k.terminal.type(std::string(1, key));
    EXPECT_THROW(runMainMenu(k.con), ScriptExhausted) << key;
  }
  // The counter-example: "d" becomes "D", which selects nothing, so the menu returns.
  HeadlessConsole k;
  k.terminal.type("d");
  EXPECT_NO_THROW(runMainMenu(k.con));
}

TEST_F(MainMenuTest, KeyZeroAsksForConfirmation) {
  keys.type("0");
  EXPECT_THROW(runMainMenu(con), ScriptExhausted);
  EXPECT_EQ(screen.text(21, 1, 21), "are you sure (Y/N) ? ");
  EXPECT_EQ(screen.cell(21, 1).fg, 15);
  // The question fills columns 1 to 21, leaving the cursor at 22; nextZone moves it on to 29,
  // where the answer will stand.
  EXPECT_EQ(screen.cursorColumn(), 29);
  EXPECT_EQ(keys.beeps, 1);
}

TEST_F(MainMenuTest, TheConfirmationIsSeenDuringTheToneAfterIt) {
  keys.type("0").type("y");
  EXPECT_THROW(runMainMenu(con), ScriptExhausted);
  // Looks at the screen as it was during a tone, not at the final one. The seven blanks are
  // columns 22 to 28, and the typed "y" shows as a capital at 29.
  EXPECT_TRUE(
      keys.sawAt(Shown::At::kTone, 21, "are you sure (Y/N) ? " + std::string(7, ' ') + "Y"));
}

TEST_F(MainMenuTest, AnythingButYAtTheConfirmationReturnsToTheMenu) {
  for (const char* answer : {"n", "\r", "q"}) {
    HeadlessConsole k;
    // The check between the answer and Escape sees the menu drawn again; Escape then leaves it, so
    // runMainMenu returns instead of throwing.
    k.terminal.type("0")
        .type(answer)
        .then([&] { EXPECT_EQ(k.con.screen.text(3, 35, 10), "MAIN MENU "); })
        .type("\x1b");
    runMainMenu(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
  }
  EXPECT_FALSE(fileExists("COUNT.GDS"));
}

TEST_F(MainMenuTest, TheMenuResetsTheAbortKeyOnEveryPass) {
  // Stands for a value left behind by an operation. With no key scripted, the first pass stops at
  // its key wait, after the reset.
  con.abortKey = 'S';
  EXPECT_THROW(runMainMenu(con), ScriptExhausted);
  EXPECT_EQ(con.abortKey, 'X');
}

}  // namespace
}  // namespace quorvel
