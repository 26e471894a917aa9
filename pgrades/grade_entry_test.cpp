/*
 * Plays scripted keys through the whole grade section and then compares the bytes left in the
 * record files, along with beeps, tones, screen text and time on the scripted clock. The scenario
 * classes write class 3 with three students, start() types the way to a choice, and run() plays
 * the script; checks inside then() run at their place among the keys. The order of keys matters,
 * since a question added or dropped shifts the answers after it. Expected records are built from
 * literal entries by the helpers below.
 */
#include "pgrades/grade_entry.h"

#include <gtest/gtest.h>

#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "pgrades/marks.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;

// A new student's grade record (result fields blank) with period-1 entries
// and average.
std::string studentRecord(const std::vector<std::string>& entries, std::optional<int> average) {
  // A record has 640 bytes: 25 entries of 12 bytes for period 1, its average at 300, the period 2
  // entries from 306, their average at 606 and the examination mark at 612. More than 25 entries
  // would run into the average.
  std::string r(640, '\0');
  for (size_t i = 0; i < entries.size(); ++i) r.replace(i * 12, 12, entries[i]);
  // A result field is a 16-bit number with four blanks after it, or six blanks when there is no
  // result.
  r.replace(300, 6, average ? int16Bytes(*average) + "    " : "      ");
  r.replace(606, 6, "      ");
  r.replace(612, 6, "      ");
  return r;
}

// Record 1 with period-1 headings.
std::string titleRecord(const std::vector<std::string>& headings) {
  std::string r(640, '\0');
  for (size_t i = 0; i < headings.size(); ++i) r.replace(i * 12, 12, headings[i]);
  // The title record shares the layout, but 300 and 606 hold the column counts, and a count of
  // zero is written as a number, not left blank.
  r.replace(300, 6, int16Bytes(static_cast<int>(headings.size())) + "    ");
  r.replace(606, 6, int16Bytes(0) + "    ");
  r.replace(612, 6, int16Bytes(0) + "    ");
  return r;
}

std::string noteRecord(const std::string& text) {
  // 57 characters of text padded with blanks and 3 zero bytes make the 60 of a record. The text
  // must not exceed 57, or the subtraction wraps round.
  std::string r = text + std::string(57 - text.size(), ' ') + std::string(3, '\0');
  return r;
}

// The rule for ties depends on the mode: as percents 85.5 and 86.5 both give 86, but 1 of 8 points
// is 12.5 percent and gives 13. 17 of 30 is 56.67 and gives 57. Marks above 100 are accepted.
TEST(ConvertMarkTest, PercentsRoundHalfEvenAndRawScoresHalfUp) {
  struct Case {
    double answer;
    int mode, points;
    int mark;
  } cases[] = {{85.5, 1, 0, 86}, {86.5, 1, 0, 86}, {0.5, 1, 0, 0},   {17, 2, 20, 85},
               {17, 2, 30, 57},  {1, 2, 8, 13},    {120, 1, 0, 120}, {32767, 1, 0, 32767}};
  for (const Case& c : cases) {
    EXPECT_EQ(convertMark(c.answer, c.mode, c.points), c.mark) << c.answer << "/" << c.points;
  }
  EXPECT_EQ(convertMark(32768, 1, 0), std::nullopt);
  // 8224 is 0x2020, the same two bytes as two blanks, and a blank field stands for no mark.
  EXPECT_EQ(convertMark(8224, 1, 0), std::nullopt);  // reads back as no mark
  EXPECT_EQ(convertMark(500, 2, 1), std::nullopt);   // 50000 percent
  EXPECT_EQ(convertMark(1e10, 1, 0), std::nullopt);
}

