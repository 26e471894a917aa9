/*
 * Checks the class sheet byte for byte. The expected printout is assembled here from raw character
 * codes and hand-written blocks, independently of the constants and builders the sheet itself
 * uses. Each test writes a roster and its counters, scripts the keys in the order of the questions
 * (class, marking period, option, ready) and runs printClassSheet to its end. The remaining tests
 * interrupt that course: an S or another key during the grid, printer faults, keys typed too
 * early, refused answers and an empty class.
 */
#include "roru/class_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roru/roster_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

std::string times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The grid strings, from the box characters of the PC character set:
// 186 double vertical, 179 single vertical, 205 double horizontal, 206
// double cross, 207 double horizontal with single up, 185 double left tee,
// 202 double up tee, 188 double lower right corner.
const std::string kV2 = "\xBA", kV1 = "\xB3", kH2 = "\xCD", kCross = "\xCE", kUp1 = "\xCF",
                  kLeftTee = "\xB9", kUpTee = "\xCA", kCorner = "\xBC";

// Blank cells: 28 + 1 + 5 * 10 = 79 characters, the width that every row of the grid shares.
const std::string kHeadingRow = std::string(28, ' ') + kV2 +
                                times(5, " " + kV1 + " " + kV1 + " " + kV1 + " " + kV1 + " " + kV2);
// Nine characters, five doubles and four tees, so that it can stand where the separator has nine
// plain doubles.
const std::string kHeadingGroup = kH2 + kUp1 + kH2 + kUp1 + kH2 + kUp1 + kH2 + kUp1 + kH2;
const std::string kHeadingRule =
    times(28, kH2) + kCross + times(4, kHeadingGroup + kCross) + kHeadingGroup + kLeftTee;
// 51 characters; a block of 28 in front of them completes the row.
const std::string kCells =
    kV2 + times(5, "_" + kV1 + "_" + kV1 + "_" + kV1 + "_" + kV1 + "_" + kV2);
const std::string kSeparator =
    times(28, kH2) + kCross + times(4, times(9, kH2) + kCross) + times(9, kH2) + kLeftTee;
const std::string kBottom =
    times(28, kH2) + kUpTee + times(4, times(9, kH2) + kUpTee) + times(9, kH2) + kCorner;

// Three blank rows leave room for column headings above the grid; the rule with the tees closes
// them off.
const std::string kHeading =
    kHeadingRow + "\r\n" + kHeadingRow + "\r\n" + kHeadingRow + "\r\n" + kHeadingRule + "\r\n";

// A title line, two empty lines and the heading of the grid.
std::string sheetTop(const std::string& title) { return title + "\r\n\r\n\r\n" + kHeading; }

// The printed grid lines `from` to `to` with the given blocks (block n at
// index n): a separator after each even line but 36 and 50, which end their
// page with the bottom rule, a carriage return and a form feed.
std::string gridLines(const std::vector<std::string>& blocks, int from, int to) {
  std::string out;
  for (int p = from; p <= to; ++p) {
    out += blocks[p] + kCells + "\r\n";
    // This test comes before the one for even lines because 36 and 50 are even as well.
    if (p == 36 || p == 50) {
      out += kBottom + "\r\f";
    } else if (p % 2 == 0) {
      out += kSeparator + "\r\n";
    }
  }
  return out;
}

// Blocks of the lines without a student: the number and 26 blanks.
std::vector<std::string> emptyBlocks() {
  // Element 0 stays empty so that block n is found at index n, as in the sheet itself.
  std::vector<std::string> blocks(51);
  for (int n = 1; n <= 50; ++n) {
    blocks[n] = (n < 10 ? " " : "") + std::to_string(n) + std::string(26, ' ');
  }
  return blocks;
}

