/*
 * Drives the descriptions menu through scripted keys, from Menu A down, and compares screens,
 * printer output and file bytes with expected values. Each scenario starts from class 3 with its
 * notes file and title line written fresh, and keeps copies of both to show what an edit left
 * alone. Key scripts are queued first and played when the grade section runs, so screen checks are
 * queued between the keys. Some tests damage the title line or remove the notes file before the
 * run.
 */
#include "pgrades/grade_descriptions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/failure.h"
#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using fixture::entry;

// One 60-byte record of the notes file: 57 bytes of text padded with blanks, then three zero
// bytes. The text must not exceed 57 characters, since the padding length is an unsigned
// difference.
std::string note(const std::string& text) {
  return text + std::string(57 - text.size(), ' ') + std::string(3, '\0');
}

const Key kUp{0, scan::kUp};
const Key kDown{0, scan::kDown};

// Three columns of period 1 with descriptions 2 to 4, one column of period
// 2 with description 5.
class DescriptionsScenario : public ScenarioTest {
 protected:
  void SetUp() override {
    ScenarioTest::SetUp();
    fixture::writeClass(3, {"ADAMS,JOHN"});
    fixture::setHeadings(
        3, 1,
        {entry("9/21", 'T', 2, 1.0f), entry("10/3", 'Q', 3, 1.0f), entry("10/20", 'P', 4, 2.0f)});
    fixture::setHeadings(3, 2, {entry("1/10", 'T', 5, 1.0f)});
    // Record 1 is the counter, here 5, the last record in use; the four notes after it are records
    // 2 to 5, at bytes 60, 120, 180 and 240.
    writeFileBytes("NOTES3.GDS", int16Bytes(5) + std::string(58, '\0') +
                                     note("CHAPTER 1 TEST, PART A") + note("QUIZ ON FRACTIONS") +
                                     note("BOOK REPORT") + note("SECOND PERIOD TEST"));
    notesBefore = fileBytes("NOTES3.GDS");
    titleBefore = fixture::titleRecord(3);
  }
  // Menu A `period`, class 3, Menu B choice 6 and `selection`.
  void choose(const char* period, const char* selection) {
    keys.type(period).type("3\r").type("6").type(selection);
  }
  // Leftover keys fail the test: they mean the menus ended before asking everything the script
  // answers.
  void run() {
    runGradeSection(con);
    EXPECT_TRUE(keys.scriptDone());
  }
  std::string notesBefore;
  std::string titleBefore;
};

TEST_F(DescriptionsScenario, ThePrintedListOfThreeColumns) {
  choose("1", "1\r");
  keys.then([&] {
        EXPECT_EQ(screen.text(10, 8, 67),
                  "SET PRINTER THEN TOUCH ANY KEY... or use ENTER to return to MENU B.");
      })
      .type("x")
      .type("X");
  run();
  // The blank after the period number comes from writeNumber, and each text is padded to its 57
  // columns.
  const std::string expected =
      "\r\n\r\n"
      "                THE GRADES FOR CLASS 3 DURING MARKING PERIOD 1 \r\n"
      "                      ARE FOR THE FOLLOWING REQUIREMENTS:\r\n"
      "\r\n\r\n"
      "        ( 1)  CHAPTER 1 TEST, PART A                                   \r\n\r\n"
      "        ( 2)  QUIZ ON FRACTIONS                                        \r\n\r\n"
      "        ( 3)  BOOK REPORT                                              \r\n\r\n"
      "\f";
  EXPECT_EQ(visible(printed.bytes), visible(expected));
  EXPECT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 grade descriptions"});
}

TEST_F(DescriptionsScenario, HeadingsWithoutADescriptionAreLeftOutAndEnterPrintsNothing) {
  std::string title = titleBefore;
  // An entry takes 12 bytes and holds its description number at byte 6, so heading 1 has it at 6
  // and heading 2 at 18.
  title.replace(6, 2, "  ");                // heading 1: two blanks
  title.replace(12 + 6, 2, int16Bytes(0));  // heading 2: 0
  fixture::writeRecord("GRADE3.GDS", 640, 1, title);
  choose("1", "1\r");
  keys.type("\r");  // ENTER at the printer prompt: back to Menu B
  keys.type("6").type("1\r").type(" ").type("X");
  run();
  // Two visits but one job, because the visit ended with ENTER opened none.
  EXPECT_EQ(printed.jobs.size(), 1u);
  EXPECT_NE(printed.bytes.find("        ( 3)  BOOK REPORT"), std::string::npos);
  EXPECT_EQ(printed.bytes.find("( 1)"), std::string::npos);
  EXPECT_EQ(printed.bytes.find("( 2)"), std::string::npos);
}

TEST_F(DescriptionsScenario, StoppingAtAPrinterFaultEndsTheList) {
  printed.failNext(PrinterStatus::kNotReady);
  choose("1", "1\r");
  keys.type("x").type("S");
  keys.then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU B"); }).type("X");
  run();
  EXPECT_EQ(printed.bytes, "");  // nothing of the list after the S
  EXPECT_EQ(printed.discarded, 1);
}

