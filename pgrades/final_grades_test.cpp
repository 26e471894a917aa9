/*
 * Plays scripted keys through the grade menu on a headless console and checks what final grading
 * shows, prints and stores. A script picks 4 at the menu, names the class, answers the weight
 * questions and, if they are accepted, chooses the class or one student. Checks given to then run
 * between keys, while the screen in question is still up; printer bytes and record bytes are
 * compared after the run. The scenarios cover the normal printout, the page break, refused
 * answers, the single student, a printer fault and a stop.
 */
#include "pgrades/final_grades.h"

#include <gtest/gtest.h>

#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class FinalGradesScenario : public ScenarioTest {
 protected:
  // Keys left in the script fail the test, so a section that ends too early is noticed even if the
  // later checks would pass.
  void run() {
    runGradeSection(con);
    EXPECT_TRUE(keys.scriptDone());
  }
  // The worked example: class 3, three students.
  void writeExample() {
    // The students cover three cases of averaging: three marks, a missing second period and no
    // marks at all.
    fixture::writeClass(3, {"ADAMS,JOHN", "BAKER,MARY", "CRUZ,ANA"});
    fixture::setMark(3, 1, 1, 85);
    fixture::setMark(3, 1, 2, 90);
    fixture::setMark(3, 1, 3, 88);
    fixture::setMark(3, 2, 1, 72);
    fixture::setMark(3, 2, 3, 80);
  }
};

// With weights 2, 2 and 1 the first student has (85 x 2 + 90 x 2 + 88 x 1) / 5 = 438 / 5 = 87.6,
// printed and stored as 88.
TEST_F(FinalGradesScenario, TheWorkedExamplePrintsByteForByte) {
  writeExample();
  keys.type("4").type("3\r").type("2\r").type("2\r").type("1\r");
  keys.then([&] {
        EXPECT_EQ(screen.text(2, 31, 21), "FINAL GRADING SECTION");
        EXPECT_EQ(screen.rowText(5), "WHAT WEIGHT SHOULD BE GIVEN TO THE FOLLOWING:");
        EXPECT_EQ(screen.rowText(8), "THE 1ST. MARKING PERIOD? 2");
        EXPECT_EQ(screen.rowText(10), "THE 2ND. MARKING PERIOD? 2");
        EXPECT_EQ(screen.rowText(12), "THE FINAL EXAMINATION? 1");
        EXPECT_EQ(screen.rowText(14),
                  "DO YOU WANT ...(1) THE WHOLE CLASS ... OR ...(2) ONE STUDENT?");
        // The question is in colour 3, and the typed answer, which starts in column 24, in colour
        // 7.
        EXPECT_EQ(screen.cell(12, 1).fg, 3);
        EXPECT_EQ(screen.cell(12, 24).fg, 7);
      })
      .type("1\r")
      .type("N")
      .then([&] {
        EXPECT_EQ(screen.text(10, 5, 70),
                  "SET PRINTER & STRIKE ANY KEY WHEN READY (or ENTER to return to MENU A)");
      })
      .type(" ")
      .then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU A"); })
      .type("X");
  run();
  // The blank and backspace reach the printer before the first line of the heading.
  const std::string expected = " \b" + fixture::pcLines({
                                           U"CLASS  3      FINAL GRADES",
                                           U"",
                                           U"                 ║ 1 │ 2 │ E ║ A ║",
                                           U"                 ║ s │ n │ X ║ V ║",
                                           U"                 ║ t │ d │ M ║ G ║",
                                           U"     WEIGHT      ║  2│  2│  1║   ║",
                                           U"═════════════════╬═══╪═══╪═══╬═══╣",
                                           U" 1 ADAMS,JOHN    ║ 85│ 90│ 88║ 88║",
                                           U" 2 BAKER,MARY    ║ 72│   │ 80║ 75║",
                                           U"─────────────────╫───┼───┼───╫───╢",
                                           U" 3 CRUZ,ANA      ║   │   │   ║   ║",
                                           U"═════════════════╩═══╧═══╧═══╩═══╝",
                                           U"\f",
                                       });
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 final grades"});
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
  EXPECT_EQ(printed.jobs[0], expected);

  // A component takes six bytes, a 16-bit mark and a 32-bit real weight: the first period at
  // offset 300, the second at 606, the examination at 612. The average at 618 is a mark of two
  // bytes without a weight.
  std::string g1 = fixture::gradeRecordOf(3, 1);
  EXPECT_EQ(g1.substr(300, 6), int16Bytes(85) + real32Bytes(2.0f));
  EXPECT_EQ(g1.substr(606, 6), int16Bytes(90) + real32Bytes(2.0f));
  EXPECT_EQ(g1.substr(612, 6), int16Bytes(88) + real32Bytes(1.0f));
  EXPECT_EQ(g1.substr(618, 2), int16Bytes(88));
  // The bytes behind the average must stay zero, so storing it may not spill over.
  EXPECT_EQ(g1.substr(620, 20), std::string(20, '\0'));
  std::string g2 = fixture::gradeRecordOf(3, 2);
  // A period without a mark keeps its six blanks: no weight is stamped into it.
  EXPECT_EQ(g2.substr(606, 6), "      ");
  EXPECT_EQ(g2.substr(612, 8), int16Bytes(80) + real32Bytes(1.0f) + int16Bytes(75));
  // From 300 on: the blank first period, 300 bytes not touched, then 14 blanks for the second
  // period, the examination and the average (6 + 6 + 2).
  EXPECT_EQ(fixture::gradeRecordOf(3, 3).substr(300, 320),
            std::string(6, ' ') + std::string(300, '\0') + std::string(14, ' '));
}