// Keeps numbers and names at a fixed length: 5 becomes "05", so every pupil's block can be written
// by one expression.
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Supplies one class and the blocks expected for it under option 1. The two methods belong
// together: a pupil changed in the first needs the same change in the second.
class ClassSheetTest : public ScenarioTest {
 protected:
  // Class 1 of twelve: four particular students, then eight alike.
  void makeClassOfTwelve() {
    // The values are number, name, homeroom, counselor, grade level and slot. The four pupils
    // cover a long name without a homeroom, a number of nine digits, a homeroom of full width with
    // no counselor, and a record without number, homeroom or level.
    std::vector<Pupil> pupils = {
        {"00001", "ANDERSON,MARGARET", "", "A", "9", 2},
        {"123456789", "BAKER,BOB", "12A", "B", "10", 3},
        {"00003", "CARTER,CLARENCE L", "B201", "", "12", 4},
        {"", "DIAZ,DORA", "", "C", "", 5},
    };
    // Slots run one ahead of the lines, so the twelfth pupil is in slot 13, the last slot given to
    // writeCounts below.
    for (int n = 5; n <= 12; ++n)
      pupils.push_back({"000" + two(n), "PUPIL" + two(n) + ",X", "R1", "D", "11", n + 1});
    writeFileBytes("CLASS1.GDS", rosterBytes(pupils));
    writeCounts(1, 12, 13);
  }
  std::vector<std::string> blocksOfTwelve() {
    std::vector<std::string> blocks = emptyBlocks();
    // 3 + 6 + 16 + 1 + 2 = 28: the name loses its final T and the counselor's A follows directly.
    blocks[1] = " 1 00001 ANDERSON,MARGAREA 9";  // no homeroom: 16 of the name
    blocks[2] = " 2 12345 BAKER,BOB   12A B10";  // a homeroom: 12 of the name
    // The name stops after 12 characters and runs straight into the homeroom; the blank before 12
    // is the missing counselor.
    blocks[3] = " 3 00003 CARTER,CLAREB201 12";
    // Fields that are empty still take up their columns, so the name starts where it does in the
    // other rows.
    blocks[4] = " 4       DIAZ,DORA       C  ";
    for (int n = 5; n <= 12; ++n)
      blocks[n] = (n < 10 ? " " : "") + std::to_string(n) + " 000" + two(n) + " PUPIL" + two(n) +
                  ",X   R1  D11";
    return blocks;
  }
};

TEST_F(ClassSheetTest, AClassOfTwelveUnderOptionOne) {
  makeClassOfTwelve();
  // Class 1, marking period 2, option 1, then any key once the paper is set.
  keys.type("1\r").type("2\r").type("1\r").type("\r");
  printClassSheet(con);
  // True only if the sheet took every scripted key, so no question was skipped.
  EXPECT_TRUE(keys.scriptDone());
  const std::string expected =
      sheetTop("CLASS  1       MARKING PERIOD 2 ") + gridLines(blocksOfTwelve(), 1, 36);
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes);
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 1 class sheet"});
  // Every row of the grid is 79 characters wide.
  // (after the title and two empty lines; each row ends in CR LF or CR FF).
  size_t at = 34 + 4;
  int rows = 0;
  // Steps from one carriage return to the next, which also works for the last row, where a form
  // feed stands in place of the line feed.
  while (at < printed.bytes.size()) {
    size_t end = printed.bytes.find('\r', at);
    ASSERT_NE(end, std::string::npos) << visible(printed.bytes.substr(at));
    EXPECT_EQ(end - at, 79u) << visible(printed.bytes.substr(at, end - at));
    // Skips the carriage return and the one character after it.
    at = end + 2;
    ++rows;
  }
  // 4 heading rows, 36 lines, 17 separators and the bottom rule: 58.
  EXPECT_EQ(rows, 4 + 36 + 17 + 1);  // separators after lines 2 to 34
}

