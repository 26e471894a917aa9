/*
 * Checks the grade editor mostly from the outside: each scenario writes a small class to files,
 * queues a keyboard script, runs the whole grade section and compares screen cells, beeps and file
 * bytes. Functions given to then run at their place in the script, so they see the screen as it
 * stands between two answers. The script must match the prompts one for one; an extra or absent
 * question puts all later keys out of step. The last test calls buildColumnView directly.
 */
#include "pgrades/grade_editor.h"

#include <gtest/gtest.h>

#include <map>

#include "base/failure.h"
#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using Files = std::map<std::string, std::string>;

using fixture::entry;

// A period-1 result field: the average and four blanks, or six blanks.
std::string result(std::optional<int> average) {
  // These 6 bytes follow the 300 bytes of entries. A period thus takes 306 bytes, which puts the
  // examination result at 2 × 306 = 612.
  return average ? int16Bytes(*average) + "    " : std::string(6, ' ');
}

// Code 0 makes these extended keys, recognised by their scan code alone.
const Key kUp{0, scan::kUp};
const Key kDown{0, scan::kDown};

// Class 3: ADAMS with marks in both columns, BAKER with one in column 2
// only, CRUZ without marks. Descriptions 2 and 3 name the columns.
class GradeEditorScenario : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
    // In a heading the third value is the number of the description; in a student's entry it is
    // the mark.
    fixture::setHeadings(3, 1, {entry("9/21", 'T', 2, 1.0f), entry("10/3", 'Q', 3, 1.0f)});
    fixture::setEntries(3, 1, 1, {entry("9/21", 'T', 85, 1.0f), entry("10/3", 'Q', 75, 1.0f)}, 80);
    fixture::setEntries(3, 2, 1, {entry("10/3", 'Q', 60, 1.0f)}, 60);
    // The file starts with a 60-byte record whose first two bytes hold the number of the last
    // record. It counts itself, so two descriptions are numbers 2 and 3 and the count is 3.
    writeFileBytes("NOTES3.GDS",
                   int16Bytes(3) + std::string(58, '\0') + note("TEST") + note("QUIZ"));
    // Snapshots taken before the run. Tests patch the bytes they expect to change into a copy, so
    // a stray write elsewhere in the record shows up too.
    title = fixture::titleRecord(3);
    for (int line = 1; line <= 3; ++line) {
      before[line] = fixture::gradeRecordOf(3, line);
      rosterBefore[line] = fixture::rosterAt(3, line).bytes;
    }
  }
  static std::string note(const std::string& text) {
    // 57 characters of text and 3 zero bytes make one 60-byte record.
    return text + std::string(57 - text.size(), ' ') + std::string(3, '\0');
  }
  // Menu A period 1, class 3, Menu B choice 5, the student editor, `line`.
  void editLine(const char* line) { keys.type("1").type("3\r").type("5").type("1\r").type(line); }
  // Leaves the student screen, the editor, Menu B and the grade section.
  void leave() { keys.type("X").type("\r").type("X"); }
  void run() {
    runGradeSection(con);
    // Unused keys would mean that a prompt the test counted on never came.
    EXPECT_TRUE(keys.scriptDone());
  }
  int tonesOf(int hz) const {
    int n = 0;
    for (const Tone& t : keys.tones) n += t.hz == hz;
    return n;
  }
  std::string title;
  // Indexed by student line, 1 to 3; element 0 stays empty.
  std::string before[4];
  std::string rosterBefore[4];
};

