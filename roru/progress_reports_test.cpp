/*
 * Runs the progress report dialogue from scripted keys against a captured printer, then checks the
 * printed bytes, the screens on the way and the files left behind. A test first writes its class
 * files, then queues the keys, and only then calls runProgressReports, which uses up the script;
 * scriptDone afterwards shows that no answer was left over. The fixture's helpers queue the usual
 * answers and cut the captured bytes into reports and lines. Tests that need a fresh, watching or
 * failing device build a console of their own, and the rules tests at the end call centring and
 * column matching directly, without a console.
 */
#include "roru/progress_reports.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/file_system.h"
#include "tests/progress_report_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using reports::algebraClass;
using reports::Heading;
using reports::kAdamsReport;
using reports::printerBytes;
using reports::ReportClass;
using reports::ReportPupil;
using reports::writeCentralHigh;

// The same opening in the form the port captures. reportsIn strips it, so that the first report is
// cut like the later ones.
const std::string kRunStart = printerBytes(reports::kRunStart);

// A key without a character: the 0 leaves only the scan code to tell it apart.
const Key kUp{0, scan::kUp};

class ProgressReportTest : public ScenarioTest {
 protected:
  // The dialogue up to the comment question: class, keep the school
  // information, period, title, date and the selection answer.
  void prepare(const std::string& selection, const std::string& period = "1") {
    // The N answers a question that is asked only when school information is already stored.
    // Without it the entry dialogue would run and take these answers for its own, so a test stores
    // the information before using this.
    keys.type("3\r").type("N\r").type(period + "\r").type("ALGEBRA I\r").type("10/9/90\r");
    // The selection may hold a return of its own: "*\r1" answers the percentage question with a
    // star and then the question for line numbers with 1. An empty selection is a bare ENTER.
    keys.type(selection + "\r");
  }
  // A run without comments, then back to the main menu.
  void runWithoutComments(const std::string& selection) {
    prepare(selection);
    // N declines comments, x reports the printer ready, and 3 leaves through the menu after the
    // run.
    keys.type("N\r").type("x").type("3\r");
    runProgressReports(con);
    EXPECT_TRUE(keys.scriptDone());
  }
  // The reports printed, split at their form feeds.
  std::vector<std::string> reportsPrinted() const { return reportsIn(printed.bytes); }
  static std::vector<std::string> reportsIn(std::string bytes) {
    std::vector<std::string> out;
    // Only one opening is removed, at the very front, so a test that runs twice clears the
    // captured bytes in between or works from the separate jobs.
    if (bytes.starts_with(kRunStart)) bytes.erase(0, kRunStart.size());
    size_t at = 0;
    while (at < bytes.size()) {
      size_t ff = bytes.find('\f', at);
      // Bytes after the last form feed become a final piece. For "ab\fcd" the pieces are "ab\f"
      // and "cd": the second search finds nothing, ff becomes 4, the last index, and at moves to
      // 5, which ends the loop.
      if (ff == std::string::npos) ff = bytes.size() - 1;
      out.push_back(bytes.substr(at, ff + 1 - at));
      at = ff + 1;
    }
    return out;
  }
  // The printed line that starts with `start`, without its line end.
  static std::string lineStarting(const std::string& bytes, const std::string& start) {
    // The line end before the line is part of the search, so text in the middle of a line does not
    // match, and neither does the very first line. A missing line returns a message that then
    // shows up in the failed comparison.
    size_t at = bytes.find("\r\n" + start);
    if (at == std::string::npos) return "(no line starting " + visible(start) + ")";
    at += 2;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
  }
};

TEST_F(ProgressReportTest, TheWorkedExampleByteForByte) {
  writeReportClass(algebraClass());
  writeCentralHigh();
  prepare("85");
  keys.type("Y\r").type("x");
  // Each pick is a space, and one more up than there were picks leads to the entry that ends the
  // choice: two picks and three ups here, one pick and two ups or no pick and one up in the test
  // of another copy.
  keys.type(" ").type(" ").type(kUp).type(kUp).type(kUp).type(" ");
  keys.type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  // Both sides go through visible, so that a mismatch shows the control bytes in readable form.
  EXPECT_EQ(visible(printed.bytes), visible(kRunStart + printerBytes(kAdamsReport)));
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 progress reports"});
  EXPECT_EQ(con.printer.width(), 80);
}