TEST_F(ClassSheetTest, AClassOfThirtySevenUnderOptionTwoHasAPageTwo) {
  std::vector<Pupil> pupils;
  std::vector<std::string> blocks = emptyBlocks();
  for (int n = 1; n <= 37; ++n) {
    // The number has nine characters and the name twelve, so option 2 prints both whole and pads
    // the name with three blanks to 15.
    pupils.push_back({"1000000" + two(n), "PUPIL" + two(n) + ",ANNE", "H1", "C", "9", n + 1});
    // The grade level falls outside the block.
    blocks[n] = (n < 10 ? " " : "") + std::to_string(n) + " 1000000" + two(n) + " PUPIL" + two(n) +
                ",ANNE   ";
  }
  writeFileBytes("CLASS1.GDS", rosterBytes(pupils));
  writeCounts(1, 37, 38);
  // The last key is an ordinary letter: any key starts the printing.
  keys.type("1\r").type("1\r").type("2\r").type("x");
  printClassSheet(con);
  // The two titles differ in their blanks, since the first number on page one is followed by a
  // blank of its own and the one on page two is not.
  const std::string expected =
      sheetTop("CLASS  1       MARKING PERIOD 1 ") + gridLines(blocks, 1, 36) +
      sheetTop("CLASS   1      MARKING PERIOD 1   PAGE 2") + gridLines(blocks, 37, 50);
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes);
  // Both pages belong to a single print job.
  EXPECT_EQ(printed.jobs.size(), 1u);
}

TEST_F(ClassSheetTest, AClassOfThirtySixFillsPageOneOnly) {
  std::vector<Pupil> pupils;
  std::vector<std::string> blocks = emptyBlocks();
  for (int n = 1; n <= 36; ++n) {
    pupils.push_back({"2" + two(n), "NAME" + two(n), "", "", "10", n + 1});
    // Option 2: the number in 9 characters, a blank, the name in 15.
    blocks[n] = (n < 10 ? " " : "") + std::to_string(n) + " 2" + two(n) + std::string(6, ' ') +
                " NAME" + two(n) + std::string(9, ' ');
  }
  writeFileBytes("CLASS1.GDS", rosterBytes(pupils));
  writeCounts(1, 36, 37);
  keys.type("1\r").type("1\r").type("2\r").type("\r");
  printClassSheet(con);
  EXPECT_EQ(printed.bytes, sheetTop("CLASS  1       MARKING PERIOD 1 ") + gridLines(blocks, 1, 36))
      << visible(printed.bytes);
}

