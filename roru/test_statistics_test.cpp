/*
 * Drives the test-statistics section on a headless console and compares what it prints, shows and
 * beeps with values worked out by hand. Most tests queue the keystrokes of a whole pass first, run
 * runTestStatistics, then look at the captured printer bytes; those on data entry call readScores
 * directly and inspect the returned ScoreData. Keys must be queued in the order the section asks
 * its questions: instructions, data, output order, highest score, printer prompt. Small helpers
 * build expected sheets from lines or split a printed sheet back into lines, so many checks
 * address a line by its fixed position.
 */
#include "roru/test_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_support.h"

namespace quorvel {
namespace {

// Written out again because the constant of the same name in the section's source sits in an
// unnamed namespace and cannot be reached from here.
const std::string kRule(74, '-');
// One bar segment without its leading blank. A chart group is three columns wide, so after the
// three-column margin the first bar appears as four blanks and these two blocks.
const std::string kBlocks = "\xDB\xDB";

// The last line gets its CR LF as well, which is why an expected sheet can end in a plain form
// feed entry: the section sends the form feed with writeLine.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// The printed lines of a sheet, without their CR LF.
std::vector<std::string> linesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Only the pair CR LF separates lines, and the search resumes two bytes further on. An empty
  // printed line therefore stays in the result as an empty string and keeps the later indexes
  // right.
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  // Keeps a last line that was not ended; output that ends in CR LF adds no empty entry here.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

// The lines of the chart: after the KR-21 line, up to the form feed.
std::vector<std::string> chartOf(const std::string& bytes) {
  // The result holds the bar rows from the top down, then the axis, then the N, % and T labels.
  // Tests whose bar height is not of interest count from the end, where the N labels are third
  // from last.
  std::vector<std::string> lines = linesOf(bytes);
  std::vector<std::string> chart;
  bool in = false;
  for (const std::string& line : lines) {
    if (line == "\f") break;
    // Tested before the flag is set below, so the KR-21 line itself stays out of the chart.
    if (in) chart.push_back(line);
    // With position 0, rfind matches at the start of the line only. The value after the prefix is
    // ignored, because the reliability may be printed as blank.
    if (line.rfind("    KR-21 RELIABILITY ", 0) == 0) in = true;
  }
  return chart;
}

// A score-table line: entry from column 1, rank from 12, score from 24,
// percentage from 37, T-score from 50 (each a number with its sign position
// and trailing blank).
std::string tableLine(const std::string& entry, const std::string& rank, const std::string& score,
                      const std::string& pct, const std::string& t) {
  std::string line = entry;
  for (auto [column, text] : {std::pair{12, rank}, {24, score}, {37, pct}, {50, t}}) {
    // A missing value adds neither text nor padding. A row without a T-score thus ends right after
    // its percentage, as the printed one does, since the section tabs only for a value it has.
    if (text.empty()) continue;
    // Columns count from 1, so padding to column - 1 characters puts the text exactly on its
    // column. With " 10 " as entry, four characters grow to eleven and the rank starts at 12. An
    // earlier text running past that point would be cut.
    line.resize(column - 1, ' ');
    line += text;
  }
  return line;
}

// These four lines put the first score row at index 4. With n scores, the average is then at 7 +
// n, the median at 8 + n, the deviation at 10 + n and the reliability at 11 + n; the literal
// indexes in the tests rely on this.
const std::vector<std::string> kHeader = {
    "",
    "ENTRY      RANK        STUDENT",
    "ORDER      ORDER       SCORE          %          T-SCORE         GRADE",
    kRule,
};

// The rest of the worked example: summary and chart.
const std::vector<std::string> kExampleTail = {
    kRule,
    "",
    "    NUMBER OF SCORES =  10 ",
    "    AVERAGE =  15.1     75.5 %",
    "    MEDIAN =  15 ",
    "    RANGE =  11 ",
    "    STANDARD DEVIATION =  3.39 ",
    "    KR-21 RELIABILITY  .71 ",
    "                      " + kBlocks,
    "                      " + kBlocks,
    "    " + kBlocks + "    " + kBlocks + " " + kBlocks + "       " + kBlocks + "    " + kBlocks +
        " " + kBlocks + " " + kBlocks + " " + kBlocks,
    "------------------------------------------",
    " N   9 10 11 12 13 14 15 16 17 18 19 20",
    " %  45 50 55 60 65 70 75 80 85 90 95100",
    " T  32 35 38 41 44 47 50 53 56 59 62 64",
    "\f",
};

// The first list is taken by value, so appending to it leaves the shared header constant unchanged
// for the next test.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b,
                                const std::vector<std::string>& c) {
  a.insert(a.end(), b.begin(), b.end());
  a.insert(a.end(), c.begin(), c.end());
  return a;
}

// Adds one helper for tests that need just the finished sheet. Tests that look at the screen
// midway, or that stop before printing, queue their own keys.
class TestStatisticsTest : public ScenarioTest {
 protected:
  // Runs the section: no instructions, `data` typed as given, the output
  // order, the answer on the highest score (and K), then a key at the
  // printer prompt. Returns what was printed.
  std::string sheet(const std::string& data, const std::string& order = "2\r",
                    const std::string& possible = "\r") {
    // The data must bring its own ending, such as an empty line or a letter; otherwise the output
    // order would be read as more scores. The final blank can be any key but ENTER, which would
    // leave without printing.
    keys.type("N\r").type(data).type(order).type(possible).type(" ");
    runTestStatistics(con);
    // Keys left over mean that the section asked fewer questions than the script answers.
    EXPECT_TRUE(keys.scriptDone());
    EXPECT_EQ(printed.jobs.size(), 1u);
    return printed.bytes;
  }
};

TEST_F(TestStatisticsTest, WorkedExampleInRankOrderPrintsByteForByte) {
  const std::vector<std::string> table = {
      " 3          1           20           100          64.5 ",
      " 10         2           19           95           61.5 ",
      " 1          3           18           90           58.6 ",
      " 7          4           17           85           55.6 ",
      " 2          6           15           75           49.7 ",
      " 4          6           15           75           49.7 ",
      " 8          6           15           75           49.7 ",
      " 5          8           12           60           40.9 ",
      " 9          9           11           55           37.9 ",
      " 6          10          9            45           32 ",
  };
  std::string bytes = sheet("18 15 20 15 12 9 17 15 11 19\r\r");
  EXPECT_EQ(bytes, joinLines(concat(kHeader, table, kExampleTail))) << visible(bytes);
}

// The same data in the other order: only the rows move. Ranks, summary and chart must match the
// previous test, since the ranking is done before the rows are put back by entry number.
TEST_F(TestStatisticsTest, WorkedExampleInEntryOrder) {
  const std::vector<std::string> table = {
      " 1          3           18           90           58.6 ",
      " 2          6           15           75           49.7 ",
      " 3          1           20           100          64.5 ",
      " 4          6           15           75           49.7 ",
      " 5          8           12           60           40.9 ",
      " 6          10          9            45           32 ",
      " 7          4           17           85           55.6 ",
      " 8          6           15           75           49.7 ",
      " 9          9           11           55           37.9 ",
      " 10         2           19           95           61.5 ",
  };
  std::string bytes = sheet("18 15 20 15 12 9 17 15 11 19\r\r", "1\r");
  EXPECT_EQ(bytes, joinLines(concat(kHeader, table, kExampleTail))) << visible(bytes);
}

// The checks between the keys pin down row positions, which follow from how many lines each
// question writes and how many ENTER keys were echoed before it.
TEST_F(TestStatisticsTest, ScreensOfOnePass) {
  keys.then([&] {
        EXPECT_EQ(screen.rowText(2), std::string(31, ' ') + "QUORVEL");
        EXPECT_EQ(screen.rowText(4), std::string(29, ' ') + "TEST STATISTICS ANALYSIS");
        EXPECT_EQ(screen.rowText(20), std::string(31, ' ') + "PRESS ENTER TO ABORT");
        EXPECT_EQ(screen.cell(20, 32).fg, 3);
        EXPECT_EQ(screen.rowText(14), "       DO YOU NEED INSTRUCTIONS ?");
        // The prompt starts in column 8 and is 27 characters long with its closing blank, so the
        // answer begins in column 35. The row text above is compared without that blank.
        EXPECT_EQ(screen.cursorColumn(), 35);
        EXPECT_EQ(keys.tones, (std::vector<Tone>{{200, 4.5}}));
      })
      .type("n\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(10), std::string(17, ' ') + "ENTER YOUR DATA NOW");
        EXPECT_EQ(screen.cell(10, 18).fg, 3);
        // No prompt at all: the cursor waits at the start of a line.
        EXPECT_EQ(screen.cursorRow(), 13);
        // The heading is on row 10 and three line ends follow it, which leads to row 13.
        EXPECT_EQ(screen.cursorColumn(), 1);
        EXPECT_EQ(screen.rowText(13), "");
      })
      .type("4 6\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(13), "4 6");
        EXPECT_EQ(screen.cell(13, 1).fg, 7);
      })
      .type("\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(15), "");
        // The scores took row 13 and the empty line row 14; the question then writes one line end
        // of its own, leaving row 15 blank.
        EXPECT_EQ(screen.rowText(16), "DO YOU WANT THE OUTPUT IN ORDER  OF:");
        EXPECT_EQ(screen.rowText(17), "    1. ENTRY");
        EXPECT_EQ(screen.rowText(18), "    2. RANK");
        EXPECT_EQ(screen.rowText(19), "");
        EXPECT_EQ(screen.rowText(20), "ENTER 1  OR  2  ?");
        EXPECT_EQ(screen.cell(20, 1).fg, 3);
      })
      .type("1\r")
      .then([&] {
        // Two blanks precede the 6: one belongs to the text, the other is the sign position of a
        // positive number.
        EXPECT_EQ(screen.rowText(10), "      THE HIGHEST SCORE IS  6");
        EXPECT_EQ(screen.rowText(12), "SHOULD I USE THE HIGHEST STUDENT SCORE");
        EXPECT_EQ(screen.rowText(13), "AS THE MAXIMUM NUMBER OF CORRECT ANSWERS");
        EXPECT_EQ(screen.rowText(15), "              ?");
      })
      .type("NO\r")
      .then([&] {
        // NO works like N, because only the first letter of this answer is looked at.
        EXPECT_EQ(screen.rowText(18), "HOW MANY RIGHT ANSWERS WERE POSSIBLE?");
        EXPECT_EQ(screen.rowText(21), "?");
      })
      .type("8\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(10),
                  "PLACE PAPER TO TOP OF PRINT HEAD & TYPE ANY KEY WHEN READY (or enter to "
                  "ABORT)");
        EXPECT_TRUE(printed.bytes.empty());
      })
      .type("x");
  runTestStatistics(con);
  // Still there after the run, because printing writes to the printer and leaves this message in
  // place.
  EXPECT_EQ(screen.rowText(10), "         ONE MOMENT PLEASE");
  std::vector<std::string> lines = linesOf(printed.bytes);
  ASSERT_GE(lines.size(), 6u);
  // Entry order, K = 8: 4 is 50 %, 6 is 75 %; SD 1 gives T 40 and 60.
  EXPECT_EQ(lines[4], tableLine(" 1 ", " 2 ", " 4 ", " 50 ", " 40 "));
  EXPECT_EQ(lines[5], tableLine(" 2 ", " 1 ", " 6 ", " 75 ", " 60 "));
  // 5 out of 8 possible answers is 62.5 %, so the typed maximum reaches the summary as well as the
  // table.
  EXPECT_EQ(lines[9], "    AVERAGE =  5     62.5 %");
}