// The class starts with no headings and no descriptions, so the first new description gets record
// 2.
class GradeEntryScenario : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
  }
  // Menu A: period, class 3, then Menu B `choice`.
  void start(const char* period, const char* choice) { keys.type(period).type("3\r").type(choice); }
  // The scriptDone check catches keys left over, which would mean that a question was not asked
  // where the test expected it.
  void run() {
    runGradeSection(con);
    EXPECT_TRUE(keys.scriptDone());
  }
  // Counts the tones of one pitch; the tests use 100 Hz to count mark prompts and 900 Hz for the
  // existing-grade message.
  int tonesOf(int hz) {
    int n = 0;
    for (const Tone& t : keys.tones) n += t.hz == hz;
    return n;
  }
};

// Refused answers are asked again in their own rows: an identifier of two
// letters or with a comma, a mark with a comma; nothing moves down.
TEST_F(GradeEntryScenario, RefusedAnswersAreAskedAgainInTheirPlace) {
  start("1", "1");
  // AB and XY are refused by askHeading with a beep, while A,B is turned back inside askTyped with
  // the redo message and no beep.
  keys.type("9/21\r").type("AB\r").type("XY\r").type("A,B\r");
  keys.then([&] {
        EXPECT_EQ(screen.rowText(10), "     ENTER A SINGLE LETTER TO IDENTIFY THE WORK  .....");
        EXPECT_EQ(screen.rowText(11).substr(0, 16), "     EG.  T - TE");
        EXPECT_EQ(screen.cursorRow(), 11);
        EXPECT_EQ(screen.rowText(12), "?Redo from start");
      })
      .type("T\r");
  keys.then([&] {
        EXPECT_EQ(screen.rowText(12), "");  // the message is gone
        EXPECT_EQ(screen.cursorRow(), 13);
        EXPECT_EQ(screen.rowText(13).substr(0, 11), "     WEIGHT");
      })
      .type("10\r")
      .type("CHAPTER 1 TEST\r");
  // Raw scores with 20 possible points, so the 17 typed further down becomes 85.
  keys.type("2\r").type("20\r").type("N\r");
  keys.type("8,5\r")
      .then([&] {
        EXPECT_EQ(screen.text(19, 5, 45), "ENTER THE GRADE FOR STUDENT  1 ADAMS,JOHN    ");
        EXPECT_EQ(screen.rowText(19).substr(51), "?");
        EXPECT_EQ(screen.cursorRow(), 19);
        EXPECT_EQ(screen.cursorColumn(), 54);
        EXPECT_EQ(screen.rowText(20), "?Redo from start");
      })
      .type("17\r")
      .type("\r")
      .type("\r")
      .type("X");
  run();
  EXPECT_EQ(fixture::gradeRecordOf(3, 1), studentRecord({entry("9/21", 'T', 85, 10.0f)}, 85));
  EXPECT_EQ(keys.beeps, 2);  // the two identifiers of two letters
}

TEST_F(GradeEntryScenario, ANewColumnStoresEachMarkAndItsHeading) {
  start("1", "1");
  // The comma in the description must be kept, unlike one in an identifier or a mark.
  keys.type("9/21\r").type("T\r").type("10\r").type("CHAPTER 1 TEST, PART A\r");
  keys.type("2\r").type("20\r").type("N\r");
  // 17 of 20 gives 85, and 18.5 of 20 is 92.5, which rounds up to 93. The student between them
  // gets Enter and so no entry.
  keys.then([&] {
        EXPECT_EQ(screen.text(19, 5, 45), "ENTER THE GRADE FOR STUDENT  1 ADAMS,JOHN    ");
        EXPECT_EQ(screen.cell(19, 33).bg, 1);
        EXPECT_EQ(screen.text(18, 10, 50), "ENTER A SCORE OR  ...  JUST HIT ENTER FOR NO GRADE");
      })
      .type("17\r")
      .type("\r")
      .type("18.5\r")
      .type("X");
  run();

  // In a heading the value 2 is the number of the description record, not a mark.
  const std::string heading = entry("9/21", 'T', 2, 10.0f);
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(titleRecord({heading})));
  EXPECT_EQ(fixture::gradeRecordOf(3, 1), studentRecord({entry("9/21", 'T', 85, 10.0f)}, 85));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), studentRecord({}, std::nullopt));
  EXPECT_EQ(fixture::gradeRecordOf(3, 3), studentRecord({entry("9/21", 'T', 93, 10.0f)}, 93));
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(1), 1);
  EXPECT_EQ(fixture::rosterAt(3, 2).entries(1), 0);
  EXPECT_EQ(fixture::rosterAt(3, 3).entries(1), 1);
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(2), 0);
  EXPECT_EQ(fileBytes("NOTES3.GDS"),
            int16Bytes(2) + std::string(58, '\0') + noteRecord("CHAPTER 1 TEST, PART A"));
  EXPECT_EQ(tonesOf(100), 3);  // one prompt per student
}