// Follows one mark from 85 to 90. The column stays the same, so the entry keeps slot 1 and neither
// the title line nor the descriptions may change.
TEST_F(GradeEditorScenario, ChangingAMarkKeepsTheEntryAndRecomputesTheAverage) {
  editLine("1\r");
  keys.then([&] {
        EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  1 ADAMS,JOHN    ");
        EXPECT_EQ(screen.text(16, 58, 16), " AVERAGE =  80  ");
        EXPECT_EQ(screen.cell(16, 58).bg, 4);
        // 25 columns less the 2 in use leaves 23.
        EXPECT_EQ(screen.text(22, 42, 36), "\xBAgrade sheet.23 are still available\xBA");
        EXPECT_EQ(screen.cell(22, 55).fg, 4);
        EXPECT_EQ(screen.text(21, 20, 2), "? ");
      })
      .type("1\r")
      .then([&] {
        EXPECT_EQ(screen.text(15, 1, 55),
                  "                     ENTER NEW DATA FOR ITEM NUMBER  1 ");
        EXPECT_EQ(screen.text(20, 1, 18), " 4.  change grade ");
      })
      .type("4\r")
      .type("90\r")
      .then([&] {
        // The average rounds the half up to 83, unlike wholeAnswer, which rounds halves to even.
        EXPECT_EQ(screen.text(16, 58, 16), " AVERAGE =  83  ");  // (90 + 75) / 2 = 82.5
        EXPECT_EQ(screen.text(7, 14, 3), " 90");
      });
  leave();
  run();
  std::string expected = before[1];
  // Slot 1 is bytes 0 to 11; the period's result begins at byte 300.
  expected.replace(0, 12, entry("9/21", 'T', 90, 1.0f));
  expected.replace(300, 6, result(83));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(expected));
  EXPECT_EQ(fixture::rosterAt(3, 1).bytes, rosterBefore[1]);
  EXPECT_EQ(fixture::titleRecord(3), title);
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(0, 2), int16Bytes(3));
  EXPECT_EQ(keys.beeps, 0);
}

// No heading exists for 10/20, so the change has to create column 3 and ask for its description.
// Mark and weight stay the same, and so does the average.
TEST_F(GradeEditorScenario, ALaterDateMovesTheEntryAndAddsAColumnWithADescription) {
  editLine("1\r");
  keys.type("1\r").type("1\r").type("10/20\r");
  // The description prompt writes over the grid rows, which is why the frame is checked again
  // after it.
  keys.then([&] { EXPECT_EQ(screen.text(7, 6, 40), "the list of grade descriptions. The limi"); })
      .type("MOVED TEST\r")
      .then([&] {
        EXPECT_EQ(screen.text(22, 55, 2), "22");  // one free column used
        EXPECT_EQ(screen.text(2, 5, 9), " Index #\xBA");
        EXPECT_EQ(screen.cell(2, 14).fg, 3);   // no mark in column 1 any more
        // Column 3 begins at screen column 14 + 4 × 2 = 22.
        EXPECT_EQ(screen.cell(2, 22).fg, 15);  // column 3 holds it
        EXPECT_EQ(screen.text(3, 22, 3), " 10");
        EXPECT_EQ(screen.text(4, 22, 3), " 20");
        EXPECT_EQ(screen.text(5, 22, 3), "  T");
      });
  leave();
  run();
  std::string expected = before[1];
  // The entry moves from slot 1 to slot 2, behind the one of 10/3, and the entry count stays 2.
  expected.replace(0, 24, entry("10/3", 'Q', 75, 1.0f) + entry("10/20", 'T', 85, 1.0f));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(expected));  // average 80 still
  std::string newTitle = title;
  // The third heading starts at byte 24 and carries description 4, the record just added; the
  // column count at byte 300 becomes 3.
  newTitle.replace(24, 12, entry("10/20", 'T', 4, 1.0f));
  newTitle.replace(300, 2, int16Bytes(3));
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(newTitle));
  EXPECT_EQ(fileBytes("NOTES3.GDS"), int16Bytes(4) + std::string(58, '\0') + note("TEST") +
                                         note("QUIZ") + note("MOVED TEST"));
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(1), 2);
}