TEST_F(DescriptionsScenario, PagingWrapsWithItsTones) {
  choose("1", "2\r");
  keys.then([&] {
    EXPECT_EQ(screen.text(3, 5, 50), "THE CURRENT DESCRIPTION OF GRADE # 1 IS           ");
    // The text fills 57 columns of a 60-column field, so three blanks follow it.
    EXPECT_EQ(screen.text(5, 5, 60), note("CHAPTER 1 TEST, PART A").substr(0, 57) + "   ");
    EXPECT_EQ(screen.cell(5, 64).bg, 1);
    EXPECT_EQ(screen.text(8, 5, 45), "TOUCH THE SPACEBAR TO CHANGE THIS DESCRIPTION");
    EXPECT_EQ(screen.text(11, 1, 47), "          OR ANY OTHER KEY TO END THIS SESSION.");
  });
  keys.type(kUp).then([&] {
    // The label fills columns 5 to 38 and writeNumber puts a blank before the digit, which lands
    // in column 40.
    EXPECT_EQ(screen.text(3, 40, 1), "3");
    EXPECT_EQ(screen.text(5, 5, 11), "BOOK REPORT");
  });
  keys.type(kDown).then([&] { EXPECT_EQ(screen.text(5, 5, 14), "CHAPTER 1 TEST"); });
  keys.type(kDown).then([&] { EXPECT_EQ(screen.text(5, 5, 17), "QUIZ ON FRACTIONS"); });
  keys.type(kDown).type(kDown).then([&] { EXPECT_EQ(screen.text(3, 40, 1), "1"); });
  keys.type(Key{0, scan::kF1});  // another extended key ends the session
  keys.type("X");
  run();
  std::vector<Tone> paging;
  for (const Tone& t : keys.tones) {
    if (t.hz == 400 || t.hz == 500) paging.push_back(t);
  }
  // Up from 1 to 3 sounds 500; going down, 3 to 1 happens twice and sounds 400 each time. Steps
  // between neighbours add neither tone.
  EXPECT_EQ(paging, (std::vector<Tone>{{500, 0.25}, {400, 0.25}, {400, 0.25}}));
  EXPECT_EQ(fileBytes("NOTES3.GDS"), notesBefore);
}

TEST_F(DescriptionsScenario, RetypingChangesOnlyThatHeadingsRecordCutTo57) {
  const std::string longText =
      "A VERY LONG DESCRIPTION, WITH COMMAS, THAT GOES ON AND ON PAST THE END";
  choose("1", "2\r");
  keys.type(kDown).type(" ").then([&] {
    EXPECT_EQ(screen.text(15, 5, 17), "CHANGE # 2  TO...");
    EXPECT_EQ(screen.text(17, 5, 2), "? ");
    // The typing field is 62 cells wide from column 5, so 66 is its last cell.
    EXPECT_EQ(screen.cell(17, 66).bg, 7);
  });
  keys.type(longText + "\r").then([&] { EXPECT_EQ(screen.text(5, 5, 11), "A VERY LONG"); });
  keys.type("q").type("X");
  run();
  std::string expected = notesBefore;
  // Heading 2 names record 3, which starts at byte (3 - 1) * 60 = 120. Only its 57 text bytes
  // change; the three after them stay.
  expected.replace(120, 57, longText.substr(0, 57));
  EXPECT_EQ(fileBytes("NOTES3.GDS"), expected);
  EXPECT_EQ(fixture::titleRecord(3), titleBefore);
  EXPECT_NE(std::find(keys.tones.begin(), keys.tones.end(), Tone{1000, 0.1}), keys.tones.end());
}

TEST_F(DescriptionsScenario, AHeadingWithoutADescriptionGetsANewRecord) {
  std::string title = titleBefore;
  // The entries of period 2 start at byte 306 of the title record.
  title.replace(306 + 6, 2, "  ");  // period 2, heading 1
  fixture::writeRecord("GRADE3.GDS", 640, 1, title);
  choose("2", "2\r");
  keys.then([&] { EXPECT_EQ(screen.text(5, 5, 60), std::string(60, ' ')); });
  keys.type(" ").type("FINAL PROJECT\r").type("q").type("X");
  run();
  // The counter goes from 5 to 6 and the text is appended as record 6; records 2 to 5 stay as they
  // were.
  EXPECT_EQ(fileBytes("NOTES3.GDS"), int16Bytes(6) + notesBefore.substr(2) + note("FINAL PROJECT"));
  title.replace(306 + 6, 2, int16Bytes(6));
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(title));
}