TEST_F(GradeEntryScenario, TheSameGradeForAllIsAskedOnce) {
  start("2", "1");
  // Enter answers both the identifier and the description here, and a small y is enough to choose
  // one grade for all.
  keys.type("10/5\r").type("\r").type("3\r").type("\r").type("1\r").type("y\r");
  keys.then([&] {
        EXPECT_EQ(screen.text(19, 33, 17), "     ALL STUDENTS");
        EXPECT_EQ(screen.cell(19, 33).bg, 1);
      })
      .type("88\r")
      .type("X");
  run();
  EXPECT_EQ(tonesOf(100), 1);
  const std::string e = entry("10/5", ' ', 88, 3.0f);
  for (int line = 1; line <= 3; ++line) {
    std::string g = fixture::gradeRecordOf(3, line);
    // Byte 306 is the first entry of period 2, so a mark filed under period 1 would fail here.
    EXPECT_EQ(g.substr(306, 12), e) << line;
    EXPECT_EQ(g.substr(606, 6), int16Bytes(88) + "    ") << line;
    EXPECT_EQ(fixture::rosterAt(3, line).entries(2), 1);
  }
  // The empty identifier is stored as a space, and the empty description has still taken record 2.
  EXPECT_EQ(fixture::titleRecord(3).substr(306, 12), entry("10/5", ' ', 2, 3.0f));
  EXPECT_EQ(fixture::titleRecord(3).substr(606, 2), int16Bytes(1));
}

TEST_F(GradeEntryScenario, EnterForAllStoresNothingButUsesTheDescription) {
  start("1", "1");
  keys.type("9/21\r").type("T\r").type("10\r").type("NOTHING\r").type("1\r").type("Y\r");
  keys.type("\r").type("X");
  run();
  // The heading goes in only along with a mark, so the title line stays empty here.
  EXPECT_EQ(fixture::titleRecord(3), titleRecord({}));
  for (int line = 1; line <= 3; ++line) {
    EXPECT_EQ(fixture::gradeRecordOf(3, line), studentRecord({}, std::nullopt));
    EXPECT_EQ(fixture::rosterAt(3, line).entries(1), 0);
  }
  // The description was stored before the marks were asked, so its number is used up although no
  // heading names it.
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(0, 2), int16Bytes(2));
  EXPECT_EQ(tonesOf(100), 1);
}