// BAKER's only mark is in column 2 but in slot 1. Typing 2 must therefore clear the first 12 bytes
// of his record, while the heading remains for the rest of the class.
TEST_F(GradeEditorScenario, DeletingTheOnlyMarkBlanksTheAverageAndKeepsTheColumn) {
  editLine("2\r");
  keys.type("-1\r").type("2\r").then([&] {
    EXPECT_EQ(screen.text(16, 58, 15), " AVERAGE =     ");
    // The index of column 2, at screen column 18, falls back to the colour of an empty column.
    EXPECT_EQ(screen.cell(2, 18).fg, 3);
  });
  leave();
  run();
  std::string expected = before[2];
  expected.replace(0, 12, std::string(12, ' '));
  expected.replace(300, 6, result(std::nullopt));
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 2)), visible(expected));
  EXPECT_EQ(fixture::rosterAt(3, 2).entries(1), 0);
  EXPECT_EQ(fixture::titleRecord(3), title);
}

// Tells silent refusals from beeping ones. A bad index number just shows the screen again, while
// the two deletions, the selection 7 and the empty change beep, four in all.
TEST_F(GradeEditorScenario, AColumnWithoutAMarkOrANumberNamingNoColumnChangesNothing) {
  editLine("2\r");
  keys.type("1\r");                         // no mark in column 1: shown again
  keys.type("3\r");                         // column 3 does not exist
  // Too large for an int; wholeAnswer turns it into 26 before it can index anything.
  keys.type("99999999999999999999\r");      // huge
  keys.type("-1\r").type("1\r");            // deleting where he has no mark beeps
  keys.type("-1\r").type("1e30\r");         // so does a huge column
  keys.type("2\r").type("7\r");             // a selection outside 1-4 beeps
  keys.type("2\r").type("4\r").type("\r");  // so does an empty change
  keys.then([&] { EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  2 BAKER,MARY    "); });
  leave();
  run();
  EXPECT_EQ(keys.beeps, 4);
  for (int line = 1; line <= 3; ++line) {
    // Compared as raw bytes: even rewriting a record with different padding would fail.
    EXPECT_EQ(fixture::gradeRecordOf(3, line), before[line]) << line;
    EXPECT_EQ(fixture::rosterAt(3, line).bytes, rosterBefore[line]) << line;
  }
  EXPECT_EQ(fixture::titleRecord(3), title);
}

// Runs ten refusals in a row on the same entry. Nothing is stored in between, so each case starts
// from the same 9/21 test with weight 1 and mark 85.
TEST_F(GradeEditorScenario, RefusedChangesStoreNothing) {
  editLine("1\r");
  struct Case {
    const char* selection;
    const char* answer;
    int beeps;
  } cases[] = {
      {"1\r", "9/21\r", 0},    // the same date
      {"1\r", "13/5\r", 1},    // not a date (the check beeps)
      {"1\r", "010/05\r", 1},  // longer than the date field
      {"2\r", "T\r", 1},       // the same identifier
      {"3\r", "0\r", 1},      {"3\r", "1000\r", 1},
      {"3\r", "-2\r", 1},     {"3\r", "999.99999\r", 1},  // 1000 as a 4-byte real
      {"4\r", "40000\r", 1},                              // no 2-byte integer
      {"4\r", "8224\r", 1},                               // reads back as no mark
  };
  int beeps = 0;
  for (const Case& c : cases) {
    // A refusal returns to the student screen, so each case has to pick index 1 again.
    keys.type("1\r").type(c.selection).type(c.answer);
    beeps += c.beeps;
  }
  leave();
  // Read after the script is queued but before it runs, so the difference covers the pauses of the
  // run.
  const double start = keys.clock;
  run();
  EXPECT_EQ(keys.beeps, beeps);
  // Two dates are refused, 13/5 and 010/05, for 2 × 3 seconds; the unchanged date returns without
  // a pause.
  EXPECT_GE(keys.clock - start, 6);  // each refused date is shown for 3 seconds
  EXPECT_EQ(fixture::gradeRecordOf(3, 1), before[1]);
  EXPECT_EQ(fixture::titleRecord(3), title);
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(0, 2), int16Bytes(3));
}

// Shows that a changed entry looks for a matching heading before a new one is made. Only the first
// of two equal changes may add a column and a description.
TEST_F(GradeEditorScenario, IdentifierAndWeightChangesFindAnExistingColumn) {
  // BAKER's 10/3 quiz becomes weight 2.5 (a new column), then ADAMS's gets
  // the same weight and lands in that column without a description.
  editLine("2\r");
  keys.type("2\r").type("3\r").type("2.5\r").type("WEIGHTED QUIZ\r");
  // The up arrow goes from BAKER to ADAMS. No description follows the weight; if one were asked
  // for, the next keys would answer it instead.
  keys.type(kUp).type("2\r").type("3\r").type("2.5\r");
  leave();
  run();
  std::string newTitle = title;
  newTitle.replace(24, 12, entry("10/3", 'Q', 4, 2.5f));
  // Three columns, not four, after two changes.
  newTitle.replace(300, 2, int16Bytes(3));
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(newTitle));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(0, 12), entry("10/3", 'Q', 60, 2.5f));
  std::string expected = before[1];
  expected.replace(12, 12, entry("10/3", 'Q', 75, 2.5f));
  expected.replace(300, 6, result(78));  // (85 + 187.5) / 3.5 = 77.9
  EXPECT_EQ(visible(fixture::gradeRecordOf(3, 1)), visible(expected));
  EXPECT_EQ(fileBytes("NOTES3.GDS").substr(0, 2), int16Bytes(4));
}

