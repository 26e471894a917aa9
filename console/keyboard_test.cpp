/*
 * Drives the keyboard of a headless console with scripted keys and checks what its readers return,
 * echo and refuse. Keys queued with type() arrive as a reader waits for them, while typeAhead()
 * keys count as already typed. A callback queued with then() runs inside the read that reaches it,
 * which is how the screen is examined halfway through a line. A script must therefore be queued
 * before the call that consumes it.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include "console/headless.h"

namespace quorvel {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two references below bind into it, and members are initialized
  // in declaration order.
  HeadlessConsole h;
  Keyboard& kb = h.con.keyboard;
  Screen& screen = h.con.screen;
};

TEST_F(KeyboardTest, ExtendedKeysArriveWholeWithTheirScanCode) {
  h.terminal.type(Key{0, scan::kUp}).type("a");
  EXPECT_EQ(kb.nextKey(), (Key{0, scan::kUp}));
  EXPECT_EQ(kb.nextKey(), (Key{'a', 0}));
  h.terminal.typeAhead(Key{0, scan::kDown});
  // The length 2 is given because the string starts with a NUL, which would otherwise end it at
  // once.
  EXPECT_EQ(kb.poll(), std::string("\0P", 2));
  EXPECT_EQ(kb.poll(), "");
}

TEST_F(KeyboardTest, WaitOneKeyTakesAnExtendedKeyWhole) {
  h.terminal.type(Key{0, scan::kDown}).type("y");
  // The scan code is consumed along with the NUL; were it left behind, the next wait would return
  // 'P' instead of 'y'.
  EXPECT_EQ(kb.waitOneKey(), '\0');
  EXPECT_EQ(kb.waitOneKey(), 'y');
}

TEST_F(KeyboardTest, CapsLockFoldsTypedLetters) {
  h.terminal.type("a").type("b1");
  EXPECT_EQ(kb.waitOneKey(), 'a');
  kb.setCapsLock(true);
  // The b was scripted before caps lock went on, so folding happens when the key is taken. The
  // digit passes unchanged.
  EXPECT_EQ(kb.waitOneKey(), 'B');
  EXPECT_EQ(kb.waitOneKey(), '1');
}

TEST_F(KeyboardTest, FlushDiscardsOnlyKeysAlreadyTyped) {
  h.terminal.typeAhead("xyz").type("k");
  kb.flush();
  EXPECT_EQ(kb.waitOneKey(), 'k');
}

TEST_F(KeyboardTest, ReadItemTrimsAndEchoes) {
  screen.locate(11, 25);
  h.terminal.type("  Smith  \r");
  EXPECT_EQ(kb.readItem("NAME ", true), "Smith");
  // The echo keeps the typed blanks that the result loses: "? " and two leading blanks make the
  // three after the question mark.
  EXPECT_EQ(screen.text(11, 25, 16), "NAME ?   Smith  ");
  EXPECT_EQ(screen.cursorRow(), 12);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

// The cursor shows where a line is typed, even after a menu hid it, and is
// hidden again once the line is taken; where it was shown it stays shown.
TEST_F(KeyboardTest, TheCursorShowsWhileALineIsTyped) {
  for (bool visibleBefore : {false, true}) {
    screen.showCursor(visibleBefore);
    h.terminal.then([&] { EXPECT_TRUE(screen.cursorVisible()); }).type("42\r");
    EXPECT_EQ(kb.readInteger("MARK ", true), 42);
    EXPECT_EQ(screen.cursorVisible(), visibleBefore);
    h.terminal.then([&] { EXPECT_TRUE(screen.cursorVisible()); }).type("Ann\r");
    EXPECT_EQ(kb.readLine("NAME "), "Ann");
    EXPECT_EQ(screen.cursorVisible(), visibleBefore);
  }
}

TEST_F(KeyboardTest, ReadItemTakesAQuotedItemWhole) {
  h.terminal.type("\" a, b \"\r");
  EXPECT_EQ(kb.readItem("", false), " a, b ");
}

// The question is asked again in its place with the message below it; once
// answered, the message row is as it was.
TEST_F(KeyboardTest, ACommaAsksAgainWithRedoFromStart) {
  screen.writeAt(6, 30, "KEPT");
  screen.locate(5, 1);
  h.terminal.type("3,4\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(5), "CLASS?");
        // The message is 16 characters long, so 13 blanks lead up to KEPT in column 30: only the
        // message's own columns are overwritten.
        EXPECT_EQ(screen.rowText(6), "?Redo from start" + std::string(13, ' ') + "KEPT");
        EXPECT_EQ(screen.cursorRow(), 5);
        // "CLASS? " fills columns 1 to 7; the refused 3,4 has been wiped.
        EXPECT_EQ(screen.cursorColumn(), 8);
      })
      .type("5\r");
  EXPECT_EQ(kb.readItem("CLASS", true), "5");
  EXPECT_EQ(screen.rowText(5), "CLASS? 5");
  EXPECT_EQ(screen.rowText(6), std::string(29, ' ') + "KEPT");
  EXPECT_EQ(screen.rowText(7), "");
  EXPECT_EQ(screen.cursorRow(), 6);
}

// On the last row the message goes above the question, and nothing scrolls.
TEST_F(KeyboardTest, RedoFromStartOnTheLastRow) {
  screen.writeAt(1, 1, "TOP");
  screen.locate(25, 10);
  h.terminal.type("1,2\r").then([&] {
    EXPECT_EQ(screen.rowText(24), "?Redo from start");
    EXPECT_EQ(screen.rowText(25), std::string(9, ' ') + "?");
    EXPECT_EQ(screen.rowText(1), "TOP");
  });
  h.terminal.type("x\r");
  EXPECT_EQ(kb.readItem("", true), "x");
}

TEST_F(KeyboardTest, NumbersMustBeWellFormedAndInRange) {
  // Three answers, two refusals: 12x is malformed, 40000 is above the integer range, and 2.5 is
  // accepted and rounded.
  h.terminal.type("12x\r")
      .then([&] { EXPECT_EQ(screen.rowText(2), "?Redo from start"); })
      .type("40000\r")
      .then([&] { EXPECT_EQ(screen.rowText(1), "N"); })
      .type("2.5\r");
  EXPECT_EQ(kb.readInteger("N", false), 2);  // halves to even
  EXPECT_EQ(screen.rowText(1), "N2.5");
  EXPECT_EQ(screen.rowText(2), "");
  // 1e39 is well formed but beyond single precision, so it is asked again and the bare ENTER
  // answers.
  h.terminal.type("1e39\r").type("\r");
  EXPECT_EQ(kb.readNumber("", false), 0.0);  // ENTER alone is 0
  h.terminal.type("-32768\r");
  EXPECT_EQ(kb.readInteger("", false), -32768);
}

TEST_F(KeyboardTest, TheLineEditorRubsOutAndRefusesControlCharacters) {
  screen.locate(3, 1);
  // The backspace removes the x, while the left arrow and \x01 leave the text alone with one beep
  // between them. The last literal is split because "\x01d" would read as one hex escape.
  h.terminal.type("abx\bc")
      .type(Key{0, scan::kLeft})
      .type(
          "\x01"
          "d\r");
  EXPECT_EQ(kb.readLine("> "), "abcd");
  EXPECT_EQ(screen.rowText(3), "> abcd");
  EXPECT_EQ(h.terminal.beeps, 1);
  // Escape (\x1b) discards the line typed so far, and reading goes on.
  h.terminal.type("gone\x1bkept \r");
  EXPECT_EQ(kb.readLine(""), "kept ");  // readLine keeps blanks
}

TEST_F(KeyboardTest, TheLineEditorHoldsAtMost255Characters) {
  h.terminal.type(std::string(260, 'q') + "\r");
  EXPECT_EQ(kb.readLine("").size(), Keyboard::kMaxLine);
  // 260 typed less 255 held leaves 5 refused, one beep for each; ENTER is still taken on a full
  // line.
  EXPECT_EQ(h.terminal.beeps, 5);
}

TEST_F(KeyboardTest, AnEmptyScriptFailsInsteadOfHanging) {
  EXPECT_THROW(kb.waitOneKey(), ScriptExhausted);
  EXPECT_EQ(kb.poll(), "");
}

}  // namespace
}  // namespace quorvel