TEST_F(GradeEntryScenario, AnEarlierItemGoesFirstInTheTitleAndEachList) {
  const std::string h1 = entry("9/21", 'T', 2, 10.0f);
  const std::string h2 = entry("10/3", 'Q', 3, 1.0f);
  fixture::setHeadings(3, 1, {h1, h2});
  // The stored averages are weighted: (80 x 10 + 100 x 1) / 11 = 81.8, kept as 82.
  fixture::setEntries(3, 1, 1, {entry("9/21", 'T', 80, 10.0f), entry("10/3", 'Q', 100, 1.0f)}, 82);
  fixture::setEntries(3, 2, 1, {entry("10/3", 'Q', 50, 1.0f)}, 50);
  // The counter agrees with the highest number in the headings, so the two new columns take
  // records 4 and 5.
  writeFileBytes("NOTES3.GDS", int16Bytes(3) + std::string(58, '\0'));
  start("1", "1");
  // 8/30 is before 9/21 in the school year; 10/3 again goes after 10/3.
  keys.type("8/30\r").type("P\r").type("2\r").type("SUMMER PAPER\r").type("1\r").type("N\r");
  keys.type("70\r").type("60\r").type("\r").type("1");
  keys.type("10/3\r").type("X\r").type("1\r").type("EXTRA\r").type("1\r").type("N\r");
  keys.type("5\r").type("\r").type("\r").type("X");
  run();
  const std::string h0 = entry("8/30", 'P', 4, 2.0f);
  const std::string h3 = entry("10/3", 'X', 5, 1.0f);
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(titleRecord({h0, h1, h2, h3})));
  EXPECT_EQ(fixture::gradeRecordOf(3, 1),
            studentRecord({entry("8/30", 'P', 70, 2.0f), entry("9/21", 'T', 80, 10.0f),
                           entry("10/3", 'Q', 100, 1.0f), entry("10/3", 'X', 5, 1.0f)},
                          // (140 + 800 + 100 + 5) / 14 = 74.6
                          75));
  // (60 x 2 + 50 x 1) / 3 = 56.7, so the average becomes 57.
  EXPECT_EQ(fixture::gradeRecordOf(3, 2),
            studentRecord({entry("8/30", 'P', 60, 2.0f), entry("10/3", 'Q', 50, 1.0f)}, 57));
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(1), 4);
  EXPECT_EQ(fixture::rosterAt(3, 2).entries(1), 2);
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(0, 2), int16Bytes(5));
  // Byte 240 is the start of record 5, after four records of 60 bytes.
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(240, 60), noteRecord("EXTRA"));
}

TEST_F(GradeEntryScenario, AFirstStudentWithoutAMarkDoesNotStopTheColumn) {
  start("1", "1");
  keys.type("11/2\r").type("Q\r").type("4\r").type("\r").type("1\r").type("N\r");
  keys.type("\r").type("64\r").type("71\r").type("X");
  run();
  EXPECT_EQ(fixture::titleRecord(3), titleRecord({entry("11/2", 'Q', 2, 4.0f)}));
  EXPECT_EQ(fixture::gradeRecordOf(3, 1), studentRecord({}, std::nullopt));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), studentRecord({entry("11/2", 'Q', 64, 4.0f)}, 64));
  EXPECT_EQ(fixture::gradeRecordOf(3, 3), studentRecord({entry("11/2", 'Q', 71, 4.0f)}, 71));
  EXPECT_EQ(keys.beeps, 0);
}

TEST_F(GradeEntryScenario, RefusedMarksAreAskedAgainAndNothingIsStored) {
  start("1", "1");
  keys.type("9/21\r").type("T\r").type("10\r").type("\r").type("1\r").type("N\r");
  // Each of these five beeps once. 40000 does not fit 16 bits and 8224 would read back as blank;
  // .0 is refused although .5, typed next, is accepted and rounds to 0.
  for (const char* bad : {"-5\r", "A\r", ".0\r", "40000\r", "8224\r"}) keys.type(bad);
  // 8223 is the mark just below the refused 8224, and 1e2 is read with its exponent as 100.
  keys.type(".5\r").type("8223\r").type("1e2\r").type("X");
  run();
  EXPECT_EQ(keys.beeps, 5);
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(0, 12), entry("9/21", 'T', 0, 10.0f));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(0, 12), entry("9/21", 'T', 8223, 10.0f));
  EXPECT_EQ(fixture::gradeRecordOf(3, 3).substr(0, 12), entry("9/21", 'T', 100, 10.0f));
}