TEST_F(ProgressReportTest, TheDialogueScreens) {
  writeReportClass(algebraClass());
  writeCentralHigh();
  // A check queued with then runs when the script reaches it, between the keys around it, so it
  // sees the screen as it stands while the next answer is awaited.
  keys.then([&] {
    EXPECT_EQ(screen.rowText(3), std::string(31, ' ') + "PROGRESS REPORTS");
    EXPECT_EQ(screen.cell(3, 33).fg, 6);
    EXPECT_EQ(screen.border(), 0);
  });
  keys.type("3\r");
  keys.then([&] {
    EXPECT_EQ(screen.text(10, 10, 55), "DO YOU NEED TO ENTER NEW INFORMATION IN THE DATA FILE? ");
    EXPECT_EQ(screen.cell(10, 10).bg, 1);
    EXPECT_EQ(screen.border(), 1);
  });
  keys.type("N\r").type("3\r");  // no period 3: beep and again
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "MARKING PERIOD 1 OR 2 ?");
    EXPECT_EQ(h.terminal.beeps, 1);
  });
  keys.type("1\r").type("ALGEBRA I\r").type("10/9/90\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10),
              "     WHAT IS THE HIGHEST PERCENTAGE GRADE FOR WHICH YOU WANT A REPORT PRINTED");
    EXPECT_EQ(screen.rowText(13),
              "        or enter an \" * \" if you wish to identify particular students");
    // The opening quote stands in column 21, the star in 23 and the closing quote in 25. Column 22
    // therefore samples the coloured group inside the quotes and column 25 the ordinary text
    // around it.
    EXPECT_EQ(screen.cell(13, 22).fg, 31);
    EXPECT_EQ(screen.cell(13, 25).fg, 7);
    EXPECT_EQ(screen.rowText(15), std::string(30, ' ') + "?");
  });
  keys.type("*\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10), std::string(21, ' ') + "ENTER THE LINE NUMBERS OF THE STUDENTS");
    EXPECT_EQ(screen.rowText(14), "                           FOR EXAMPLE    3/12/22 15");
    EXPECT_EQ(screen.rowText(15), "                          (or just enter to continue)");
    EXPECT_EQ(screen.rowText(18), std::string(27, ' ') + "?");
  });
  keys.type("2\r");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10),
              std::string(9, ' ') + "DO YOU WANT TO SELECT INDIVIDUALIZED COMMENTS?");
  });
  keys.type("no\r");
  keys.then([&] {
    EXPECT_EQ(
        screen.rowText(10),
        std::string(9, ' ') + "SET PRINTER.....PRESS ANY KEY WHEN READY .. or ENTER to abort");
  });
  keys.type("x");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10),
              " (1) PRINT ANOTHER COPY   (2) CHANGE TO ANOTHER CLASS  (3) "
              "RETURN TO MAIN MENU");
  });
  keys.type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(reportsPrinted().size(), 1u);
  EXPECT_NE(printed.bytes.find("BAKER,MARY"), std::string::npos);
  // Only the first tone is fixed by value; of the later ones the test asks no more than that there
  // is at least one.
  ASSERT_GE(h.terminal.tones.size(), 2u);
  EXPECT_EQ(h.terminal.tones[0], (Tone{200, 4.5}));
}