// The FINAL GRADES page of a class of blank students with numbers printed.
std::string blankLine(int line) {
  // numberOf counts students from 0, the printout from 1.
  std::string n = fixture::numberOf(line - 1);
  std::u32string text;
  text += line < 10 ? U" " : U"";
  for (char c : std::to_string(line) + " " + n + "         ") text += static_cast<char32_t>(c);
  text += U"║   │   │   ║   ║";
  return fixture::pcLines({text});
}

// The weight row is fixed to the answers of the page test: 2.9 cut to 2, then 100 and 999, which
// fill their cells.
std::string heading(const char32_t* first) {
  return fixture::pcLines(
      {first, U"", U"                 ║ 1 │ 2 │ E ║ A ║", U"                 ║ s │ n │ X ║ V ║",
       U"                 ║ t │ d │ M ║ G ║", U"     WEIGHT      ║  2│100│999║   ║",
       U"═════════════════╬═══╪═══╪═══╬═══╣"});
}

// 37 is the smallest class that needs a second page. The first pass ends with ENTER at the printer
// prompt, the second prints, so one job is expected in total.
TEST_F(FinalGradesScenario, ThirtySevenStudentsGiveASecondPage) {
  fixture::writeClass(5, fixture::generatedNames(37));
  keys.type("4").type("5\r").type("2.9\r").type("100\r").type("999\r").type("1\r");
  keys.type("n").type("\r");  // a lower-case n prints numbers; ENTER goes back
  keys.type("4").type("5\r").type("2.9\r").type("100\r").type("999\r").type("1\r");
  keys.type("n").type("p").type("X");
  run();
  const std::string thin = fixture::pcLines({U"─────────────────╫───┼───┼───╫───╢"});
  const std::string bottom = fixture::pcLines({U"═════════════════╩═══╧═══╧═══╩═══╝"});
  std::string expected = " \b" + heading(U"CLASS  5      FINAL GRADES");
  // A thin rule follows each even line but 36, where the heavy bottom rule closes the page
  // instead.
  for (int line = 1; line <= 36; ++line) {
    expected += blankLine(line);
    if (line % 2 == 0 && line != 36) expected += thin;
  }
  expected += bottom + "\f" + heading(U"CLASS  5      FINAL GRADES      PAGE 2");
  expected += blankLine(37) + bottom + "\f\r\n";
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(visible(printed.jobs[0]), visible(expected));
  // Two blanks show that the last student was processed and had nothing to average; a record not
  // yet reached holds two zero bytes here.
  EXPECT_EQ(fixture::gradeRecordOf(5, 37).substr(618, 2), "  ");
}

TEST_F(FinalGradesScenario, AWeightOutsideOneTo999EndsAtOnce) {
  writeExample();
  const std::string before = fileBytes("GRADE3.GDS");
  // The answers are typed in order, and the last one ends the section. The first five cases fail
  // on a weight, with one beep; the last two pass the weights and give a scope that is neither 1
  // nor 2, which is silent.
  struct Case {
    std::vector<const char*> answers;
    int beeps;
  } cases[] = {
      {{"0\r"}, 1},
      {{"2\r", "1000\r"}, 1},
      {{"2\r", "2\r", "\r"}, 1},
      {{"AB\r"}, 1},
      {{"2\r", "2\r", "-3\r"}, 1},
      {{"2\r", "2\r", "2\r", "1.5\r"}, 0},
      {{"2\r", "2\r", "2\r", "3\r"}, 0},
  };
  for (const Case& c : cases) {
    // A fresh console for each case starts the beep count and the printer bytes from nothing.
    HeadlessConsole k;
    k.terminal.type("4").type("3\r");
    for (const char* a : c.answers) k.terminal.type(a);
    k.terminal.then([&] { EXPECT_EQ(k.con.screen.text(3, 20, 22), "*****GRADES***  MENU A"); })
        .type("X");
    runGradeSection(k.con);
    EXPECT_TRUE(k.terminal.scriptDone()) << c.answers.back();
    EXPECT_EQ(k.terminal.beeps, c.beeps) << c.answers.back();
    EXPECT_EQ(k.printer.bytes, "");
  }
  // Compared once after the loop, so a write in one of the cases would show here.
  EXPECT_EQ(fileBytes("GRADE3.GDS"), before);
}