// The script gives each question bad answers before a good one. Weight 2.9 is cut to 2, mode 3 is
// refused with a beep, and 0 possible points leads back to the mode question without one. The last
// mark, 3 of 4 points, gives 75, and the identifier keeps its small letter.
TEST_F(GradeEntryScenario, HeadingAnswersAreCheckedBeforeAnythingIsStored) {
  start("1", "1");
  keys.type("13/1\r")
      .then([&] {
        EXPECT_EQ(screen.rowText(10), "");  // the refusal was blanked after a while
        EXPECT_EQ(screen.text(8, 6, 39), "DATE IN FORM OF MONTH/DAY ..EG. 9/21 ? ");
      })
      .type("010/21\r")  // valid, but longer than the date field
      .type("\r")
      .type("10/21\r")
      .type("TT\r")
      .type("t\r")
      .type("0\r")
      .type("1000\r")
      .type("2.9\r")
      .type("D\r")
      .type("3\r")
      .type("2\r")
      .type("0\r")
      .type("2\r")
      .type("4\r")
      .type("N\r")
      .type("3\r")
      .type("\r")
      .type("\r")
      .type("X");
  run();
  EXPECT_EQ(keys.beeps, 3 + 1 + 2 + 1);  // three dates, the identifier, two weights, mode 3
  EXPECT_EQ(fixture::titleRecord(3).substr(0, 12), entry("10/21", 't', 2, 2.0f));
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(0, 12), entry("10/21", 't', 75, 2.0f));
}

TEST_F(GradeEntryScenario, ATitleDuplicateIsRefusedAndMenuAShown) {
  fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 10.0f)});
  const std::string title = fixture::titleRecord(3);
  start("1", "1");
  // No description is typed: the heading is refused straight after the weight, and the next screen
  // is Menu A.
  keys.type("9/21\r")
      .type("T\r")
      .type("10\r")
      .then([&] { EXPECT_EQ(screen.text(3, 20, 38), "*****GRADES***  MENU A  ***GRADES*****"); })
      .type("X");
  const double before = keys.clock;
  run();
  EXPECT_EQ(keys.beeps, 2);
  EXPECT_GE(keys.clock - before, 2);
  EXPECT_EQ(fixture::titleRecord(3), title);
  // The description file is still empty, since the duplicate is caught before a record is used.
  EXPECT_EQ(fileBytes("NOTES3.GDS"), "");
  EXPECT_EQ(fixture::gradeRecordOf(3, 1), studentRecord({}, std::nullopt));
}

TEST_F(GradeEntryScenario, TwentyFiveColumnsRefuseANewColumn) {
  std::vector<std::string> headings;
  for (int k = 1; k <= 25; ++k) headings.push_back(entry("9/" + std::to_string(k), 'T', 0, 1.0f));
  fixture::setHeadings(3, 1, headings);
  const std::string title = fixture::titleRecord(3);
  // With 25 columns choice 1 is refused before a heading is asked, so no heading answers follow.
  start("1", "1");
  keys.then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU A"); })  // Menu A is back
      .type("1")
      .type("3\r");
  // Choice 2 with a new heading is refused too, after the heading is typed.
  keys.type("2").type("1\r").type("10/1\r").type("T\r").type("1\r").type("1");
  // Column 9/7 exists, so choice 2 still takes a mark although the title line is full.
  keys.type("3\r").type("2").type("2\r").type("9/7\r").type("T\r").type("1\r");
  keys.type("1\r").type("64\r").type("X");
  const double before = keys.clock;
  run();
  EXPECT_EQ(keys.beeps, 2);
  // Two maximum messages, one from each choice, are held for 10 seconds each.
  EXPECT_GE(keys.clock - before, 20);
  EXPECT_EQ(fixture::titleRecord(3), title);
  EXPECT_EQ(fixture::gradeRecordOf(3, 1), studentRecord({}, std::nullopt));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), studentRecord({entry("9/7", 'T', 64, 1.0f)}, 64));
}

