/*
 * Prints sheets by way of the menus and compares the bytes that reach the printer with layouts
 * written out by hand. A test writes a class, types its way through Menu A, the class number, Menu
 * B choice 3 and the questions of the sheet, and leaves with X. Expected lines are drawn with box
 * characters and turned into printer bytes by pcLines; the control bytes are added around them:
 * \x0f starts condensed print, \x12 ends it and \x0c ejects the page. The space and backspace that
 * open a job are the probe.
 */
#include "pgrades/grade_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;
using fixture::pcLines;

std::u32string wide(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

// Takes at most 3 characters: the subtraction is unsigned, so a longer text would ask for a huge
// string. The column numbers 1 to 25 fit.
std::string right3(const std::string& s) { return std::string(3 - s.size(), ' ') + s; }

// The frame of a blank worksheet of 25 columns, spelled out from the layout.
struct Worksheet {
  std::u32string header[5];
  std::u32string rule = U"═══════════════╬";
  std::u32string thin = U"───────────────╫";
  std::u32string bottom = U"═══════════════╩";
  // Each line comes to 120 columns: 15 for the labels, 1 for the border, 25 cells of 4 with their
  // separators, and 4 for the average. That stays within the printer width of 132, so no line is
  // broken.
  Worksheet() {
    const char* labels[5] = {"  #      ", "MONTH    ", "DAY      ", "IDENT    ", "WEIGHT   "};
    for (int line = 0; line < 5; ++line) {
      header[line] = wide(std::string(6, ' ') + labels[line]) + U"║";
      for (int k = 1; k <= 25; ++k) {
        header[line] += wide(line == 0 ? right3(std::to_string(k)) : "   ");
        header[line] += k < 25 ? U"│" : U"║";
      }
      header[line] += U"   ║";
    }
    for (int k = 1; k <= 25; ++k) {
      rule += k < 25 ? U"═══╪" : U"═══╬";
      thin += k < 25 ? U"───┼" : U"───╫";
      bottom += k < 25 ? U"═══╧" : U"═══╩";
    }
    rule += U"═══╣";
    thin += U"───╢";
    bottom += U"═══╝";
  }
  // A row: the line number, 12 characters of name, 25 blank cells, a blank
  // average.
  std::string row(int line, const std::string& name) const {
    std::u32string text = wide((line < 10 ? " " : "") + std::to_string(line) + " " + name) + U"║";
    for (int k = 1; k <= 25; ++k) text += k < 25 ? U"   │" : U"   ║";
    return pcLines({text + U"   ║"});
  }
  std::string bottomBytes() const {
    std::string b = pcLines({bottom});
    // Cuts off the two bytes of the line end that pcLines adds; the end of condensed print follows
    // the border directly.
    return b.substr(0, b.size() - 2) + "\x12";  // no line end after it
  }
};

class GradeSheetScenario : public ScenarioTest {
 protected:
  void run() {
    runGradeSection(con);
    EXPECT_TRUE(keys.scriptDone());
  }
};

TEST_F(GradeSheetScenario, AClassOfThreeWithTwoColumns) {
  fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
  fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 10.0f), entry("10/5", 'Q', 3, 5.0f)});
  fixture::setEntries(3, 1, 1, {entry("9/21", 'T', 85, 10.0f), entry("10/5", 'Q', 100, 5.0f)}, 90);
  // This student's only entry belongs to the second heading. Marks are placed by heading and not
  // by position, so the 7 prints in column 2 and column 1 stays blank.
  fixture::setEntries(3, 2, 1, {entry("10/5", 'Q', 7, 5.0f)}, 7);
  keys.type("1").type("3\r").type("3");
  keys.then([&] {
        EXPECT_EQ(screen.text(10, 5, 52), "DO YOU WANT TO MAKE A WORKSHEET WITH BLANK COLUMNS ?");
      })
      .type("n")
      .then([&] {
        EXPECT_EQ(screen.text(10, 57, 1), "n");
        EXPECT_EQ(screen.cell(10, 57).fg, 7);
        EXPECT_EQ(screen.text(12, 5, 43), "SHOULD I SUPPRESS THE STUDENT NAME (Y/N) ? ");
      })
      .type("N")
      .then([&] {
        EXPECT_EQ(screen.text(10, 4, 73),
                  "SET PRINTER... or use ENTER to return to MENU B... any other key to PRINT");
      })
      .type("P")
      .then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU B"); })
      .type("X");
  run();
  // writtenNumber leaves a space on both sides of the number, which with the six of the title text
  // makes seven after the 3. Of the three rows only row 2 is followed by a thin rule; row 3 is
  // closed by the bottom border.
  const std::string expected = " \bCLASS  3       MARKING PERIOD 1 \r\n\x0f" +
                               pcLines({
                                   U"        #      ║  1│  2║   ║",
                                   U"      MONTH    ║  9│ 10║ A ║",
                                   U"      DAY      ║ 21│  5║ V ║",
                                   U"      IDENT    ║  T│  Q║ G ║",
                                   U"      WEIGHT   ║ 10│  5║   ║",
                                   U"═══════════════╬═══╪═══╬═══╣",
                                   U" 1 ADAMS,JOHN  ║ 85│100║ 90║",
                                   U" 2 BAKER,MARY  ║   │  7║  7║",
                                   U"───────────────╫───┼───╫───╢",
                                   U" 3 CRUZ,ANA    ║   │   ║   ║",
                               }) +
                               "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                               "\xCA\xCD\xCD\xCD\xCF\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC\x12\x0c";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 grade sheet"});
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
}