// Each answer gets a console of its own, so that no screen contents or unread keys of one case can
// influence the next.
TEST_F(TestStatisticsTest, OpeningAnswers) {
  {
    HeadlessConsole k;  // ENTER alone: back to the menu
    k.terminal.type("\r");
    runTestStatistics(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
    EXPECT_TRUE(k.printer.bytes.empty());
  }
  {
    HeadlessConsole k;  // y: the instructions, then data entry after any key
    const std::vector<std::string> instructions = {
        "TYPE IN YOUR DATA WHEN REQUESTED AS FOLLOWS:",
        "",
        "      N1 N2 N3 ... <RETURN>",
        "      N21/N22 ... X<RETURN>             ( UP TO A MAXIMUM OF 200 SCORES )",
        "",
        "WHERE N1 IS THE NUMBER OF RIGHT ANSWERS GIVEN A STUDENT.",
        "PLACE A SPACE (or slash) BETWEEN EACH SCORE AND ANY LETTER AT THE VERY END",
        "OF YOUR DATA.",
        "",
        "HIGHER VALUES FOR THE KR-21 RELIABILITY ARE ACHIEVED BY HAVING LARGER NUMBERS",
        "OF STUDENTS AND LARGER NUMBERS OF QUESTIONS OF MEDIUM DIFFICULTY.",
        "A PERFECTLY RELIABLE KR-21 SCORE IS 1. IN SMALL SAMPLES YOU MAY GET STATISTICAL",
        "ABERRATIONS ABOVE 1 AND BELOW 0.",
        "",
        "T-SCORES INDICATE THE DISTANCE A STUDENT IS FROM THE MEAN IN TERMS OF",
        "STANDARD DEVIATION. THEY PROVIDE AN EXCELLENT REFERENCE FOR GRADING ON",
        "THE CURVE. A T-SCORE OF 50 IMPLIES A SCORE IS AT THE MEAN. 60 WOULD",
        "BE ONE STANDARD DEVIATION ABOVE THE MEAN...ETC.",
        "",
        "          [TYPE ANY KEY WHEN READY]",
    };
    // A key typed before the instructions were read is discarded.
    k.terminal.type("y\r")
        .typeAhead("5")
        .then([&] {
          for (int row = 1; row <= 25; ++row) {
            const std::string expected = row <= 20 ? instructions[row - 1] : "";
            EXPECT_EQ(k.con.screen.rowText(row), expected) << "row " << row;
          }
          EXPECT_EQ(k.con.screen.cell(1, 1).fg, 3);
          // Twenty lines end with the cursor on row 21, so the text fits the 25 rows without
          // scrolling its first line away.
          EXPECT_EQ(k.con.screen.cursorRow(), 21);
        })
        .type("\r")
        .then([&] {
          // ENTER is an ordinary key at the instructions and just moves on, unlike at the opening
          // question and the printer prompt.
          EXPECT_EQ(k.con.screen.rowText(10), std::string(17, ' ') + "ENTER YOUR DATA NOW");
        })
        .type("\r");
    runTestStatistics(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
  }
  {
    HeadlessConsole k;  // YES is not Y: straight to data entry
    k.terminal.type("YES\r")
        .then([&] {
          // The opening answer is compared as a whole with Y. Had the instructions been shown,
          // they would be on the screen at this point, waiting for a key.
          EXPECT_EQ(k.con.screen.rowText(10), std::string(17, ' ') + "ENTER YOUR DATA NOW");
          EXPECT_EQ(k.con.screen.rowText(1), "");
        })
        .type("\r");
    runTestStatistics(k.con);
    EXPECT_TRUE(k.terminal.scriptDone());
  }
}

// The cases cover separators, endings and odd items. Repeated blanks add no score, and a slash
// separates although it is no digit. A semicolon sorts above 9 and so ends the data like a letter,
// dropping the 4 behind it. A lone minus sign or point counts as a score of 0.
TEST_F(TestStatisticsTest, LinesOfScores) {
  struct Case {
    const char* typed;
    std::vector<float> scores;
    DataEnd ending;
  } cases[] = {
      {"10 9 8 7 5\r\r", {10, 9, 8, 7, 5}, DataEnd::kEmptyLine},
      {"12/15/9\r\r", {12, 15, 9}, DataEnd::kEmptyLine},
      {"  3   4 \r5\r   \r", {3, 4, 5}, DataEnd::kEmptyLine},
      {"12 15 9 X\r", {12, 15, 9}, DataEnd::kLetterInLine},
      {"12 15 9X\r", {12, 15, 9}, DataEnd::kLetterInLine},
      {"12 15 9 END\r", {12, 15, 9}, DataEnd::kLetterInLine},
      {"12 15 9 ; 4\r", {12, 15, 9}, DataEnd::kLetterInLine},
      {"12 15\rX\r", {12, 15}, DataEnd::kLetterAtStart},
      {"12 15\rz 4\r", {12, 15}, DataEnd::kLetterAtStart},
      {"7.5 - . -2\r\r", {7.5f, 0, 0, -2}, DataEnd::kEmptyLine},
      {"1 2 3a4 5\r", {1, 2, 3}, DataEnd::kLetterInLine},
  };
  for (const Case& c : cases) {
    HeadlessConsole k;
    k.terminal.type(c.typed);
    ScoreData data = readScores(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << c.typed;  // no further line asked
    EXPECT_EQ(data.ending, c.ending) << c.typed;
    ASSERT_EQ(data.scores.size(), c.scores.size()) << c.typed;
    // Built with the same single-precision additions in the same order as in readScores, so that
    // the sums can be compared for exact equality.
    float sum = 0, squares = 0;
    for (size_t i = 0; i < c.scores.size(); ++i) {
      EXPECT_EQ(data.scores[i].value, c.scores[i]) << c.typed;
      EXPECT_EQ(data.scores[i].entry, static_cast<int>(i) + 1) << c.typed;
      sum += c.scores[i];
      squares += c.scores[i] * c.scores[i];
    }
    EXPECT_EQ(data.sum, sum) << c.typed;
    EXPECT_EQ(data.sumOfSquares, squares) << c.typed;
    EXPECT_EQ(k.terminal.beeps, 0) << c.typed;
  }
}

// The three entries reach the restart by different ways: a letter with no score at all, a letter
// on the line after one score, and a letter on the same line as one score.
TEST_F(TestStatisticsTest, TooFewScoresBeforeALetterStartTheEntryAgain) {
  for (const char* abandoned : {"X\r", "7\rX\r", "7 X\r"}) {
    HeadlessConsole k;
    k.terminal.type(abandoned)
        .then([&] {
          EXPECT_EQ(k.terminal.beeps, 1) << abandoned;
          EXPECT_EQ(k.con.screen.rowText(10), std::string(17, ' ') + "ENTER YOUR DATA NOW");
          EXPECT_EQ(k.con.screen.rowText(13), "") << abandoned;
          EXPECT_EQ(k.con.screen.cursorRow(), 13) << abandoned;
        })
        .type("3 4\r\r");
    ScoreData data = readScores(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << abandoned;
    ASSERT_EQ(data.scores.size(), 2u) << abandoned;
    // Entry numbers begin at 1 again because every restart works on a new ScoreData.
    EXPECT_EQ(data.scores[0].entry, 1) << abandoned;
    EXPECT_EQ(data.scores[1].value, 4) << abandoned;
    // The sums of the abandoned entry do not carry over.
    EXPECT_EQ(data.sum, 7) << abandoned;
    // 9 + 16 = 25; the abandoned 7 would have added 49.
    EXPECT_EQ(data.sumOfSquares, 25) << abandoned;
    EXPECT_EQ(data.ending, DataEnd::kEmptyLine) << abandoned;
  }
}

// The section tests the sum and not the single scores, so 5 and -5 leave just as three zeros do.
// "0/0 X" has the two scores that data entry demands, and is turned away afterwards for its sum.
TEST_F(TestStatisticsTest, TooFewScoresOrAZeroSumLeaveWithoutAnalysis) {
  for (const char* typed : {"\r", "17\r\r", "0 0 0\r\r", "0/0 X\r", "5 -5\r\r"}) {
    HeadlessConsole k;
    k.terminal.type("N\r").type(typed);
    runTestStatistics(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << typed;
    EXPECT_TRUE(k.printer.bytes.empty()) << typed;
  }
}

TEST_F(TestStatisticsTest, TheTwoHundredAndFirstScoreIsRefused) {
  std::string line;  // 60 scores: 0 1 2 ... 9 0 1 ...
  for (int i = 0; i < 60; ++i) line += std::to_string(i % 10) + " ";
  for (int i = 0; i < 4; ++i) keys.type(line + "\r");  // the fourth line is cut at 20
  ScoreData data = readScores(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(data.ending, DataEnd::kScoreLimit);
  ASSERT_EQ(data.scores.size(), 200u);
  EXPECT_EQ(data.scores[199].entry, 200);
  // The fourth line supplies scores 181 to 200; its twentieth is a 9, and the 0 after it is the
  // one refused.
  EXPECT_EQ(data.scores[199].value, 9);
  // The refusal ends data entry at once, so the other scores of that line cause no further beeps.
  EXPECT_EQ(keys.beeps, 1);
  EXPECT_EQ(screen.rowText(screen.cursorRow() - 1), "MAXIMUM OF 200 SCORES");
}

// A 1 with 45 zeros is far above the largest float, about 3.4E38, and the whole line has to be
// typed again.
TEST_F(TestStatisticsTest, AScoreBeyondSinglePrecisionIsTypedAgain) {
  keys.type("5 1" + std::string(45, '0') + "\r")
      .then([&] { EXPECT_EQ(screen.rowText(screen.cursorRow() - 1), "?Redo from start"); })
      .type("5 6\r\r");
  ScoreData data = readScores(con);
  ASSERT_EQ(data.scores.size(), 2u);
  // 5 + 6. The valid 5 on the refused line was not kept, because a line is checked completely
  // before its scores are added; otherwise there would be three scores with a sum of 16.
  EXPECT_EQ(data.sum, 11);
}

TEST_F(TestStatisticsTest, OutputOrderAcceptsOneToTwo) {
  keys.type("N\r4 6\r\r")
      .type("3\r")
      .then([&] {
        EXPECT_EQ(keys.beeps, 1);
        EXPECT_EQ(screen.rowText(screen.cursorRow()), "ENTER 1  OR  2  ?");
        // Asked again in the answer's colour.
        EXPECT_EQ(screen.cell(screen.cursorRow(), 1).fg, 7);
      })
      .type("0\r")
      .type("1.5\r")
      .type("\r")
      .type(" ");
  runTestStatistics(con);
  // 1.5 passes the test for 1 to 2, and whatever is accepted other than exactly 1 means rank
  // order. The two beeps belong to 3 and 0.
  EXPECT_EQ(keys.beeps, 2);
  std::vector<std::string> lines = linesOf(printed.bytes);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4].substr(0, 3), " 2 ");  // rank order: 6 first
  EXPECT_EQ(lines[5].substr(0, 3), " 1 ");
}

// Equal scores share the mean of their positions: the 17s at 3 and 4 get 3.5, the 15s at 5, 6 and
// 7 get 6. Within a run the typed order remains because the sort is stable.
TEST_F(TestStatisticsTest, SharedRanksKeepTheTypedOrder) {
  // Ranked: 20, 19, 17 (e3), 17 (e6), 15 (e2), 15 (e5), 15 (e8), 10.
  std::vector<std::string> lines = linesOf(sheet("20 15 17 19 15 17 10 15\r\r"));
  ASSERT_GE(lines.size(), 12u);
  struct Row {
    const char* entry;
    const char* rank;
    const char* score;
  } rows[] = {{" 1 ", " 1 ", " 20 "},   {" 4 ", " 2 ", " 19 "}, {" 3 ", " 3.5 ", " 17 "},
              {" 6 ", " 3.5 ", " 17 "}, {" 2 ", " 6 ", " 15 "}, {" 5 ", " 6 ", " 15 "},
              {" 8 ", " 6 ", " 15 "},   {" 7 ", " 8 ", " 10 "}};
  for (int i = 0; i < 8; ++i) {
    const std::string& line = lines[4 + i];
    // Both sides are cut to the 36 columns before the percentage. The expected row is padded
    // first, since the printed one has blanks there from the tab to column 37.
    EXPECT_EQ(
        line.substr(0, 36),
        tableLine(rows[i].entry, rows[i].rank, rows[i].score, "", "").append(36, ' ').substr(0, 36))
        << line;
  }
  // The two middle scores of eight are 17 and 15.
  EXPECT_EQ(lines[16], "    MEDIAN =  16 ");
}

// Sorted, the middle two are 16 and 15. In typed order they would be 15 and 10 and give 12.5, so
// the test also shows that the median is taken from the ranking.
TEST_F(TestStatisticsTest, MedianOfAnEvenCountIsTheMeanOfTheMiddleTwo) {
  std::vector<std::string> lines = linesOf(sheet("16 15 10 20\r\r"));
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[12], "    MEDIAN =  15.5 ");
  EXPECT_EQ(lines[13], "    RANGE =  10 ");
}

TEST_F(TestStatisticsTest, HalfPointIntervalsGetBlankLabels) {
  // LOW 10, HIGH 31: W0 = 1.1, so W = 1.5; MEAN 20.5, SD 10.5, K 31. The
  // bounds 10, 11.5, 13, ... 31: the halves are unlabelled and 31 is the
  // fifteenth, so the axis runs one group past the last label.
  std::string bytes = sheet("10 31\r\r");
  // Between the bars lie thirteen empty groups of three columns and the leading blank of the last
  // group. The percentages are rounded: 16 of 31 is 51.6 and prints as 52.
  const std::vector<std::string> expected = {
      "    " + kBlocks + std::string(13 * 3 + 1, ' ') + kBlocks,
      std::string(17 * 3, '-'),
      " N  10    13    16    19    22    25    28    31",
      " %  32    42    52    61    71    81    90   100",
      " T  40    43    46    49    51    54    57    60",
  };
  EXPECT_EQ(chartOf(bytes), expected) << visible(bytes);
  // The variance is (1061 - 41 * 41 / 2) / 2 = 110.25, whose root is 10.5.
  EXPECT_NE(bytes.find("    STANDARD DEVIATION =  10.5 \r\n"), std::string::npos);
}

TEST_F(TestStatisticsTest, AFullIntervalIsDrawnToItsFullHeight) {
  std::string data;
  for (int i = 0; i < 25; ++i) data += "10 ";
  std::vector<std::string> chart = chartOf(sheet(data + "12\r\r"));
  // W = 0.5: 10 in the first interval, 12 in the fifth; 10.5 and 11.5 are
  // not whole.
  ASSERT_EQ(chart.size(), 25u + 4u);
  EXPECT_EQ(chart[0], "    " + kBlocks);
  // Only the bottom row reaches the fifth interval: three empty groups and one leading blank make
  // ten columns. Rows above it end after the first bar, because trailing empty groups are not
  // printed.
  EXPECT_EQ(chart[24], "    " + kBlocks + std::string(10, ' ') + kBlocks);
  EXPECT_EQ(chart[25], std::string(7 * 3, '-'));
  EXPECT_EQ(chart[26], " N  10    11    12");
}

// A deviation of 0 would be a divisor in the T-scores and the reliability, so both stay blank. The
// range of 0 still gives the smallest interval width of 0.5, and the first interval holds both
// scores.
TEST_F(TestStatisticsTest, AllScoresEqualLeaveTheTScoresBlank) {
  std::string bytes = sheet("5 5\r\r", "1\r");
  const std::vector<std::string> table = {
      " 1          1.5         5            100 ",
      " 2          1.5         5            100 ",
  };
  const std::vector<std::string> tail = {
      kRule,
      "",
      "    NUMBER OF SCORES =  2 ",
      "    AVERAGE =  5     100 %",
      "    MEDIAN =  5 ",
      "    RANGE =  0 ",
      "    STANDARD DEVIATION =  0 ",
      "    KR-21 RELIABILITY ",
      "    " + kBlocks,
      "    " + kBlocks,
      "---------",
      " N   5",
      " % 100",
      " T    ",
      "\f",
  };
  EXPECT_EQ(bytes, joinLines(concat(kHeader, table, tail))) << visible(bytes);
}

// Were the variance not raised to zero before the root, the deviation would be no number and print
// as blank instead of 0. The ten equal scores share rank 1 + 9 / 2 = 5.5.
TEST_F(TestStatisticsTest, EqualFractionalScoresHaveADeviationOfZero) {
  // Ten scores of .1: in single precision the sum of squares falls a hair
  // below sum^2 / n.
  std::string bytes = sheet(".1 .1 .1 .1 .1 .1 .1 .1 .1 .1\r\r", "1\r");
  std::vector<std::string> lines = linesOf(bytes);
  ASSERT_GE(lines.size(), 22u);
  EXPECT_EQ(lines[4], tableLine(" 1 ", " 5.5 ", " .1 ", " 100 ", ""));
  EXPECT_EQ(lines[20], "    STANDARD DEVIATION =  0 ");
  EXPECT_EQ(lines[21], "    KR-21 RELIABILITY ");
}

// The percentages and the reliability divide by the number of possible answers and vanish when it
// is 0. The T-scores do not use it and must still appear.
TEST_F(TestStatisticsTest, NoPossibleAnswersLeaveThePercentagesBlank) {
  std::string bytes = sheet("4 6\r\r", "2\r", "N\r0\r");
  std::vector<std::string> lines = linesOf(bytes);
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[4], tableLine(" 2 ", " 1 ", " 6 ", "", " 60 "));
  EXPECT_EQ(lines[5], tableLine(" 1 ", " 2 ", " 4 ", "", " 40 "));
  EXPECT_EQ(lines[9], "    AVERAGE =  5 ");
  EXPECT_EQ(lines[13], "    KR-21 RELIABILITY ");
  // The % line keeps three blanks for each of its five intervals, so its length stays that of a
  // labelled line.
  EXPECT_EQ(chartOf(bytes), (std::vector<std::string>{
                                "    " + kBlocks + "          " + kBlocks,
                                std::string(21, '-'),
                                " N   4     5     6",
                                " % " + std::string(15, ' '),
                                " T  40    50    60",
                            }));
  EXPECT_EQ(bytes.find("nan"), std::string::npos);
  EXPECT_EQ(bytes.find("inf"), std::string::npos);
}

// The formula divides by K - 1. The scores 0, 1 and 1 have a deviation above 0, so the blank here
// is due to K alone.
TEST_F(TestStatisticsTest, OnePossibleAnswerLeavesTheReliabilityBlank) {
  std::vector<std::string> lines = linesOf(sheet("0 1 1\r\r", "1\r", "N\r1\r"));
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(lines[14], "    KR-21 RELIABILITY ");
}

TEST_F(TestStatisticsTest, NegativeAndLongLabelsAreWrittenInFull) {
  // LOW -5, HIGH 2, W = 0.5: whole bounds every other interval.
  std::vector<std::string> chart = chartOf(sheet("-5 -3 0 2\r\r"));
  ASSERT_GE(chart.size(), 3u);
  // A minus sign takes up one of the three label columns, so -5 is padded by one blank and 0 by
  // two. The three blanks after each label belong to the unlabelled half in between.
  EXPECT_EQ(chart[chart.size() - 3], " N  -5    -4    -3    -2    -1     0     1     2");
}

TEST_F(TestStatisticsTest, LabelsOfMoreThanThreeDigitsMoveTheRestAlong) {
  std::vector<std::string> chart = chartOf(sheet("1000 1010\r\r"));
  ASSERT_GE(chart.size(), 3u);
  std::string n = " N ";
  // Four digits fill more than the three columns, so no padding separates a label from its
  // predecessor; the blanks seen are those of the half bounds. None follow 1010, the last label.
  for (int v = 1000; v <= 1010; ++v) n += std::to_string(v) + (v < 1010 ? "   " : "");
  EXPECT_EQ(chart[chart.size() - 3], n);
}

// Half the range, 20.45, is rounded down to 20 before the division by 10. Twenty steps of 2 from
// the lowest score therefore end at 40, short of 40.9, and the last label shows the bound instead
// of the highest score.
TEST_F(TestStatisticsTest, ScoresBeyondTheLastIntervalAreCountedInNone) {
  // Range 40.9: W = 2, the last bound is 40, and 40.9 falls into no interval.
  std::vector<std::string> chart = chartOf(sheet("0 40.9\r\r"));
  std::string n = " N ";
  for (int v = 0; v <= 40; v += 2) n += (v < 10 ? "  " : " ") + std::to_string(v);
  ASSERT_EQ(chart.size(), 5u);
  EXPECT_EQ(chart[0], "    " + kBlocks);
  // All 21 bounds lie below the highest score, so the axis has 21 groups plus one at each end.
  EXPECT_EQ(chart[1], std::string(23 * 3, '-'));
  EXPECT_EQ(chart[2], n);
}

TEST_F(TestStatisticsTest, KeysTypedBeforeThePrinterPromptAreDiscarded) {
  // An ENTER already waiting would leave without printing.
  keys.type("N\r4 6\r\r1\r\r").typeAhead("\r").type(" ");
  runTestStatistics(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL test statistics"});
}

// The section returns before a print job is opened, although all the statistics have been worked
// out by then.
TEST_F(TestStatisticsTest, EnterAtThePrinterPromptPrintsNothing) {
  keys.type("N\r4 6\r\r1\r\r").type("\r");
  runTestStatistics(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_TRUE(printed.bytes.empty());
}

// The failure hits the empty line ahead of the table, after which the section checks for an abort
// and returns. The lower-case s is recorded as a capital S.
TEST_F(TestStatisticsTest, AbortOnTheFirstLineStopsThePrintout) {
  printed.failNext(PrinterStatus::kNotReady);
  keys.type("N\r4 6\r\r1\r\r ").type("s");
  runTestStatistics(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_TRUE(printed.bytes.empty());
  EXPECT_EQ(con.abortKey, 'S');
}

TEST_F(TestStatisticsTest, AbortLaterStopsThePrintoutThere) {
  printed.failNext(PrinterStatus::kReady, 1, 100);  // the empty first line goes through
  printed.failNext(PrinterStatus::kOutOfPaper);     // "ENTRY      RANK ..." does not
  keys.type("N\r4 6\r\r1\r\r ").type("S");
  runTestStatistics(con);
  EXPECT_TRUE(keys.scriptDone());
  // These two bytes are the empty line sent before the table.
  EXPECT_EQ(printed.bytes, "\r\n");  // nothing after the S
  EXPECT_EQ(h.terminal.beeps, 1);
}

}  // namespace
}  // namespace quorvel