// Students 1 and 3 hold a mark in the one existing column and student 2 does not, so a test picks
// a taken or a free place by the line it types.
class SingleGradeScenario : public GradeEntryScenario {
 protected:
  void SetUp() override {
    GradeEntryScenario::SetUp();
    fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 10.0f)});
    fixture::setEntries(3, 1, 1, {entry("9/21", 'T', 85, 10.0f)}, 85);
    fixture::setEntries(3, 3, 1, {entry("9/21", 'T', 90, 10.0f)}, 90);
    writeFileBytes("NOTES3.GDS", int16Bytes(2) + std::string(58, '\0') + noteRecord("TEST"));
  }
};

TEST_F(SingleGradeScenario, AGradeInAnExistingColumnAsksNoDescription) {
  start("1", "2");
  keys.then([&] {
        EXPECT_EQ(screen.text(10, 1, 10), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD  ");
        EXPECT_EQ(screen.text(11, 31, 10), "CAUTION !!");
        EXPECT_EQ(screen.text(12, 42, 2), "24");
        EXPECT_EQ(screen.cell(12, 42).fg, 15);
        EXPECT_EQ(screen.cell(12, 44).fg, 3);
        EXPECT_EQ(screen.text(12, 44, 35), " AVAILABLE COLUMNS IN THE         \xBA");
        EXPECT_EQ(screen.text(15, 71, 8), "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
        EXPECT_EQ(screen.text(17, 1, 31), "TOTAL NUMBER OF STUDENTS =>  3 ");
      })
      .type("4\r")
      .type("2\r")
      .then([&] {
        EXPECT_EQ(screen.text(5, 10, 36), "ENTER NEW DATA FOR BAKER,MARY       ");
        EXPECT_EQ(screen.text(6, 10, 28), "JUST ENTER FOR DATE TO ABORT");
      })
      .type("9/21\r")
      .type("T\r")
      .type("10\r")
      .type("1\r")
      .type("77\r")
      .type("X");
  run();
  EXPECT_EQ(keys.beeps, 1);
  // One tone sounds before the box is drawn, so the comparison starts at the second.
  EXPECT_EQ((std::vector<Tone>(keys.tones.begin() + 1, keys.tones.begin() + 4)),
            (std::vector<Tone>{{500, 0.5}, {400, 0.5}, {800, 0.5}}));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), studentRecord({entry("9/21", 'T', 77, 10.0f)}, 77));
  EXPECT_EQ(fixture::rosterAt(3, 2).entries(1), 1);
  EXPECT_EQ(fixture::titleRecord(3), titleRecord({entry("9/21", 'T', 2, 10.0f)}));
  // 120 bytes are two records of 60, the counter and the old description: nothing was added.
  EXPECT_EQ(fileBytes("NOTES3.GDS").size(), 120u);
}

TEST_F(SingleGradeScenario, AGradeInANewColumnAddsTheHeading) {
  start("1", "2");
  keys.type("1\r").type("9/14\r").type("Q\r").type("5\r").type("POP QUIZ\r").type("1\r");
  keys.type("60\r").type("X");
  run();
  // 9/14 goes ahead of 9/21 but has the higher description number: numbers follow the order of
  // entry, not the date.
  EXPECT_EQ(fixture::titleRecord(3),
            titleRecord({entry("9/14", 'Q', 3, 5.0f), entry("9/21", 'T', 2, 10.0f)}));
  // (60 x 5 + 85 x 10) / 15 = 76.7, stored as 77.
  EXPECT_EQ(fixture::gradeRecordOf(3, 1),
            studentRecord({entry("9/14", 'Q', 60, 5.0f), entry("9/21", 'T', 85, 10.0f)}, 77));
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(1), 2);
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(120, 60), noteRecord("POP QUIZ"));
}