TEST_F(ClassSheetTest, SDuringTheGridStopsThePrintout) {
  for (const char* key : {"s", "S"}) {
    makeClassOfTwelve();
    // A fresh console for each key, so that neither screen, clock nor printed bytes carry over
    // from the first round.
    HeadlessConsole k;
    k.terminal.type("1\r").type("2\r").type("1\r").type("\r");
    k.terminal.quietPolls(5).typeAhead(key);  // waiting when line 6 is printed
    printClassSheet(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << key;
    const std::string expected =
        sheetTop("CLASS  1       MARKING PERIOD 2 ") + gridLines(blocksOfTwelve(), 1, 6) + "\f\r\n";
    EXPECT_EQ(k.printer.bytes, expected) << key << visible(k.printer.bytes);
  }
}

TEST_F(ClassSheetTest, AnotherKeyDuringTheGridIsTakenAndPrintingGoesOn) {
  makeClassOfTwelve();
  keys.type("1\r").type("2\r").type("1\r").type("\r");
  // The same moment as for S above, but with a key that does not stop: it is used up, as
  // scriptDone shows, and the sheet is complete.
  keys.quietPolls(5).typeAhead("x");
  printClassSheet(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes,
            sheetTop("CLASS  1       MARKING PERIOD 2 ") + gridLines(blocksOfTwelve(), 1, 36))
      << visible(printed.bytes);
}

// A printer that is not ready once, when the row of line 3 is sent.
class FailingAtLineThree : public CapturePort {
 public:
  PrinterStatus send(std::string_view data, size_t& accepted) override {
    if (!failed_ && data.substr(0, 3) == " 3 ") {
      failed_ = true;
      // Nothing of the row counts as taken, so no part of it may appear in the captured bytes.
      accepted = 0;
      return PrinterStatus::kNotReady;
    }
    return CapturePort::send(data, accepted);
  }

 private:
  bool failed_ = false;
};

TEST_F(ClassSheetTest, SAtAPrinterFaultDuringTheGridStopsTheSheetThere) {
  makeClassOfTwelve();
  HeadlessTerminal terminal;
  FailingAtLineThree port;
  // Has its own terminal and port, because the console of the fixture prints to a port that does
  // not fail in this way.
  Console console{terminal, port};
  terminal.type("1\r").type("2\r").type("1\r").type("\r");
  // Runs when the script reaches this point, after the fault and before the S, while the message
  // is still on the screen.
  terminal.then([&] {
    EXPECT_EQ(console.screen.text(10, 18, 46), "CHECK PRINTER....... STRIKE ANY KEY WHEN READY");
  });
  terminal.type("S");
  printClassSheet(console);
  EXPECT_TRUE(terminal.scriptDone());
  // The S given at the fault is kept in abortKey, which is how the sheet learns of it.
  EXPECT_EQ(console.abortKey, 'S');
  std::vector<std::string> blocks = blocksOfTwelve();
  const std::string grid = gridLines(blocks, 1, 36);
  const size_t at = grid.find(blocks[3] + kCells + "\r\n");
  ASSERT_NE(at, std::string::npos);
  // No form feed at the end, unlike a stop by S between lines: after an S at a fault nothing more
  // reaches the printer.
  const std::string expected = sheetTop("CLASS  1       MARKING PERIOD 2 ") + grid.substr(0, at);
  EXPECT_EQ(port.bytes, expected) << visible(port.bytes);
  EXPECT_EQ(terminal.beeps, 1);
}

TEST_F(ClassSheetTest, APrintoutAfterAStoppedOneIsWhole) {
  // A stop left over from an earlier printout does not stop this one.
  makeClassOfTwelve();
  // Were this not reset at the start, the sheet would return right after its title line.
  con.abortKey = 'S';
  keys.type("1\r").type("2\r").type("1\r").type("\r");
  printClassSheet(con);
  // The value set at the start is still there, so nothing during this printout counted as a stop.
  EXPECT_EQ(con.abortKey, 'X');
  EXPECT_EQ(printed.bytes,
            sheetTop("CLASS  1       MARKING PERIOD 2 ") + gridLines(blocksOfTwelve(), 1, 36))
      << visible(printed.bytes);
  // The opening tone of the class question is the only one sounded.
  std::vector<Tone> tones = {{200, 4.5}};
  EXPECT_EQ(keys.tones, tones);
}

TEST_F(ClassSheetTest, KeysTypedBeforeTheReadyQuestionAreDiscarded) {
  makeClassOfTwelve();
  // The "s" is already waiting when the ready question comes up and is thrown away there; the
  // ENTER after it is the real answer.
  keys.type("1\r").type("2\r").type("1\r").typeAhead("s").type("\r");
  printClassSheet(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes,
            sheetTop("CLASS  1       MARKING PERIOD 2 ") + gridLines(blocksOfTwelve(), 1, 36))
      << visible(printed.bytes);
}

TEST_F(ClassSheetTest, SAtAPrinterFaultOnTheTitleLineStopsThePrintout) {
  makeClassOfTwelve();
  // The very first send is refused with nothing accepted. The S at the end of the script answers
  // the message about the printer.
  printed.failNext(PrinterStatus::kNotReady, 1, 0);
  keys.type("1\r").type("2\r").type("1\r").type("\r").type("S");
  printClassSheet(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(con.abortKey, 'S');
  // One S abandons the whole title line, and the printout ends there.
  EXPECT_TRUE(printed.bytes.empty()) << visible(printed.bytes);
  // The title is written in several calls, yet the port is tried just once: after the S neither
  // the line nor the grid is sent.
  EXPECT_EQ(printed.sends, 1);
  EXPECT_EQ(keys.beeps, 1);
}

// Each check placed with then runs between two scripted keys and so sees the screen as the user
// does at that moment. One refused answer is given to the marking period and one to the option, to
// show that both ask again.
TEST_F(ClassSheetTest, TheQuestionsBeforePrinting) {
  makeClassOfTwelve();
  keys.then([&] {
    // 19 characters: half is 9.5, rounded to 10, so the title starts at column 40 - 10 = 30.
    EXPECT_EQ(screen.text(3, 30, 19), "PRINT A CLASS SHEET");
    EXPECT_EQ(screen.cell(3, 30).fg, 3);
  });
  keys.type("1\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10), std::string(17, ' ') + "MARKING PERIOD ?");
    EXPECT_EQ(screen.cell(10, 18).fg, 3);
  });
  // ENTER is held back so that the next check finds the digit on the screen. The question takes 17
  // columns from column 18, which puts the answer at column 35.
  keys.type("3");
  keys.then([&] { EXPECT_EQ(screen.cell(10, 35).fg, 7); });  // the typed answer
  keys.type("\r");
  keys.then([&] {
    EXPECT_EQ(keys.beeps, 1);
    EXPECT_EQ(screen.rowText(11), "");  // asked again on a cleared screen
  });
  keys.type("1\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(6),
              std::string(14, ' ') + "SELECT ONE OF THE FOLLOWING PRINTING OPTIONS:");
    EXPECT_EQ(screen.rowText(8),
              std::string(14, ' ') + "(1) INCLUDE STUDENT NUMBER-(5), STUDENT NAME-(12),");
    EXPECT_EQ(screen.rowText(9),
              std::string(26, ' ') + "HOMEROOM-(4), COUNSELOR-(1), AND GRADE LEVEL-(2)");
    EXPECT_EQ(screen.rowText(11),
              std::string(14, ' ') + "(2) INCLUDE STUDENT NUMBER-(9), AND STUDENT NAME-(15),");
    EXPECT_EQ(screen.rowText(15),
              "      (The number after each item indicates how much space is available.)");
    EXPECT_EQ(screen.rowText(16),
              "      If you need to see all of a long number e.g. a SSN, select option 2.");
    EXPECT_EQ(screen.rowText(20), std::string(37, ' ') + "?");
    EXPECT_EQ(screen.cell(6, 15).fg, 3);
  });
  // Option 3 is refused and the menu drawn anew; the 2 is again left without its ENTER for the
  // check that follows.
  keys.type("3\r").type("2");
  keys.then([&] {
    // The question mark and blank come from the keyboard reader, since the sheet passes an empty
    // prompt; the digit therefore lands in column 40.
    EXPECT_EQ(screen.text(20, 38, 3), "? 2");
    EXPECT_EQ(screen.cell(20, 40).fg, 7);
  });
  keys.type("\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10), std::string(17, ' ') + "SET PRINT HEAD TO TOP OF PAPER AND");
    EXPECT_EQ(screen.cell(10, 18).fg, 3);
    EXPECT_EQ(screen.cell(12, 23).fg, 3);
    EXPECT_EQ(screen.rowText(12), std::string(22, ' ') + "TYPE ANY KEY WHEN READY");
    // Nothing may reach the printer before the user has confirmed that the paper is in place.
    EXPECT_TRUE(printed.bytes.empty());
  });
  keys.type(Key{0, scan::kDelete});  // an extended key starts printing as a whole
  printClassSheet(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(screen.rowText(10), std::string(30, ' ') + "ONE MOMENT PLEASE");
  EXPECT_EQ(screen.rowText(12), std::string(24, ' ') + "(strike \"S\" to stop printing)");
  // 32 characters of title, with a blank on both sides of each number, and the line end make 34
  // bytes.
  EXPECT_EQ(printed.bytes.substr(0, 34), "CLASS  1       MARKING PERIOD 1 \r\n");
  EXPECT_NE(printed.bytes.find(kBottom + "\r\f"), std::string::npos);
}

// No counters were written for class 2, so it counts as having no students.
TEST_F(ClassSheetTest, AnEmptyClassIsReported) {
  keys.type("2\r");
  const double start = keys.clock;
  printClassSheet(con);
  // The sheet passes no pause of its own, so the 2 seconds that openClass has as its default
  // apply; the opening tone comes on top.
  EXPECT_GE(keys.clock - start, 2.0);
  EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "CLASS IS EMPTY");
  // The message was on the screen while the pause ran, not merely at the end.
  EXPECT_TRUE(keys.sawAt(Shown::At::kPause, 10, "CLASS IS EMPTY"));
  EXPECT_TRUE(printed.bytes.empty());
}

}  // namespace
}  // namespace quorvel
