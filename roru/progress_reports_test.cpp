#include "roru/progress_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/failure.h"
#include "roru/progress_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using reports::Heading;
using reports::printerBytes;
using reports::ReportClass;
using reports::ReportPupil;

// The report of ADAMS,JOHN below, as the printer gets it.
const char* const kAdamsReport = R"({ESC}G                         {ESC}W{1}PROGRESS REPORT{ESC}W{0}
                              CENTRAL HIGH SCHOOL
                                100 MAIN STREET
                                  ANYTOWN, ST
                                    555-0100
{ESC}H   {ESC}-{1}   ADAMS,JOHN                                             10/9/90    {ESC}-{0}
       STUDENT NAME                                            DATE

       {ESC}-{1}   214    {ESC}-{0}                    {ESC}-{1}  B  {ESC}-{0}        {ESC}-{1}      ALGEBRA I      {ESC}-{0}
        HOMEROOM                   COUNSELOR             SUBJECT

    Listed below is the record of each item required this marking period.
    Blank grades do not count at all.  The point value indicates how
    heavily each grade weighs upon the final average.  If you would
    like a conference, please call for an appointment.

    GRADES: {ESC}{SI}( 1) 85%  ( 2) 92%  ( 3)    ( 4) 70%  {DC2}

    MARKING PERIOD AVERAGE: {ESC}-{1} 82 %{ESC}-{0}

    ABSENCES:{ESC}-{1}{ESC}{SI}9/12 10/3 {DC2}

{ESC}{141}{ESC}-{0}    TARDINESS:{ESC}-{1}{ESC}{SI}9/20 {DC2}

{ESC}{141}{ESC}-{0}
                THE GRADES FOR CLASS 3 DURING MARKING PERIOD 1 
                      ARE FOR THE FOLLOWING REQUIREMENTS:
                                                                   POINTS
                                                                  POSSIBLE
    ( 1)  QUIZ 1   . . . . . . . . . . . . . . . . . . . . . . . . .  10
    ( 2)  CHAPTER 3 TEST   . . . . . . . . . . . . . . . . . . . . . 100
    ( 4)  HOMEWORK PACKET    . . . . . . . . . . . . . . . . . . . .  25
{ESC}{141}{ESC}-{0}
    COMMENTS: OUTSTANDING WORK
              DOING VERY WELL
              
              

                                                  {ESC}-{1}      MR. SMITH      {ESC}-{0}
                                                       INSTRUCTOR
{FF})";

// The printer probe and the vertical tab stop before the first report.
const std::string kRunStart = printerBytes(" \b{ESC}B\x1e{0}");

const Key kUp{0, scan::kUp};

// Class 3: four headings of period 1, the third without a description;
// ADAMS,JOHN has marks in columns 1, 2 and 4, is absent on 9/12 and 10/3 and
// late on 9/20; BAKER,MARY has 90.
ReportClass algebraClass() {
  ReportClass c;
  c.headings = {{"9/10", 'Q', 10, "QUIZ 1"},
                {"9/24", 'T', 100, "CHAPTER 3 TEST"},
                {"10/1", 'Q', 10, ""},
                {"10/5", 'H', 25, "HOMEWORK PACKET"}};
  c.days = {"9/12", "9/20", "10/3"};
  c.pupils = {{"ADAMS,JOHN", "214", "B", {85, 92, std::nullopt, 70}, 82, "ATA"},
              {"BAKER,MARY", "101", "C", {95, 88, 90, 87}, 90, "   "}};
  return c;
}

void writeCentralHigh() {
  reports::writeSchoolInfo("CENTRAL HIGH SCHOOL", "100 MAIN STREET", "ANYTOWN, ST", "555-0100",
                           "MR. SMITH");
}

class ProgressReportTest : public ScenarioTest {
 protected:
  // The dialogue up to the comment question: class, keep the school
  // information, period, title, date and the selection answer.
  void prepare(const std::string& selection, const std::string& period = "1") {
    keys.type("3\r").type("N\r").type(period + "\r").type("ALGEBRA I\r").type("10/9/90\r");
    keys.type(selection + "\r");
  }
  // A run without comments, then back to the main menu.
  void runWithoutComments(const std::string& selection) {
    prepare(selection);
    keys.type("N\r").type("x").type("3\r");
    runProgressReports(con);
    EXPECT_TRUE(keys.scriptDone());
  }
  // The reports printed, split at their form feeds.
  std::vector<std::string> reportsPrinted() const {
    std::vector<std::string> out;
    std::string bytes = printed.bytes;
    if (bytes.starts_with(kRunStart)) bytes.erase(0, kRunStart.size());
    size_t at = 0;
    while (at < bytes.size()) {
      size_t ff = bytes.find('\f', at);
      if (ff == std::string::npos) ff = bytes.size() - 1;
      out.push_back(bytes.substr(at, ff + 1 - at));
      at = ff + 1;
    }
    return out;
  }
  // The printed line that starts with `start`, without its line end.
  static std::string lineStarting(const std::string& bytes, const std::string& start) {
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
  keys.type(" ").type(" ").type(kUp).type(kUp).type(kUp).type(" ");
  keys.type("3\r");
  runProgressReports(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(visible(printed.bytes), visible(kRunStart + printerBytes(kAdamsReport)));
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(con.printer.width(), 80);
}

TEST_F(ProgressReportTest, TheDialogueScreens) {
  writeReportClass(algebraClass());
  writeCentralHigh();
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
  ASSERT_GE(h.terminal.tones.size(), 2u);
  EXPECT_EQ(h.terminal.tones[0], (Tone{200, 4.5}));
}

}  // namespace
}  // namespace quorvel