TEST_F(SingleGradeScenario, AnExistingGradeIsNotStoredTwice) {
  const std::string before = fixture::gradeRecordOf(3, 3);
  start("1", "2");
  // The mark 95 is asked for and typed before the existing grade is reported.
  keys.type("3\r").type("9/21\r").type("T\r").type("10\r").type("1\r").type("95\r").type("X");
  const double start = keys.clock;
  run();
  EXPECT_GE(keys.clock - start, 5);
  EXPECT_EQ(tonesOf(900), 1);
  EXPECT_EQ(fixture::gradeRecordOf(3, 3), before);
  EXPECT_EQ(fixture::rosterAt(3, 3).entries(1), 1);
}

TEST_F(SingleGradeScenario, AFullListTakesNoFurtherEntry) {
  std::vector<std::string> full;
  // Marks 1 to 25 of equal weight add up to 325 and average 13. None is dated 9/21, so the refusal
  // comes from the full list and not from an existing grade.
  for (int k = 1; k <= 25; ++k) full.push_back(entry("10/" + std::to_string(k), 'T', k, 1.0f));
  fixture::setEntries(3, 2, 1, full, 13);
  const std::string before = fixture::gradeRecordOf(3, 2);
  start("1", "2");
  keys.type("2\r").type("9/21\r").type("T\r").type("10\r").type("1\r").type("50\r").type("X");
  run();
  EXPECT_EQ(keys.beeps, 1);
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), before);
  EXPECT_EQ(fixture::rosterAt(3, 2).entries(1), 25);
}

TEST_F(SingleGradeScenario, ARefusedDateOrEnterEndsTheChoice) {
  start("1", "2");
  // Three tries: Enter for the date, an impossible date, and Enter for the student line. Only the
  // first two beep.
  keys.type("2\r").type("\r").type("2").type("2\r").type("9/40\r").type("2").type("\r").type("X");
  run();
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), studentRecord({}, std::nullopt));
  EXPECT_EQ(fixture::titleRecord(3), titleRecord({entry("9/21", 'T', 2, 10.0f)}));
  EXPECT_EQ(keys.beeps, 2);
}

TEST_F(GradeEntryScenario, ExamMarksReplaceOrEraseTheStoredMark) {
  std::string g = fixture::gradeRecordOf(3, 2);
  // The four bytes after the mark are given a value so that a change to them would show when the
  // mark is erased.
  g.replace(612, 6, int16Bytes(70) + std::string("\x00\x00\x80\x3f", 4));
  // Record 1 is the title line, so student 2 is in record 3.
  fixture::writeRecord("GRADE3.GDS", 640, 3, g);
  start("3", "1");
  // Mode 3 and 0 points are each asked again. With 40 points, 34 gives 85 and 30.2 gives 75.5,
  // which rounds up to 76.
  keys.type("3\r").type("2\r").type("0\r").type("40\r");
  keys.type("34\r").type("\r").type("30.2\r").type("X");
  run();
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(612, 6), int16Bytes(85) + "    ");
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(612, 6), std::string("  \x00\x00\x80\x3f", 6));
  EXPECT_EQ(fixture::gradeRecordOf(3, 3).substr(612, 6), int16Bytes(76) + "    ");
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(0, 300), std::string(300, '\0'));
}

TEST_F(GradeEntryScenario, AnExamMarkForOneStudentIsAPercent) {
  // The script has no answer about percents or raw scores, because a single examination mark is
  // taken as a percent. 88.5 is a tie and goes to the even 88.
  start("3", "2");
  keys.then([&] { EXPECT_EQ(screen.rowText(10), ""); })  // no caution box
      .type("3\r")
      .type("88.5\r")
      .type("X");
  run();
  EXPECT_EQ(fixture::gradeRecordOf(3, 3).substr(612, 6), int16Bytes(88) + "    ");
}

class HeldMessagesTest : public DataDirTest {};