// Takes a weight near the upper limit through a full round: stored, files closed and reopened,
// shown in the editor and then in the viewing screen.
TEST_F(GradeEditorScenario, AnyWeightTheEditorTakesIsReadBackByEveryOperation) {
  // 999.5 is taken (above 0, below 1000) and makes a new column; Menu B and
  // the editor then open the period with it.
  editLine("1\r");
  keys.type("1\r").type("3\r").type("999.5\r").type("HEAVY TEST\r");
  // Leaving closes the files, so what follows reads the weight from disk and not from memory.
  keys.type("X").type("\r");  // back to Menu B, the files reopened
  keys.type("5").type("1\r").type("1\r").then([&] {
    EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  1 ADAMS,JOHN    ");
    EXPECT_EQ(screen.cell(2, 14).fg, 3);   // column 1 holds no mark of his now
    // The new heading goes behind the other 9/21 test and before 10/3, which makes it column 2.
    EXPECT_EQ(screen.cell(2, 18).fg, 15);  // column 2, the new one, holds it
    // The 3-character cell cuts 999.5; the viewing screen below has room for all of it.
    EXPECT_EQ(screen.text(6, 18, 3), "999");
    EXPECT_EQ(screen.text(7, 18, 3), " 85");
    // (85 × 999.5 + 75) / 1000.5 = 84.99, so the heavy test practically decides the average.
    EXPECT_EQ(screen.text(16, 58, 16), " AVERAGE =  85  ");
  });
  keys.type("X").type("\r").type("4").type("1\r");  // viewing reads it too
  keys.then([&] { EXPECT_EQ(screen.text(4, 4, 13), "9/21  T 999.5"); });
  keys.type("X").type("\r").type("X");
  run();
  EXPECT_EQ(fixture::titleRecord(3).substr(12, 12), entry("9/21", 'T', 4, 999.5f));
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(0, 12), entry("9/21", 'T', 85, 999.5f));
}