TEST_F(DescriptionsScenario, NoGradesYetAndOtherSelections) {
  fixture::WatchedConsole w;
  fixture::writeClass(4, {"DOE,JANE"});
  w.terminal.type("1").type("4\r").type("6").type("1\r");  // no columns
  w.terminal.type("6").type("2\r").type("7");
  w.terminal.type("3").type("4\r").type("6").type("2\r");  // the examination has none
  w.terminal.type("6").type("3\r").type("X");              // not a selection
  runGradeSection(w.con);
  EXPECT_TRUE(w.terminal.scriptDone());
  // Period 1 gives two pauses and the examination one; selection 3 returns before the column count
  // is looked at.
  ASSERT_EQ(w.terminal.shots.size(), 3u);
  for (const auto& shot : w.terminal.shots) {
    EXPECT_EQ(shot.seconds, 3);
    EXPECT_EQ(shot.screen.text(10, 33, 13), "NO GRADES YET");
  }
  EXPECT_EQ(w.printer.bytes, "");
}

TEST_F(DescriptionsScenario, ADescriptionNumberThatCannotNameARecordIsADamagedFile) {
  // 1 would name the counter record and -3 no record at all; both are below the first description
  // record, 2.
  for (int number : {1, -3}) {
    std::string title = titleBefore;
    title.replace(12 + 6, 2, int16Bytes(number));
    fixture::writeRecord("GRADE3.GDS", 640, 1, title);
    for (const char* selection : {"1\r", "2\r"}) {
      // Each run needs a console of its own, since the Failure cuts the script off before its last
      // key is used.
      HeadlessConsole other;
      other.terminal.type("1").type("3\r").type("6").type(selection).type("x");
      try {
        runGradeSection(other.con);
        ADD_FAILURE() << selection << ": no failure";
      } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("damaged file GRADE3.GDS"), std::string::npos)
            << f.what();
      }
      // Heading 1 is good, yet nothing is printed: all headings are checked before the list
      // begins.
      EXPECT_EQ(other.printer.bytes, "");
      EXPECT_EQ(fileBytes("NOTES3.GDS"), notesBefore);
    }
  }
}

TEST_F(DescriptionsScenario, AMissingDescriptionFileIsCreatedEmptyAndReadsBlank) {
  std::remove("NOTES3.GDS");
  choose("1", "1\r");
  keys.type("x");
  keys.type("6").type("2\r");  // the first heading's description, blank, retyped
  keys.then([&] { EXPECT_EQ(screen.text(5, 5, 60), std::string(60, ' ')); });
  keys.type(" ").type("CHAPTER 1 TEST\r").then([&] {
    EXPECT_EQ(screen.text(5, 5, 20), "CHAPTER 1 TEST      ");
  });
  keys.type("X").type("X");
  run();
  const std::string blank(57, ' ');
  // The headings still name records 2 to 4, so their lines are printed with blank text instead of
  // being left out.
  EXPECT_NE(printed.bytes.find("        ( 1)  " + blank + "\r\n"), std::string::npos)
      << visible(printed.bytes);
  EXPECT_NE(printed.bytes.find("        ( 3)  " + blank + "\r\n"), std::string::npos);
  // Heading 1 names record 2: the text goes there, the records before it
  // zero bytes as a record never written reads.
  EXPECT_EQ(fileBytes("NOTES3.GDS"), std::string(60, '\0') + note("CHAPTER 1 TEST"));
  // Heading 1 already had its number, so the title line stays the same, and the counter isn't
  // raised either: record 1 remains zero.
  EXPECT_EQ(fixture::titleRecord(3), titleBefore);
}

TEST_F(DescriptionsScenario, AfterALostDescriptionFileNewTextsGoPastEveryRecordNamed) {
  // Period 1 names records 2 to 4; period 2's heading has none. The file
  // comes back empty, its counter 0.
  std::remove("NOTES3.GDS");
  std::string title = titleBefore;
  title.replace(306 + 6, 2, "  ");
  fixture::writeRecord("GRADE3.GDS", 640, 1, title);
  choose("2", "2\r");
  keys.type(" ").type("FINAL PROJECT\r").type("q").type("X");
  run();
  // The title line's highest number is 4, so the new text takes record 5 despite the counter of 0.
  // Records 2 to 4 fill 3 * 60 = 180 zero bytes before it, and the counter becomes 5.
  EXPECT_EQ(fileBytes("NOTES3.GDS"),
            int16Bytes(5) + std::string(58, '\0') + std::string(180, '\0') + note("FINAL PROJECT"));
  title.replace(306 + 6, 2, int16Bytes(5));
  EXPECT_EQ(visible(fixture::titleRecord(3)), visible(title));
}

TEST_F(DescriptionsScenario, OnlyTheTypedValues1And2Act) {
  // Cut to whole numbers, 1.4 and 2.5 would act as 1 and 2; 0 and 3 lie just outside the choices.
  for (const char* selection : {"1.4\r", "2.5\r", "0\r", "3\r"}) {
    choose("1", selection);
    keys.then([&] {
      EXPECT_EQ(screen.text(3, 20, 38), "*****GRADES***  MENU B  ***GRADES*****") << selection;
    });
    keys.type("X");
  }
  // Each queued script ends with X, which leaves the grade section, so four scripts take four
  // runs.
  for (int i = 0; i < 4; ++i) runGradeSection(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes, "");
  EXPECT_EQ(fileBytes("NOTES3.GDS"), notesBefore);
}

}  // namespace
}  // namespace quorvel