// Messages shown for a while before the screen changes: where they stand
// while the program waits.
TEST_F(HeldMessagesTest, RefusalsStandWhereTheyBelongForTheirTime) {
  std::vector<std::string> columns;
  for (int k = 1; k <= 25; ++k) columns.push_back(entry("9/" + std::to_string(k), 'T', 0, 1.0f));
  // The length of the pause identifies the screen to check, so no earlier pause in the same script
  // may have the same length.
  struct Case {
    const char* what;
    std::vector<std::string> headings;
    std::vector<std::string> keys;
    double seconds;
    std::vector<std::pair<int, std::string>> rows;
    int colour;
    bool endsWaiting = false;  // the script ends while the program waits for a key
  } cases[] = {
      {"duplicate",
       {entry("9/21", 'T', 2, 10.0f)},
       {"1", "3\r", "1", "9/21\r", "T\r", "10\r", "X"},
       2,
       {{10, "         TITLE DUPLICATION TRY AGAIN"}},
       3},
      {"maximum",
       columns,
       {"1", "3\r", "1", "X"},
       10,
       {{10, "MAXIMUM NUMBER OF GRADES PREVIOUSLY ENTERED."},
        {11, ""},
        {12, "YOU MAY EDIT EXISTING GRADES (OPTION 5)"},
        {13, ""},
        {14, "USE OPTION 2 TO ENTER PREVIOUSLY OMITTED DATA ONLY. (NO NEW DATE-IDENT-WEIGHT)"}},
       7},
      {"existing grade",
       {entry("9/21", 'T', 2, 10.0f)},
       {"1", "3\r", "2", "1\r", "9/21\r", "T\r", "10\r", "1\r", "95\r", "X"},
       5,
       {{10, "         THIS ITEM IS AN EXISTING GRADE .. USE OPTION 5 TO CHANGE"}},
       3},
      {"invalid date",
       {},
       {"1", "3\r", "1", "9/32\r"},  // the date is asked again: the script ends there
       1.5,
       {{8, "     DATE IN FORM OF MONTH/DAY ..EG. 9/21 ? 9/32"}, {9, ""}, {10, "INVALID DATE"}},
       3,
       true},
      {"no columns to print",
       {},
       {"1", "3\r", "3", "N", "N", "P", "X"},
       3,
       {{10, std::string(32, ' ') + "NO GRADES YET"}},
       3},
  };
  for (const Case& c : cases) {
    // The class is written anew for each case, so headings set for one do not reach the next.
    fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY"});
    if (!c.headings.empty()) fixture::setHeadings(3, 1, c.headings);
    fixture::setEntries(3, 1, 1, {entry("9/21", 'T', 85, 10.0f)}, 85);
    fixture::WatchedConsole w;
    for (const std::string& k : c.keys) w.terminal.type(k);
    // Running out of keys throws ScriptExhausted, the expected end for the case where the date is
    // asked again.
    if (c.endsWaiting) {
      EXPECT_THROW(runGradeSection(w.con), ScriptExhausted) << c.what;
    } else {
      runGradeSection(w.con);
      EXPECT_TRUE(w.terminal.scriptDone()) << c.what;
    }
    const fixture::PauseWatcher::Shot* shot = nullptr;
    for (const auto& s : w.terminal.shots) {
      if (s.seconds == c.seconds && !shot) shot = &s;
    }
    ASSERT_NE(shot, nullptr) << c.what;
    for (const auto& [row, text] : c.rows) {
      EXPECT_EQ(shot->screen.rowText(row), text) << c.what << " row " << row;
    }
    // The colour is read at the first character that is not blank in the last listed row, so that
    // row must contain text.
    const int row = c.rows.back().first;
    const int column = static_cast<int>(shot->screen.rowText(row).find_first_not_of(' ')) + 1;
    EXPECT_EQ(shot->screen.cell(row, column).fg, c.colour) << c.what;
  }
}

}  // namespace
}  // namespace quorvel