TEST_F(GradeSheetScenario, StudentNumbersInPlaceOfNames) {
  fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY"});
  fixture::setHeadings(3, 2, {entry("11/2", 'Q', 2, 4.0f)});
  fixture::setEntries(3, 1, 2, {entry("11/2", 'Q', 64, 4.0f)}, 64);
  // A negative mark keeps its sign and is right-justified in the three characters of the cell.
  fixture::setEntries(3, 2, 2, {entry("11/2", 'Q', -5, 4.0f)}, -5);
  keys.type("2").type("3\r").type("3").type("N").type("Y").type("P").type("X");
  run();
  // Two rows: the last (even) one is closed by the bottom border alone.
  const std::string expected = " \bCLASS  3       MARKING PERIOD 2 \r\n\x0f" +
                               pcLines({
                                   U"        #      ║  1║   ║",
                                   U"      MONTH    ║ 11║ A ║",
                                   U"      DAY      ║  2║ V ║",
                                   U"      IDENT    ║  Q║ G ║",
                                   U"      WEIGHT   ║  4║   ║",
                                   U"═══════════════╬═══╬═══╣",
                                   U" 1 00001       ║ 64║ 64║",
                                   U" 2 00002       ║ -5║ -5║",
                               }) +
                               "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD"
                               "\xCA\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC\x12\x0c";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
}

TEST_F(GradeSheetScenario, AnAbortAtTheFirstHeadingLineReturnsToMenuB) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 10.0f)});
  printed.failNext(PrinterStatus::kReady, 1, 2);  // the probe goes through
  // The second failure comes after the six characters of "CLASS ", and the S typed after P gives
  // up. The title is flushed before its line end so that the abort is known there; the sheet then
  // returns before any condensed print, heading or form feed is written.
  printed.failNext(PrinterStatus::kNotReady, 1, 6);
  keys.type("1").type("3\r").type("3").type("N").type("N").type("P").type("S");
  keys.then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU B"); }).type("X");
  run();
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(visible(printed.jobs[0]), visible(" \bCLASS "));  // no line end, no page
}

TEST_F(GradeSheetScenario, AWorksheetForAClassOfTwenty) {
  fixture::writeClass(6, fixture::generatedNames(20));
  // The heading and the mark are there to be left out: a worksheet has 25 blank columns whatever
  // the class has stored.
  fixture::setHeadings(6, 2, {entry("9/21", 'T', 2, 10.0f)});
  fixture::setEntries(6, 1, 2, {entry("9/21", 'T', 85, 10.0f)}, 85);
  keys.type("2").type("6\r").type("3").type("y").type("P").type("X");
  run();
  const Worksheet w;
  std::string expected = " \bCLASS  6       MARKING PERIOD 2 \r\n\x0f";
  for (const std::u32string& line : w.header) expected += pcLines({line});
  expected += pcLines({w.rule});
  // A class of 20 is filled up to 36 numbered rows, the last 16 without a name. Row 36 is even but
  // also the last, so it gets the bottom border, and no second page begins.
  for (int line = 1; line <= 36; ++line) {
    std::string name = line <= 20 ? fixture::nameOf(line - 1) + "   " : std::string(12, ' ');
    expected += w.row(line, name.substr(0, 12));
    if (line == 36) {
      expected += w.bottomBytes();
    } else if (line % 2 == 0) {
      expected += pcLines({w.thin});
    }
  }
  expected += "\x0c";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 6 worksheet"});
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
}