// Date, identifier and weight together tell columns apart. Each of the three changes alters just
// one of them and would land on a column ADAMS already has, so each must beep before anything is
// removed.
TEST_F(GradeEditorScenario, AChangeIntoAColumnHeHoldsIsRefusedAndEveryMarkStaysWhereItWas) {
  // ADAMS holds both 9/21 tests (weights 1 and 2) and both 10/3 items (Q
  // and T): a new weight, identifier or date of one of them would give him
  // the other's column twice.
  fixture::setHeadings(3, 1,
                       {entry("9/21", 'T', 2, 1.0f), entry("9/21", 'T', std::nullopt, 2.0f),
                        entry("10/3", 'Q', 3, 1.0f), entry("10/3", 'T', std::nullopt, 1.0f)});
  fixture::setEntries(3, 1, 1,
                      {entry("9/21", 'T', 85, 1.0f), entry("9/21", 'T', 95, 2.0f),
                       entry("10/3", 'Q', 75, 1.0f), entry("10/3", 'T', 65, 1.0f)},
                      83);
  // Copies of all three files, compared in the middle of the run, before the title-line change
  // below alters them on purpose.
  const Files files = {{"GRADE3.GDS", fileBytes("GRADE3.GDS")},
                       {"CLASS3.GDS", fileBytes("CLASS3.GDS")},
                       {"NOTES3.GDS", fileBytes("NOTES3.GDS")}};
  editLine("1\r");
  keys.type("1\r").type("3\r").type("2\r");     // column 1's weight to 2
  keys.type("3\r").type("2\r").type("T\r");     // column 3's identifier to T
  keys.type("4\r").type("1\r").type("9/21\r");  // column 4's date to 9/21
  keys.then([&] {
    EXPECT_EQ(keys.beeps, 3);
    for (const auto& [name, bytes] : files) EXPECT_EQ(fileBytes(name), bytes) << name;
    EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  1 ADAMS,JOHN    ");  // his screen again
  });
  // Then the first 9/21 heading moves to 9/23: his mark of it alone follows.
  keys.type("X").type("\r").type("5").type("2\r").type("1\r");
  // The new date, identifier and weight of heading 1, each answered in turn.
  keys.type("9/23\r").type("T\r").type("1\r").type("\r").type("X");
  run();
  std::string adams = fixture::gradeRecordOf(3, 1);
  // The 85 moves behind the 95, because its date is now later. Only the mark of weight 1 follows
  // the heading; the other 9/21 test stays put.
  EXPECT_EQ(visible(adams.substr(0, 48)),
            visible(entry("9/21", 'T', 95, 2.0f) + entry("9/23", 'T', 85, 1.0f) +
                    entry("10/3", 'Q', 75, 1.0f) + entry("10/3", 'T', 65, 1.0f)));
  // The same marks with the same weights, so the average is 83 as before.
  EXPECT_EQ(adams.substr(300, 6), result(83));
  // BAKER has no mark under the moved heading, so his record must come through unchanged.
  EXPECT_EQ(fixture::gradeRecordOf(3, 2), before[2]);
  EXPECT_EQ(fixture::rosterAt(3, 1).entries(1), 4);
}

// The full sheet: with no column free, only a mark can be changed. It is also the case that fills
// the lower half of the grid.
TEST_F(GradeEditorScenario, TwentyFiveColumnsRefuseNewHeadingsButTakeMarks) {
  std::vector<std::string> headings;
  for (int k = 1; k <= 25; ++k) headings.push_back(entry("9/" + std::to_string(k), 'T', 0, 1.0f));
  fixture::setHeadings(3, 1, headings);
  fixture::setEntries(3, 1, 1, {entry("9/1", 'T', 50, 1.0f), entry("9/25", 'T', 70, 1.0f)}, 60);
  const std::string full = fixture::titleRecord(3);
  editLine("1\r");
  keys.then([&] {
    EXPECT_EQ(screen.text(22, 55, 2), " 0");
    EXPECT_EQ(screen.cell(22, 56).fg, 20);  // blinking red
    EXPECT_EQ(screen.cell(22, 56).bg, 7);
    EXPECT_EQ(screen.cell(22, 57).fg, 0);
    // Column 25 is the tenth of the lower half: 14 + 4 × 9 = 50, with its index on row 9 and its
    // mark on row 14.
    EXPECT_EQ(screen.text(9, 50, 3), " 25");  // column 25 in the second half
    EXPECT_EQ(screen.cell(9, 50).fg, 15);
    EXPECT_EQ(screen.text(14, 50, 3), " 70");
    EXPECT_EQ(screen.text(8, 6, 5), "- - -");
  });
  // No new value is typed after these selections, because each is refused before the question is
  // asked.
  for (const char* selection : {"1\r", "2\r", "3\r"}) keys.type("1\r").type(selection);
  keys.type("25\r").type("4\r").type("100\r");
  leave();
  run();
  EXPECT_EQ(keys.beeps, 3);
  bool paired = false;
  for (size_t i = 0; i + 1 < keys.tones.size(); ++i) {
    // The two warning tones must follow each other directly; either one alone would not count.
    paired |= keys.tones[i] == Tone{1000, 5} && keys.tones[i + 1] == Tone{800, 2};
  }
  EXPECT_TRUE(paired);
  EXPECT_EQ(fixture::titleRecord(3), full);
  // Column 25 is the student's second entry, so the new mark is found in slot 2, bytes 12 to 23.
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(12, 12), entry("9/25", 'T', 100, 1.0f));
  // (50 + 100) / 2 = 75.
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(300, 6), result(75));
}