// The arrow has no character, only a scan code. It must count as one key that is not N, leaving
// the printer prompt to wait for a key of its own.
TEST_F(FinalGradesScenario, AnArrowAnswersTheNameQuestionOnly) {
  writeExample();
  keys.type("4").type("3\r").type("2\r").type("2\r").type("1\r").type("1\r");
  keys.type(Key{0, scan::kUp})
      .then([&] {
        EXPECT_EQ(screen.text(10, 5, 70),
                  "SET PRINTER & STRIKE ANY KEY WHEN READY (or ENTER to return to MENU A)");
      })
      .type("\r")
      .then([&] { EXPECT_EQ(screen.text(3, 20, 22), "*****GRADES***  MENU A"); })
      .type("X");
  run();
  EXPECT_EQ(printed.bytes, "");
}

TEST_F(FinalGradesScenario, OneStudentsMarksAreShownAndStored) {
  writeExample();
  keys.type("4").type("3\r").type("2\r").type("2\r").type("1\r").type("2\r");
  keys.type("0\r").type("4\r").type("1.5\r");  // 1.5 rounds to 2
  keys.then([&] {
        EXPECT_EQ(screen.rowText(8), "THE FINAL MARKS FOR  2 BAKER,MARY     ARE :");
        EXPECT_EQ(screen.rowText(11), "IST MARKING PERIOD    72");
        EXPECT_EQ(screen.rowText(12), "2ND MARKING PERIOD");
        EXPECT_EQ(screen.rowText(13), "FINAL EXAMINATION     80");
        EXPECT_EQ(screen.rowText(14), "");
        EXPECT_EQ(screen.rowText(15), "SEMESTER AVERAGE ...  75");
        EXPECT_EQ(screen.rowText(18), "STRIKE ANY KEY WHEN READY");
        EXPECT_EQ(screen.cell(11, 1).fg, 6);
        EXPECT_EQ(screen.cell(11, 23).fg, 7);
      })
      .type(" ")
      .type("X");
  run();
  EXPECT_EQ(keys.beeps, 2);
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(612, 8),
            int16Bytes(80) + real32Bytes(1.0f) + int16Bytes(75));
  // Zero bytes in the average of student 1 show that only the chosen student was averaged and
  // written.
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(618, 2), std::string(2, '\0'));  // untouched
  EXPECT_EQ(printed.bytes, "");
}

TEST_F(FinalGradesScenario, AbortingAtTheProbeReturnsAndTheNextPrintoutPrints) {
  writeExample();
  // The first printout meets a printer that is not ready, and the s typed at the fault dialogue
  // gives it up. The same keys then print normally, so one job is left to check.
  printed.failNext(PrinterStatus::kNotReady);
  keys.type("4").type("3\r").type("2\r").type("2\r").type("1\r").type("1\r").type("N").type(" ");
  keys.type("s");  // the fault dialogue
  keys.type("4").type("3\r").type("2\r").type("2\r").type("1\r").type("1\r").type("N").type(" ");
  keys.type("X");
  run();
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.jobs[0].substr(0, 28), " \bCLASS  3      FINAL GRADES");
  // The blanked average of the third student shows that the second printout ran to the end of the
  // class.
  EXPECT_EQ(fixture::gradeRecordOf(3, 3).substr(618, 2), "  ");
}

TEST_F(FinalGradesScenario, SStopsTheTableAfterTheCurrentStudent) {
  writeExample();
  keys.type("4").type("3\r").type("2\r").type("2\r").type("1\r").type("1\r").type("N").type(" ");
  // The s is already waiting when printing starts, so the check after the first student finds it.
  // Lower case works too, though the screen asks for a capital.
  keys.typeAhead("s").type("X");
  run();
  std::string job = printed.jobs.at(0);
  EXPECT_NE(job.find(" 1 ADAMS,JOHN"), std::string::npos);
  EXPECT_EQ(job.find(" 2 BAKER,MARY"), std::string::npos);
  // The page is ejected even after a stop.
  EXPECT_EQ(job.substr(job.size() - 3), "\f\r\n");
  EXPECT_EQ(fixture::gradeRecordOf(3, 1).substr(618, 2), int16Bytes(88));
  // Student 2 still has blanks for the examination weight and zero bytes for the average, so the
  // loop ended before his record was handled.
  EXPECT_EQ(fixture::gradeRecordOf(3, 2).substr(612, 8),
            int16Bytes(80) + "    " + std::string(2, '\0'));
}

}  // namespace
}  // namespace quorvel