TEST_F(GradeSheetScenario, FortyRowsContinueOnASecondPage) {
  fixture::writeClass(4, fixture::generatedNames(40));
  // This class has no headings, yet the worksheet prints, because its column count does not come
  // from the title record.
  keys.type("2").type("4\r").type("3").type("Y").type("P").type("X");
  run();
  const Worksheet w;
  std::string expected = " \bCLASS  4       MARKING PERIOD 2 \r\n\x0f";
  for (const std::u32string& line : w.header) expected += pcLines({line});
  expected += pcLines({w.rule});
  for (int line = 1; line <= 40; ++line) {
    expected += w.row(line, fixture::nameOf(line - 1).substr(0, 12));
    // Thin rules go by the running row number, not by the page: on page 2 one follows row 38. Row
    // 36 has none because the border of page 1 closes it.
    if (line == 40) {
      expected += w.bottomBytes();
    } else if (line % 2 == 0 && line != 36) {
      expected += pcLines({w.thin});
    }
    if (line == 36) {
      // The literal is split after \x0c because the C of CLASS is a hex digit and would be read as
      // part of the escape. This title uses numberText, which puts no space after the number, so
      // six spaces follow the 4 and not seven as on page 1. The WEIGHT line is not repeated below
      // it.
      expected += w.bottomBytes() + "\x0c" + "CLASS  4      MARKING PERIOD 2   PAGE 2\r\n\x0f";
      for (int i = 0; i < 4; ++i) expected += pcLines({w.header[i]});
      expected += pcLines({w.rule});
    }
  }
  expected += "\x0c";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
}

// While a sheet prints, the screen does not change: the terminal is drawn
// once for the message and not again at every poll of the keyboard; and
// each printed line is one write to the printer.
TEST_F(GradeSheetScenario, AFullClassPrintsWithoutRepaintsOneWritePerLine) {
  fixture::writeClass(4, fixture::generatedNames(50));
  int before = 0;
  int after = 0;
  keys.type("2").type("4\r").type("3").type("Y");
  keys.then([&] { before = keys.repaints; }).type("P");
  keys.then([&] { after = keys.repaints; }).type("X");
  run();
  ASSERT_EQ(printed.jobs.size(), 1u);
  const std::string& job = printed.jobs[0];
  EXPECT_EQ(after - before, 2);  // "ONE MOMENT PLEASE", then Menu B
  // For 50 students this gives 88: 7 lines down to the first rule, 50 rows, 23 thin rules (25 even
  // rows less 36 and 50), 6 heading lines on page 2 and 2 form feeds. A bottom border has no line
  // end and goes out with the form feed after it.
  const auto lines =
      std::count(job.begin(), job.end(), '\n') + std::count(job.begin(), job.end(), '\f');
  EXPECT_GT(lines, 80);
  // And the probe, and the title sent before its line end for the abort
  // key's test there.
  EXPECT_EQ(printed.sends, lines + 2);
}

TEST_F(GradeSheetScenario, TheExaminationListWithStudentNumbers) {
  fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
  fixture::setMark(3, 1, 3, 88);
  fixture::setMark(3, 3, 3, 100);
  keys.type("3").type("3\r").type("3");
  keys.then([&] { EXPECT_EQ(screen.rowText(10), ""); })  // no worksheet question
      .type("y")
      .type("P")
      .type("X");
  run();
  // The list is in normal print, without headings or rules. A mark takes four columns and a space,
  // so 88 prints as "  88 "; the second student has no mark and gets five spaces.
  const std::string expected = " \bCLASS  3            FINAL EXAMINATION\r\n\r\n\r\n" +
                               pcLines({
                                   U" 1 00001       ║  88 ║",
                                   U" 2 00002       ║     ║",
                                   U" 3 00003       ║ 100 ║",
                               }) +
                               "\x0c";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 examination list"});
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
}