TEST_F(GradeEditorScenario, TheArrowsWrapAtTheFirstAndLastStudentWithTheirTones) {
  editLine("1\r");
  keys.type(kUp).then([&] {
    EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  3 CRUZ,ANA      ");
    EXPECT_EQ(screen.text(16, 58, 15), " AVERAGE =     ");
    // The frame is not redrawn between students, so the cells themselves have to be blanked.
    EXPECT_EQ(screen.text(7, 14, 3), "   ");  // ADAMS's marks are gone
  });
  keys.type(kDown).then([&] { EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  1 ADAMS,JOHN    "); });
  keys.type(kDown).then([&] { EXPECT_EQ(screen.text(1, 1, 27), "STUDENT #  2 BAKER,MARY    "); });
  leave();
  run();
  std::vector<Tone> wraps;
  for (const Tone& t : keys.tones) {
    // Other tones may sound during the run; only these two belong to the wrap.
    if (t.hz == 300 || t.hz == 400) wraps.push_back(t);
  }
  EXPECT_EQ(wraps, (std::vector<Tone>{{400, 0.5}, {300, 0.5}}));
}

TEST_F(GradeEditorScenario, LineNumbersOutsideTheClassWrap) {
  editLine("1e30\r");
  keys.then([&] { EXPECT_EQ(screen.text(1, 1, 13), "STUDENT #  1 "); }).type("X");
  // The X before it leads back to the line prompt, where this second number is typed.
  keys.type("-7\r").then([&] { EXPECT_EQ(screen.text(1, 1, 13), "STUDENT #  3 "); });
  leave();
  run();
  EXPECT_EQ(tonesOf(300), 1);
  EXPECT_EQ(tonesOf(400), 1);
}

// Period 3 has a single mark per student and no grid. The editor asks for it once and returns to
// the line prompt by itself.
TEST_F(GradeEditorScenario, TheFinalExaminationAsksEachChosenStudentsMark) {
  fixture::setMark(3, 1, 3, 88);
  keys.type("3").type("3\r").type("5");  // no sub-menu for the examination
  keys.type("1\r").then([&] {
    EXPECT_EQ(screen.text(1, 1, 44), "STUDENT #  1 ADAMS,JOHN    FINAL EXAM =  88 ");
    // The name line takes 27 characters, so the label begins at column 28 and the old mark after
    // it at 41.
    EXPECT_EQ(screen.cell(1, 28).fg, 6);
    EXPECT_EQ(screen.cell(1, 41).fg, 7);
    EXPECT_EQ(screen.text(2, 1, 40), "ENTER THE SAME OR A DIFFERENT GRADE ... ");
    EXPECT_EQ(screen.text(19, 5, 45), "ENTER THE GRADE FOR STUDENT  1 ADAMS,JOHN    ");
  });
  keys.type("\r");  // ENTER deletes his mark
  keys.type("2\r").type("91.5\r");
  // There is no student screen to leave here, so ENTER at the line prompt and X in Menu B are
  // enough, without the extra X of leave.
  keys.type("\r").type("X");
  run();
  // The examination result sits at byte 612, behind two periods of 306 bytes.
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(612, 6), std::string(6, ' '));
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(612, 6), int16Bytes(92) + "    ");
  // Nothing in front of the result may change: both marking periods lie in those 612 bytes.
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(0, 612), before[2].substr(0, 612));
}

