/*
 * Runs loadSchoolInfo against a scripted keyboard and checks three results: the screen rows, the
 * returned texts and the bytes of INFO.GDS. A script is queued in order before the call, and a
 * check placed with then runs when the script reaches it. The cases cover a first use, the
 * question asked when a record exists, overlong and blank-padded texts, an answer with a comma,
 * and a file too short to hold a record.
 */
#include "roru/school_info.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/progress_report_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using reports::writeSchoolInfo;

class SchoolInfoTest : public ScenarioTest {
 protected:
  // Queues the five answers in the order they are asked. The city line ends in two blanks so that
  // a test can see them dropped.
  void typeAnswers() {
    keys.type("CENTRAL HIGH SCHOOL\r").type("100 MAIN STREET\r").type("ANYTOWN, ST 12345  \r");
    keys.type("555-0100\r").type("MR. SMITH\r");
  }
  static std::string stored() { return fileBytes("INFO.GDS"); }
};

TEST_F(SchoolInfoTest, FirstUseAsksNoQuestionAndStoresTheAnswers) {
  // Queued ahead of the answers, so it sees the screen while the first question waits. Row 10 is
  // where the question about new information would stand.
  keys.then([&] {
    EXPECT_EQ(screen.rowText(5), "SCHOOL NAME ?");
    EXPECT_EQ(screen.rowText(10), "");
  });
  typeAnswers();
  SchoolTexts texts = loadSchoolInfo(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(screen.rowText(7), "CITY,  STATE    ZIP ?ANYTOWN, ST 12345");
  EXPECT_EQ(screen.rowText(9), "TEACHERS NAME, eg. MR. SMITH ? MR. SMITH");
  EXPECT_EQ(texts.schoolName, "CENTRAL HIGH SCHOOL");
  EXPECT_EQ(texts.cityStateZip, "ANYTOWN, ST 12345");  // the comma taken whole, blanks dropped
  EXPECT_EQ(texts.teacherName, "MR. SMITH");
  // The record is 40 + 40 + 40 + 12 + 20 bytes of blank-padded text plus 3 zero bytes, 155 in all.
  // The fields therefore start at offsets 0, 40, 80, 120 and 132.
  EXPECT_EQ(stored(), padded("CENTRAL HIGH SCHOOL", 40) + padded("100 MAIN STREET", 40) +
                          padded("ANYTOWN, ST 12345", 40) + padded("555-0100", 12) +
                          padded("MR. SMITH", 20) + std::string(3, '\0'));
  struct stat st {};
  ASSERT_EQ(stat("INFO.GDS", &st), 0);
  // The file may be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SchoolInfoTest, YOryRetypesAnyOtherAnswerKeeps) {
  struct Case {
    const char* answer;
    bool retype;
  } cases[] = {{"Y", true}, {"yes", true}, {"N", false}, {"", false}, {"OK", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    writeSchoolInfo("OLD SCHOOL", "OLD STREET", "OLD CITY", "1", "MR. SMITH");
    std::string before = stored();
    before.replace(152, 3, "abc");  // bytes no field covers
    writeFileBytes("INFO.GDS", before);
    HeadlessConsole fresh;
    fresh.terminal.type(std::string(c.answer) + "\r");
    // The five answers are queued only when the questions are expected. An unwanted round of
    // questions would find no keys, and a missing one would leave scriptDone false.
    if (c.retype) {
      fresh.terminal.type("NEW SCHOOL\r").type("\r").type("\r").type("\r").type("MS. JONES\r");
    }
    SchoolTexts texts = loadSchoolInfo(fresh.con);
    EXPECT_TRUE(fresh.terminal.scriptDone());
    EXPECT_EQ(fresh.con.screen.text(10, 10, 55),
              c.retype ? std::string(55, ' ')
                       : "DO YOU NEED TO ENTER NEW INFORMATION IN THE DATA FILE? ");
    EXPECT_EQ(texts.schoolName, c.retype ? "NEW SCHOOL" : "OLD SCHOOL");
    EXPECT_EQ(texts.streetAddress, c.retype ? "" : "OLD STREET");
    EXPECT_EQ(texts.teacherName, c.retype ? "MS. JONES" : "MR. SMITH");
    // The three bytes after the last field, at 152 to 154, must survive a rewrite as well as a
    // plain read.
    EXPECT_EQ(stored().substr(152), "abc");
    if (c.retype) {
      // An empty answer replaces the old street with 40 blanks; it does not keep "OLD STREET".
      EXPECT_EQ(stored().substr(40, 40), std::string(40, ' '));
    } else {
      EXPECT_EQ(stored(), before);
    }
  }
}

TEST_F(SchoolInfoTest, LongAnswersAreReturnedWholeAndStoredCut) {
  // Each text is longer than its field: 45 characters for 40, 25 for 20, and the phone number's 13
  // for 12.
  const std::string name45(45, 'N'), teacher25 = "DR. ALEXANDRA WILLOUGHBY!";
  keys.type(name45 + "\r").type("\r").type("\r").type("555-0100-1234\r").type(teacher25 + "\r");
  SchoolTexts typed = loadSchoolInfo(con);
  EXPECT_EQ(typed.schoolName, name45);
  EXPECT_EQ(typed.phoneNumber, "555-0100-1234");
  EXPECT_EQ(typed.teacherName, teacher25);
  ASSERT_EQ(stored().size(), 155u);

  // A second console has to take its texts from the file, so the cut shows here. ENTER alone
  // declines the retyping.
  HeadlessConsole later;
  later.terminal.type("\r");
  SchoolTexts read = loadSchoolInfo(later.con);
  EXPECT_EQ(read.schoolName, name45.substr(0, 40));
  EXPECT_EQ(read.phoneNumber, "555-0100-123");
  EXPECT_EQ(read.teacherName, teacher25.substr(0, 20));
}

TEST_F(SchoolInfoTest, StoredTextsComeBackWithoutTrailingBlanks) {
  // The teacher's name fills its field exactly, 9 characters and 11 blanks, and the street is
  // nothing but blanks.
  writeSchoolInfo("CENTRAL", "   ", "  LEADING KEPT", "", "MR. SMITH" + std::string(11, ' '));
  keys.type("\r");
  SchoolTexts texts = loadSchoolInfo(con);
  EXPECT_EQ(texts.teacherName, "MR. SMITH");
  EXPECT_EQ(texts.streetAddress, "");
  EXPECT_EQ(texts.cityStateZip, "  LEADING KEPT");
  EXPECT_EQ(texts.phoneNumber, "");
}

TEST_F(SchoolInfoTest, ACommaInATypedAnswerAsksAgain) {
  keys.type("CENTRAL, HIGH\r")
      .then([&] {
        // Asked again in its row, with the message below it.
        EXPECT_EQ(screen.rowText(5), "SCHOOL NAME ?");
        EXPECT_EQ(screen.rowText(6), "?Redo from start");
      })
      .type("CENTRAL HIGH\r");
  keys.type("\r").type("\r").type("\r").type("\r");
  SchoolTexts texts = loadSchoolInfo(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(texts.schoolName, "CENTRAL HIGH");
  EXPECT_EQ(screen.rowText(5), "SCHOOL NAME ? CENTRAL HIGH");
  EXPECT_EQ(screen.rowText(6), "STREET ADDRESS ?");  // the next question in the message's row
}

TEST_F(SchoolInfoTest, AFileShorterThanARecordIsReadAsEmpty) {
  // These 19 bytes fall short of the 155 of a record, so even the complete-looking name is not
  // offered for keeping.
  writeFileBytes("INFO.GDS", "CENTRAL HIGH SCHOOL");
  typeAnswers();
  SchoolTexts texts = loadSchoolInfo(con);
  EXPECT_TRUE(keys.scriptDone());  // no question: the five answers only
  EXPECT_EQ(texts.phoneNumber, "555-0100");
  EXPECT_EQ(stored().size(), 155u);
  EXPECT_EQ(stored().substr(120, 12), padded("555-0100", 12));
}

}  // namespace
}  // namespace quorvel