TEST_F(GradeSheetScenario, TheExaminationListRunsOnPastLine36UntilS) {
  fixture::writeClass(4, fixture::generatedNames(40));
  keys.type("3").type("4\r").type("3").type("N").type("P");
  // The keyboard is checked after each row: 37 checks find nothing and the 38th finds the s, when
  // row 38 is already printed.
  keys.quietPolls(37).typeAhead("s").type("X");
  run();
  std::string expected = " \bCLASS  4            FINAL EXAMINATION\r\n\r\n\r\n";
  for (int line = 1; line <= 38; ++line) {
    std::string name = fixture::nameOf(line - 1) + "   ";
    expected += (line < 10 ? " " : "") + std::to_string(line) + " " + name.substr(0, 12) +
                "\xBA     \xBA\r\n";
  }
  expected += "\x0c";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
}

TEST_F(GradeSheetScenario, APeriodWithoutColumnsPrintsOnlyTheProbe) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  keys.type("1").type("3\r").type("3").type("N").type("N").type("P");
  keys.then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU B"); }).type("X");
  const double start = keys.clock;
  run();
  // The time is that of the pause under NO GRADES YET. Missing columns are noticed only after the
  // probe, so its two bytes are sent.
  EXPECT_GE(keys.clock - start, 3);
  EXPECT_EQ(printed.bytes, " \b");
}

TEST_F(GradeSheetScenario, EnterAtTheSetPrinterPromptPrintsNothing) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  keys.type("3").type("3\r").type("3").type("N").type("\r").type("X");
  run();
  // ENTER returns before the print job is opened, so not even the probe goes out.
  EXPECT_EQ(printed.bytes, "");
}

TEST_F(GradeSheetScenario, SStopsTheRowsAndEjectsThePage) {
  fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
  fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 10.0f)});
  keys.type("1").type("3\r").type("3").type("N").type("N").type("P").typeAhead("S").type("X");
  run();
  const std::string job = printed.jobs.at(0);
  EXPECT_NE(job.find(" 1 ADAMS,JOHN"), std::string::npos);
  EXPECT_EQ(job.find(" 2 BAKER,MARY"), std::string::npos);
  // Row 1 is not the last, so there is no bottom border to carry the \x12; it is sent by itself
  // before the form feed.
  EXPECT_EQ(job.substr(job.size() - 5), "\xBA\r\n\x12\x0c");  // condensed print ended
}

TEST_F(GradeSheetScenario, AnExtendedKeyAtTheSetPrinterPromptPrintsTheWholeSheet) {
  fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
  fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 10.0f)});
  // The scan code of Delete is the letter S: it must not stop the rows.
  keys.type("1").type("3\r").type("3").type("N").type("N").type(Key{0, scan::kDelete}).type("X");
  run();
  const std::string job = printed.jobs.at(0);
  EXPECT_NE(job.find(" 3 CRUZ,ANA"), std::string::npos) << visible(job);
  // \xBC is the right corner of the bottom border; a sheet stopped early would have a line end
  // there.
  EXPECT_EQ(job.substr(job.size() - 3), "\xBC\x12\x0c");
}

TEST_F(GradeSheetScenario, AnAbortAtTheProbeReturnsToMenuBAndTheNextSheetPrints) {
  fixture::writeClass(3, {"ADAMS,JOHN"});
  fixture::setMark(3, 1, 3, 61);
  // Only the first probe fails. After the S nothing is recorded as a job, so the one job checked
  // below is the second attempt, beginning with a probe of its own.
  printed.failNext(PrinterStatus::kNotReady);
  keys.type("3").type("3\r").type("3").type("N").type("P").type("S");
  keys.then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU B"); });
  keys.type("3").type("N").type("P").type("X");
  run();
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(visible(printed.jobs[0]),
            visible(" \bCLASS  3            FINAL EXAMINATION\r\n\r\n\r\n" +
                    pcLines({U" 1 ADAMS,JOHN  ║  61 ║"}) + "\x0c"));
}

}  // namespace
}  // namespace quorvel