// The names on the reports, in the order printed.
std::vector<std::string> namesOn(const std::vector<std::string>& reports) {
  // The control sequence in front of the name identifies it. A piece without it, such as a lone
  // form feed after the last report, is skipped and adds no name.
  const std::string nameStart = printerBytes("{ESC}H   {ESC}-{1}   ");
  std::vector<std::string> names;
  for (const std::string& r : reports) {
    size_t at = r.find(nameStart);
    if (at == std::string::npos) continue;
    std::string name = r.substr(at + nameStart.size(), 17);
    // For a name of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased and an empty name remains.
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

// Pupil n stands on roster line n and is called PUPILnn, so a list of line numbers can be read
// straight off the expected names. Marks, average and attendance keep their defaults unless a test
// fills them in.
ReportClass classOf(int count, std::vector<Heading> headings = {}) {
  ReportClass c;
  c.headings = std::move(headings);
  for (int i = 1; i <= count; ++i) {
    ReportPupil p;
    p.name = "PUPIL" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    c.pupils.push_back(p);
  }
  return c;
}

TEST_F(ProgressReportTest, TheThresholdTakesAveragesNotAboveIt) {
  struct Case {
    const char* threshold;
    std::vector<std::string> names;
  } cases[] = {
      {"75", {"AT75", "AT0"}},
      {"76", {"AT75", "AT76", "AT0"}},
      {"8223", {"AT75", "AT76", "AT0"}},
      {"8224", {"AT75", "AT76", "NONE", "AT0"}},  // no average reads as 8224
      {"ABC", {"AT0"}},                           // not a number: 0
      {"-1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threshold);
    ReportClass rc;
    // The lowest average stands last, so the expected lists also show that reports follow the
    // roster and are not sorted by average.
    rc.pupils = {{"AT75", "", "", {}, 75, ""},
                 {"AT76", "", "", {}, 76, ""},
                 {"NONE", "", "", {}, std::nullopt, ""},
                 {"AT0", "", "", {}, 0, ""}};
    writeReportClass(rc);
    writeCentralHigh();
    // All cases share one captured printer; without this the reports of the case before would be
    // counted again.
    printed.bytes.clear();
    runWithoutComments(c.threshold);
    EXPECT_EQ(namesOn(reportsPrinted()), c.names);
    // A run that printed nothing since the section began ends with a form
    // feed of its own.
    if (c.names.empty()) {
      EXPECT_EQ(visible(printed.bytes), visible(kRunStart + "\f"));
    }
  }
}

TEST_F(ProgressReportTest, ALineListPrintsInRosterOrder) {
  writeReportClass(classOf(16));
  writeCentralHigh();
  // The slash and the blank both separate numbers. 22 lies beyond the 16 pupils and is passed over
  // without ending the list, so 15 after it still prints.
  runWithoutComments("*\r3/12/22 15");
  EXPECT_EQ(namesOn(reportsPrinted()), (std::vector<std::string>{"PUPIL03", "PUPIL12", "PUPIL15"}));
  // A run that printed reports to its end adds no form feed beyond the one that closes the last
  // report.
  EXPECT_FALSE(printed.bytes.ends_with("\f\f"));
}

TEST_F(ProgressReportTest, GradeListsOfTwelveAndOfNoHeadings) {
  std::vector<Heading> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back({"9/" + std::to_string(i), 'Q', 10, ""});
  ReportClass c = classOf(2, twelve);
  c.pupils[0].marks.assign(12, 80);
  c.pupils[1].marks = {};  // no entries at all
  writeReportClass(c);
  writeCentralHigh();
  runWithoutComments("*\r1 2");
  std::vector<std::string> reports = reportsPrinted();
  ASSERT_EQ(reports.size(), 2u);
  std::string items;
  // Ten grades fill the first line; 11 and 12 go to a second line that starts with an HT. Numbers
  // below ten are padded so that the brackets keep one width.
  for (int i = 1; i <= 10; ++i)
    items += "(" + std::string(i < 10 ? " " : "") + std::to_string(i) + ") 80%  ";
  // lineStarting drops the line end, so it is put back here to compare the two lines as one text
  // with the control bytes at either end.
  EXPECT_EQ(visible(lineStarting(reports[0], "    GRADES:") + "\r\n" +
                    lineStarting(reports[0], "\t(11)")),
            visible(printerBytes("    GRADES: {ESC}{SI}") + items + "\r\n\t(11) 80%  (12) 80%  " +
                    printerBytes("{DC2}")));
  // A missing mark leaves four blanks after the bracket, where a mark of 80 takes six characters,
  // so the list gets narrower but every number still appears.
  std::string empty;
  for (int i = 1; i <= 10; ++i)
    empty += "(" + std::string(i < 10 ? " " : "") + std::to_string(i) + ")    ";
  EXPECT_NE(reports[1].find(printerBytes("{ESC}{SI}") + empty + "\r\n\t(11)    (12)    " +
                            printerBytes("{DC2}")),
            std::string::npos)
      << visible(reports[1]);
  // No average: nothing after the label.
  EXPECT_EQ(lineStarting(reports[1], "    MARKING PERIOD AVERAGE:"),
            "    MARKING PERIOD AVERAGE: ");

  writeReportClass(classOf(1));
  printed.bytes.clear();
  runWithoutComments("*\r1");
  reports = reportsPrinted();
  ASSERT_EQ(reports.size(), 1u);
  // With no headings the two control sequences of the grade list meet with nothing between them,
  // and the table below goes from its title straight to the comments.
  EXPECT_EQ(visible(lineStarting(reports[0], "    GRADES:")),
            visible(printerBytes("    GRADES: {ESC}{SI}{DC2}")));
  EXPECT_NE(reports[0].find(std::string(66, ' ') + "POSSIBLE\r\n" +
                            printerBytes("{ESC}{141}{ESC}-{0}\n    COMMENTS: ")),
            std::string::npos)
      << visible(reports[0]);
}

TEST_F(ProgressReportTest, RequirementLinesOfLongAndBlankDescriptions) {
  // Description and dots share 58 columns between the 10 of the number and the 4 of the points,
  // which makes 72. With 54 characters there is room for two blanks and " ."; with 53 there is one
  // blank more, so the dot stays in its column. With 55 only two blanks fit and no dot, and the
  // line comes to 71.
  const std::string d55(55, 'X'), d54(54, 'Y'), d53(53, 'Z');
  ReportClass c = classOf(1, {{"9/1", 'Q', 10, d55},
                              {"9/2", 'Q', 100, d54},
                              {"9/3", 'Q', 2.5f, d53},
                              {"9/4", 'Q', 5, std::string(57, ' ')}});
  writeReportClass(c);
  writeCentralHigh();
  runWithoutComments("*\r1");
  const std::string r = reportsPrinted().at(0);
  const std::string leader = ". . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";
  ASSERT_EQ(leader.size(), 63u);
  EXPECT_EQ(lineStarting(r, "    ( 1)"), "    ( 1)  " + d55 + "  " + "  10");
  EXPECT_EQ(lineStarting(r, "    ( 2)"), "    ( 2)  " + d54 + "  " + " ." + " 100");
  EXPECT_EQ(lineStarting(r, "    ( 3)"), "    ( 3)  " + d53 + "   " + " ." + " 2.5");
  // A description of blanks only counts as empty: the dots begin after two blanks and run on to
  // the column where the other lines have their last dot.
  EXPECT_EQ(lineStarting(r, "    ( 4)"),
            "    ( 4)  " + std::string(2, ' ') + leader.substr(7) + "   5");
  // The points of the 55-character description stand one column further left.
  EXPECT_EQ(lineStarting(r, "    ( 1)").size() + 1, lineStarting(r, "    ( 2)").size());
}

// Both lists of dates break alike: after the 17th two-digit date (count 102)
// the line ends and the next starts with an HT and takes 20 more. A weight
// wider than the points column widens it: every weight whole, right-aligned.
TEST_F(ProgressReportTest, LongListsOfDatesAndAWideWeight) {
  ReportClass c = classOf(1, {{"9/8", 'L', 12.75f, "LAB REPORT"}, {"9/9", 'T', 100, "UNIT TEST"}});
  std::string absent, late, lateMore, lateLast;
  // Fifty days, one for each character of the attendance text set below: the first 20 fall in the
  // tens and are absences, the other 30 run from 11/10 to 12/19 and are late days.
  for (int d = 10; d <= 29; ++d) c.days.push_back("10/" + std::to_string(d));
  for (int d = 10; d <= 26; ++d) absent += "10/" + std::to_string(d) + " ";
  for (int d = 10; d <= 29; ++d) c.days.push_back("11/" + std::to_string(d));
  for (int d = 10; d <= 19; ++d) c.days.push_back("12/" + std::to_string(d));
  for (int d = 10; d <= 26; ++d) late += "11/" + std::to_string(d) + " ";
  // The late days left after the first 17 are three of November and ten of December. These 13 stay
  // within the 20 a following line holds, so there is no third line.
  for (int d = 27; d <= 29; ++d) lateMore += "11/" + std::to_string(d) + " ";
  for (int d = 10; d <= 19; ++d) lateMore += "12/" + std::to_string(d) + " ";
  c.pupils[0].attendance = std::string(20, 'A') + std::string(30, 'T');
  writeReportClass(c);
  writeCentralHigh();
  runWithoutComments("*\r1");
  const std::string r = reportsPrinted().at(0);
  EXPECT_NE(
      r.find(printerBytes("    ABSENCES:{ESC}-{1}{ESC}{SI}") + absent + "\r\n\t10/27 10/28 10/29 " +
             printerBytes("{DC2}\n\n{ESC}{141}{ESC}-{0}    TARDINESS:{ESC}-{1}{ESC}{SI}") + late +
             "\r\n\t" + lateMore + printerBytes("{DC2}\n\n{ESC}{141}{ESC}-{0}\n")),
      std::string::npos)
      << visible(r);
  // A weight normally takes three columns after one blank. 12.75 needs five, so 100 gets two more
  // blanks in front and both lines end in the same column.
  const std::string lab = lineStarting(r, "    ( 1)"), test = lineStarting(r, "    ( 2)");
  EXPECT_TRUE(lab.starts_with("    ( 1)  LAB REPORT   . . .")) << lab;
  EXPECT_TRUE(lab.ends_with(" . 12.75")) << lab;
  EXPECT_TRUE(test.ends_with(" .   100")) << test;
  EXPECT_EQ(lab.size(), test.size());
}

TEST_F(ProgressReportTest, PrintAnotherCopyShowsTheCommentScreenAgainOnACleanScreen) {
  writeReportClass(algebraClass());
  writeCentralHigh();
  prepare("*\r1");
  keys.type("Y\r").type("x");
  // Run at the first comment screen of each copy. The prompts before it are written on row 10, so
  // blank cells without a background colour there show that the screen was cleared, and the
  // highlight has to be back on the first comment.
  auto freshScreen = [&] {
    EXPECT_EQ(screen.text(10, 1, 9), std::string(9, ' '));
    EXPECT_EQ(screen.cell(10, 1).bg, 0);
    EXPECT_EQ(screen.text(9, 10, 16), "OUTSTANDING WORK");
    EXPECT_EQ(screen.cell(9, 10).bg, 3);  // highlighted
  };
  keys.then(freshScreen).type(" ").type(kUp).type(kUp).type(" ");
  // Another copy goes back to the printer prompt, hence the x, but asks neither for the selection
  // nor whether comments are wanted.
  keys.type("1\r").type("x");
  keys.then(freshScreen).type(kUp).type(" ");
  keys.type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  ASSERT_EQ(printed.jobs.size(), 2u);
  EXPECT_EQ(lineStarting(printed.jobs[0], "    COMMENTS:"), "    COMMENTS: OUTSTANDING WORK");
  // Comments picked for the first copy are not carried into the second, while the chosen student
  // is.
  EXPECT_EQ(lineStarting(printed.jobs[1], "    COMMENTS:"), "    COMMENTS: ");
  EXPECT_EQ(namesOn({printed.jobs[1]}), (std::vector<std::string>{"ADAMS,JOHN"}));
}

TEST_F(ProgressReportTest, STypedDuringTheRunStopsAfterTheCurrentReport) {
  writeReportClass(classOf(3));
  writeCentralHigh();
  prepare("*\r1/2/3");
  // One poll of the keyboard finds nothing and the next finds the s. The second report is still
  // printed whole, the third is not begun, and the 3 is then left for the menu.
  keys.type("N\r").type("x").quietPolls(1).typeAhead("s").type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  std::vector<std::string> reports = reportsPrinted();
  EXPECT_EQ(namesOn(reports), (std::vector<std::string>{"PUPIL01", "PUPIL02"}));
  // The first form feed closes the report, the second comes from stopping early; a run that
  // reaches its end has only the first.
  EXPECT_TRUE(printed.bytes.ends_with("INSTRUCTOR\r\n\f\f")) << visible(printed.bytes);
}

TEST_F(ProgressReportTest, SOnTheCommentScreenPrintsThisReportAndStops) {
  writeReportClass(classOf(2));
  writeCentralHigh();
  prepare("*\r1/2");
  // The comment picked before the S still goes on this report. The second student gets neither a
  // comment screen nor a report.
  keys.type("Y\r").type("x").type(" ").type("S").type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(namesOn(reportsPrinted()), (std::vector<std::string>{"PUPIL01"}));
  EXPECT_EQ(lineStarting(printed.bytes, "    COMMENTS:"), "    COMMENTS: OUTSTANDING WORK");
  EXPECT_TRUE(printed.bytes.ends_with("INSTRUCTOR\r\n\f\f")) << visible(printed.bytes);
}

TEST_F(ProgressReportTest, WaysBackToTheClassPromptPrintNothing) {
  writeReportClass(algebraClass());
  writeCentralHigh();
  // Each group of answers starts again at the class prompt, so the script only fits if the group
  // before it really led back there. The ENTER after the last group leaves the program.
  prepare("");      // no threshold
  prepare("*\r");   // an empty list
  prepare("*\r0");  // a list with nothing before the 0
  prepare("85");
  keys.type("N\r").type("\r");  // ENTER at the printer prompt
  prepare("85");
  keys.type("N\r").type("x").type("s");  // S in the fault dialogue of the probe
  keys.type("\r");
  // The failure waits for the first write to the printer. The four groups before the last send
  // nothing, so it is the last one that meets it, whatever the order of these lines.
  printed.failNext(PrinterStatus::kNotReady);
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes, "");
  EXPECT_EQ(con.printer.width(), 80);
}

// A headless terminal that notes what row 10 shows at every pause.
class PauseWatcher : public HeadlessTerminal {
 public:
  void wait(const Screen& screen, double seconds) override {
    // Noted before the wait is passed on, so the text is what the screen showed as the pause
    // began.
    pauses.emplace_back(seconds, screen.rowText(10));
    HeadlessTerminal::wait(screen, seconds);
  }
  std::vector<std::pair<double, std::string>> pauses;
};

TEST_F(ProgressReportTest, AnEmptyClassIsReported) {
  PauseWatcher terminal;
  Console watched(terminal, printed, realFileSystem());
  terminal.type("5\r").type("\r");
  runProgressReports(watched);
  EXPECT_TRUE(terminal.scriptDone());
  // The whole list is compared, so a second pause or a different length would fail the test as
  // well as a wrong message.
  EXPECT_EQ(
      terminal.pauses,
      (std::vector<std::pair<double, std::string>>{{4, std::string(9, ' ') + "CLASS IS EMPTY"}}));
}

TEST_F(ProgressReportTest, ASchoolNameTypedLongPrintsWholeOnceAndIsStoredAsForty) {
  writeReportClass(classOf(1));
  const std::string name45 = "THE VERY LONG NAMED CENTRAL REGIONAL ACADEMY!";
  ASSERT_EQ(name45.size(), 45u);
  // No school information has been stored, so the five entry questions come at once and there is
  // no N to answer first.
  keys.type("3\r").type(name45 + "\r").type("1 MAIN ST\r").type("TOWN, ST 1\r").type("555\r");
  keys.type("MS. JONES\r");
  keys.type("1\r").type("ART\r").type("1/2\r").type("*\r1\r").type("N\r").type("x").type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  // 45 characters in 80 columns leave 35, and half of that, 17.5, rounds to 18 blanks. The run
  // that took the entry prints the name as typed, not as stored.
  EXPECT_EQ(lineStarting(printed.bytes, " "), std::string(18, ' ') + name45);
  EXPECT_EQ(fileBytes("INFO.GDS").substr(0, 40), name45.substr(0, 40));
  // A city line with a comma is taken whole.
  EXPECT_EQ(lineStarting(printed.bytes, std::string(35, ' ') + "T"),
            std::string(35, ' ') + "TOWN, ST 1");

  printed.bytes.clear();
  prepare("*\r1");
  keys.type("N\r").type("x").type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  // The second run reads the name back from the file, so only 40 characters are left, and (80 -
  // 40) / 2 gives 20 blanks.
  EXPECT_EQ(lineStarting(printed.bytes, " "), std::string(20, ' ') + name45.substr(0, 40));
}

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Adams's report as a run without comments prints it.
std::string adamsWithoutComments() {
  return replaced(replaced(printerBytes(kAdamsReport), "COMMENTS: OUTSTANDING WORK", "COMMENTS: "),
                  "DOING VERY WELL", "");
}

// A description number that names no description (past the end of the file,
// the counter record, below it) is read as a blank description, and the run
// goes on.
TEST_F(ProgressReportTest, ADescriptionNumberOutsideTheFileIsABlankDescription) {
  // An empty description takes two blanks after the number's own two; 28 dots follow, the last
  // directly before the points, which are kept although the description is gone.
  const std::string blankLine = "    ( 4)     " + [] {
    std::string dots;
    for (int i = 0; i < 27; ++i) dots += ". ";
    return dots;
  }() + ".  25";
  for (int number : {99, 1, -2}) {
    SCOPED_TRACE(number);
    writeReportClass(algebraClass());
    writeCentralHigh();
    std::string g = fileBytes("GRADE3.GDS");
    // A heading takes 12 bytes, so the fourth starts at 36, and its description number is the two
    // bytes from 42 on.
    g.replace(12 * 3 + 6, 2, int16Bytes(number));  // heading 4
    writeFileBytes("GRADE3.GDS", g);
    // A new console for each number, so that printed bytes and unused keys of one pass cannot
    // reach the next; the class files on disk are shared and are therefore written again above.
    HeadlessConsole fresh;
    fresh.terminal.type("3\r").type("N\r").type("1\r").type("ALGEBRA I\r").type("10/9/90\r");
    fresh.terminal.type("99\r").type("N\r").type("x").type("3\r");
    runProgressReports(fresh.con);
    EXPECT_TRUE(fresh.terminal.scriptDone());
    const std::string adams = replaced(
        adamsWithoutComments(),
        "    ( 4)  HOMEWORK PACKET    . . . . . . . . . . . . . . . . . . . .  25", blankLine);
    ASSERT_EQ(reportsIn(fresh.printer.bytes).size(), 2u);
    EXPECT_EQ(visible(reportsIn(fresh.printer.bytes)[0]), visible(adams));
    EXPECT_EQ(lineStarting(fresh.printer.bytes, "    ( 4)"), blankLine);
  }
}

// A class whose attendance file is missing: the file is created empty and
// the reports print without dates.
TEST_F(ProgressReportTest, AMissingAttendanceFileIsCreatedEmpty) {
  writeReportClass(algebraClass());
  writeCentralHigh();
  std::remove("atten3.GDS");
  prepare("85");
  keys.type("N\r").type("x").type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(
      visible(printed.bytes),
      visible(kRunStart +
              replaced(replaced(adamsWithoutComments(), printerBytes("{ESC}{SI}9/12 10/3 {DC2}"),
                                printerBytes("{ESC}{SI}{DC2}")),
                       printerBytes("{ESC}{SI}9/20 {DC2}"), printerBytes("{ESC}{SI}{DC2}"))));
  EXPECT_TRUE(fileExists("atten3.GDS"));
  EXPECT_EQ(fileBytes("atten3.GDS"), "");
}

// A student count no class can have (51, -1) is an empty class here, as 0
// is: the message for 4 seconds, then the class prompt.
TEST_F(ProgressReportTest, ACountBeyondTheLimitsIsAnEmptyClass) {
  for (int count : {51, -1, 0}) {
    SCOPED_TRACE(count);
    writeReportClass(algebraClass());
    // Only the stored count changes. The roster still holds its students, so the result depends on
    // the count and not on the records present.
    writeCounts(3, count, 3);
    HeadlessConsole fresh;
    fresh.terminal.type("3\r").then(
        [&] { EXPECT_EQ(fresh.con.screen.text(3, 32, 16), "PROGRESS REPORTS"); });
    fresh.terminal.type("\r");
    const double start = fresh.terminal.clock;
    runProgressReports(fresh.con);
    EXPECT_TRUE(fresh.terminal.scriptDone());
    EXPECT_TRUE(fresh.terminal.sawAt(Shown::At::kPause, 10, "CLASS IS EMPTY"));
    EXPECT_GE(fresh.terminal.clock - start, 4.0);
    EXPECT_EQ(fresh.printer.bytes, "");
  }
}

// Counts the records read, by file and offset.
class ReadCounter : public FileSystemWrapper {
 public:
  ReadCounter() : FileSystemWrapper(realFileSystem()) {}
  int open(const char* path, int flags, mode_t mode) override {
    const int fd = FileSystemWrapper::open(path, flags, mode);
    // The system may hand out a closed descriptor's number again, so each successful open
    // overwrites the name kept for it and later reads count for the right file.
    if (fd >= 0) names_[fd] = path;
    return fd;
  }
  ssize_t pread(int fd, void* buffer, size_t count, off_t at) override {
    // Counting by offset keeps different records of one file apart, so a count above 1 means the
    // same record was fetched again.
    ++reads[{names_[fd], at}];
    return FileSystemWrapper::pread(fd, buffer, count, at);
  }
  std::map<std::pair<std::string, off_t>, int> reads;

 private:
  std::map<int, std::string> names_;
};

TEST_F(ProgressReportTest, EachRecordIsReadOnceARunHoweverManyReports) {
  ReportClass c = algebraClass();
  // Eight copies of the two students bring the class to ten, enough reports to show up any read
  // repeated for each of them.
  for (int i = 0; i < 8; ++i) c.pupils.push_back(c.pupils[static_cast<size_t>(i % 2)]);
  writeReportClass(c);
  writeCentralHigh();
  ReadCounter counter;
  {
    Console counted(keys, printed, counter);  // the same keys and printer
    prepare("100");
    keys.type("N\r").type("x").type("3\r");
    runProgressReports(counted);
    EXPECT_TRUE(keys.scriptDone());
  }
  EXPECT_EQ(reportsPrinted().size(), 10u);
  int descriptions = 0;
  for (const auto& [where, count] : counter.reads) {
    // A roster line is read by the check of the class when it is opened too.
    EXPECT_EQ(count, where.first == "CLASS3.GDS" ? 2 : 1) << where.first << " at " << where.second;
    if (where.first == "NOTES3.GDS") ++descriptions;
  }
  // One read for each such heading, although its text stands on all ten reports.
  EXPECT_EQ(descriptions, 3);  // the headings with a description
}

TEST_F(ProgressReportTest, DamagedFilesAreNamedAndNothingOfTheStudentIsPrinted) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* file;
  } cases[] = {
      {"slot beyond the grade file",
       [] {
         std::string r = fileBytes("CLASS3.GDS");
         // Roster records are 50 bytes long, so this is byte 33 of the second one, the student's
         // slot.
         r[50 + 33] = 40;
         writeFileBytes("CLASS3.GDS", r);
       },
       "CLASS3.GDS"},  // a slot above the last slot: refused as the class opens
      {"column count beyond 25",
       [] {
         std::string g = fileBytes("GRADE3.GDS");
         // The headings fill the first 300 bytes, 25 of 12 bytes each, and the column count
         // follows directly; 26 is the smallest value out of range.
         g[300] = 26;
         writeFileBytes("GRADE3.GDS", g);
       },
       "GRADE3.GDS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeReportClass(algebraClass());
    writeCentralHigh();
    c.damage();
    HeadlessConsole fresh;
    fresh.terminal.type("3\r").type("N\r").type("1\r");
    // For the grade file the run is expected to have failed by the period answer, so the script
    // ends there.
    if (std::string(c.file) != "GRADE3.GDS") {
      fresh.terminal.type("ALGEBRA I\r").type("10/9/90\r").type("*\r1/2\r").type("N\r").type("x");
    }
    try {
      runProgressReports(fresh.con);
      ADD_FAILURE() << "no failure";
    } catch (const Failure& f) {
      EXPECT_NE(std::string(f.what()).find(c.file), std::string::npos) << f.what();
    }
    // The opening bytes of a run may already have gone out; a finished report would have ended
    // with a form feed.
    EXPECT_EQ(fresh.printer.bytes.find('\f'), std::string::npos);  // no report
  }
}

TEST(ProgressReportRulesTest, CentringRoundsHalvesToEven) {
  struct Case {
    size_t length;
    int width;
    int blanks;
  } cases[] = {
      {7, 16, 4},   {9, 20, 6},  {19, 80, 30}, {15, 80, 32}, {45, 80, 18},
      {11, 80, 34}, {0, 80, 40}, {21, 20, 0},  {30, 20, 0},  {20, 20, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(centringBlanks(c.length, c.width), c.blanks) << c.length << " in " << c.width;
  }
}

TEST(ProgressReportRulesTest, AlignColumnsTakesTheFirstEntryOfEachHeading) {
  const auto entry = gradeEntryBytes;
  const std::string a = entry("9/5", 'Q', 3, 10), b = entry("9/6", 'T', 4, 100),
                    c = entry("9/7", 'H', 5, 2.5f);
  std::string headings = a + b + c;
  headings.resize(300, ' ');
  // The entries stand in another order than the headings, and 9/5 occurs twice. The result follows
  // the headings and takes the 80, the first of the two. The third value differs between heading
  // and entry and plays no part in the match.
  std::string entries = entry("9/6", 'T', 70, 100) + entry("9/5", 'Q', 80, 10) +
                        entry("9/5", 'Q', 90, 10) + entry("9/7", 'H', 60, 2.5f);
  entries.resize(300, ' ');
  EXPECT_EQ(alignColumns(headings, entries, 3, 4),
            entry("9/5", 'Q', 80, 10) + entry("9/6", 'T', 70, 100) + entry("9/7", 'H', 60, 2.5f));
  // Only the first k entries count; no heading gives an empty text.
  EXPECT_EQ(alignColumns(headings, entries, 3, 3),
            entry("9/5", 'Q', 80, 10) + entry("9/6", 'T', 70, 100) + std::string(12, ' '));
  EXPECT_EQ(alignColumns(headings, entries, 0, 4), "");
  // The weight is part of the column.
  std::string other = entry("9/5", 'Q', 80, 20);
  other.resize(300, ' ');
  EXPECT_EQ(alignColumns(headings, other, 1, 1), std::string(12, ' '));
}

// A capturing port that keeps the progress box as it stands at each report's
// first byte, and fails once, "not ready", on the write that holds `failOn`.
class WatchingPort : public CapturePort {
 public:
  PrinterStatus send(std::string_view sent, size_t& accepted) override {
    if (screen && sent.find("PROGRESS REPORT") != std::string_view::npos) {
      boxes.push_back(screen->text(13, 24, 29));
      boxColours.push_back(screen->cell(13, 24));
    }
    if (!failOn.empty() && sent.find(failOn) != std::string_view::npos) {
      // Cleared before the refusal, so that only one write fails and sending the same bytes again
      // would go through. Nothing of the refused write is accepted or captured.
      failOn.clear();
      accepted = 0;
      return PrinterStatus::kNotReady;
    }
    return CapturePort::send(sent, accepted);
  }
  // Stays null until the console that owns the screen exists; up to then no box is noted.
  const Screen* screen = nullptr;
  std::string failOn;
  std::vector<std::string> boxes;
  std::vector<Cell> boxColours;
};

TEST_F(ProgressReportTest, TheProgressBoxAndSAtAFaultDuringAReport) {
  writeReportClass(classOf(3));
  writeCentralHigh();
  HeadlessTerminal terminal;
  WatchingPort port;
  Console watched(terminal, port, realFileSystem());
  // The console needs the port when it is built, so the port can learn of the screen only
  // afterwards.
  port.screen = &watched.screen;
  port.failOn = "TARDINESS";
  watched.abortKey = 'S';  // left over from an earlier printout: no stop
  terminal.type("3\r").type("N\r").type("1\r").type("ART\r").type("1/2\r").type("*\r1 3\r");
  terminal.type("N\r").type("x").type("s").type("3\r");
  runProgressReports(watched);
  EXPECT_TRUE(terminal.scriptDone());
  EXPECT_EQ(port.boxes, (std::vector<std::string>{"     1 DOWN AND  2 TO GO     "}));
  EXPECT_EQ(port.boxColours.at(0).fg, 0);
  EXPECT_EQ(port.boxColours.at(0).bg, 7);
  // S in the fault dialogue stopped the run: the report ends where the
  // printer failed, and the next student gets none.
  EXPECT_EQ(namesOn(reportsIn(port.bytes)), (std::vector<std::string>{"PUPIL01"}));
  EXPECT_EQ(port.bytes.find("TARDINESS"), std::string::npos);
  EXPECT_NE(port.bytes.find("ABSENCES"), std::string::npos);
  EXPECT_EQ(terminal.beeps, 1);
}

}  // namespace
}  // namespace quorvel