// The answer 3 comes back from wholeAnswer as 3, one above the highest choice, and so stands for
// any unknown answer.
TEST_F(GradeEditorScenario, TheSubMenuLeavesForMenuBOnAnyOtherAnswer) {
  keys.type("1").type("3\r").type("5").then([&] {
    EXPECT_EQ(screen.text(8, 18, 40), "(1) EDIT ENTRIES FOR INDIVIDUAL STUDENTS");
    EXPECT_EQ(screen.text(13, 5, 15), "(changes in the");
    EXPECT_EQ(screen.cell(13, 20).fg, 7);  // " title"
    EXPECT_EQ(screen.text(18, 39, 2), "? ");
  });
  keys.type("3\r").then(
      [&] { EXPECT_EQ(screen.text(3, 20, 38), "*****GRADES***  MENU B  ***GRADES*****"); });
  keys.type("X");
  run();
}

// A period holds at most 25 entries, so a count of 26 has to stop the run before it is used as a
// slot range.
TEST_F(GradeEditorScenario, ADamagedEntryCountIsReportedAndNothingWritten) {
  StudentRecord r = fixture::rosterAt(3, 2);
  r.setEntries(1, 26);
  // Record 2 of the roster file is BAKER; ADAMS stays intact so that the editor opens normally
  // first.
  fixture::writeRecord("CLASS3.GDS", 50, 2, r.bytes);
  const std::string grades = fileBytes("GRADE3.GDS");
  const std::string roster = fileBytes("CLASS3.GDS");
  editLine("1\r");
  keys.type(kDown);
  try {
    // Called directly instead of through run, since the failure ends the section before the script
    // is finished.
    runGradeSection(con);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("damaged file CLASS3.GDS"), std::string::npos) << f.what();
  }
  EXPECT_EQ(fileBytes("GRADE3.GDS"), grades);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), roster);
}

// Matches by hand-made areas instead of files. Headings and entries differ in their third value
// throughout, so a match must not depend on it.
TEST(ColumnViewTest, EachColumnTakesTheFirstSameEntryOfTheStudent) {
  const std::string headings = entry("9/21", 'T', 2, 1.0f) + entry("9/21", 'T', 3, 2.0f) +
                               entry("10/3", 'Q', 4, 1.0f) + std::string(264, ' ');
  // The 10/3 entry appears twice to show that the lower slot wins. The rest is zero bytes, which
  // would be noticed if the function copied them instead of filling with blanks.
  const std::string own = entry("9/21", 'T', 70, 2.0f) + entry("10/3", 'Q', 60, 1.0f) +
                          entry("10/3", 'Q', 99, 1.0f) + std::string(264, '\0');
  ColumnView view = buildColumnView(headings, 3, own, 3);
  EXPECT_EQ(view.area.size(), 300u);
  EXPECT_EQ(view.area.substr(0, 36),
            std::string(12, ' ') + entry("9/21", 'T', 70, 2.0f) + entry("10/3", 'Q', 60, 1.0f));
  EXPECT_EQ(view.area.substr(36), std::string(264, ' '));
  // Column 1 has no match because the weight differs, 1 against 2; columns 2 and 3 take slots 1
  // and 2, and column 4 lies past the count of headings.
  EXPECT_EQ((std::vector<int>(view.slotOf.begin() + 1, view.slotOf.begin() + 5)),
            (std::vector<int>{0, 1, 2, 0}));
  // Entries past the count are not looked at.
  view = buildColumnView(headings, 3, own, 1);
  // The 10/3 entries are still in the area, but with a count of 1 only slot 1 is considered.
  EXPECT_EQ(view.slotOf[3], 0);
}

}  // namespace
}  // namespace quorvel
