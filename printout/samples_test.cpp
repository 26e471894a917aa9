// The sample printouts of printout/samples (from which the pictures of the
// README are made) are what the program prints now: the scenario tests that
// print them run again, keeping their printouts in a folder of their own,
// and each sample is compared with its printout byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/test_support.h"

namespace quorvel {
namespace {

struct Sample {
  const char* file;  // in printout/samples
  const char* test;  // the scenario test whose first printout it is
};

constexpr Sample kSamples[] = {
    {"absent_on_day.prn",
     "AbsentOnDayTest.TheDayIsLookedUpInEachClassAndAnEmptyClassPrintsOnlyItsHeading"},
    {"attendance_grid.prn", "AttendanceReportsTest.TheGridOfFourStudentsHasNoExtraSeparator"},
    {"calendar.prn", "CalendarTest.PageOfAYearPrintsAsLaidOut"},
    {"class_sheet.prn", "ClassSheetTest.AClassOfThirtySevenUnderOptionTwoHasAPageTwo"},
    {"examination_list.prn", "GradeSheetScenario.TheExaminationListWithStudentNumbers"},
    {"final_grades.prn", "FinalGradesScenario.TheWorkedExamplePrintsByteForByte"},
    {"frequent_absentees.prn",
     "AttendanceReportsTest.FrequentAbsenteesListTheirDatesThirteenToALine"},
    {"grade_descriptions.prn", "DescriptionsScenario.ThePrintedListOfThreeColumns"},
    {"grade_sheet.prn", "GradeSheetScenario.AClassOfThreeWithTwoColumns"},
    {"progress_report.prn", "ProgressReportTest.TheWorkedExampleByteForByte"},
    {"progress_report_absences.prn", "ProgressReportTest.LongListsOfDatesAndAWideWeight"},
    {"seating_chart.prn", "SeatingChartTest.TwentyFiveStudentsFiveByFive"},
    {"seating_chart_condensed.prn", "SeatingChartTest.SevenColumnsPrintCondensed"},
    {"test_statistics.prn", "TestStatisticsTest.WorkedExampleInRankOrderPrintsByteForByte"},
    {"worksheet.prn", "GradeSheetScenario.AWorksheetForAClassOfTwenty"},
};

class SamplesTest : public DataDirTest {};

TEST_F(SamplesTest, EverySamplePrintoutIsWhatTheProgramPrintsNow) {
  std::string filter;
  for (const Sample& s : kSamples) filter += std::string(filter.empty() ? "" : ":") + s.test;
  // This test binary runs those tests alone, leaving their printouts here.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "QUORVEL_KEEP_PRINTOUTS='" + dataDir() + "' '" + self +
                              "' --gtest_filter='" + filter + "' > '" + dataDir() +
                              "/run.txt' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << fileBytes(dataDir() + "/run.txt");
  const std::string samples = std::string(QUORVEL_SOURCE_DIR) + "/printout/samples/";
  for (const Sample& s : kSamples) {
    const std::string printed = fileBytes(dataDir() + "/" + s.test + "-1.prn");
    ASSERT_FALSE(printed.empty()) << s.test << " printed nothing";
    EXPECT_TRUE(printed == fileBytes(samples + s.file))
        << s.file << " is not what " << s.test << " prints now; to take the new one: "
        << "QUORVEL_KEEP_PRINTOUTS=FOLDER build/quorvel_tests --gtest_filter=" << s.test
        << ", then copy FOLDER/" << s.test << "-1.prn to printout/samples/" << s.file;
  }
}

}  // namespace
}  // namespace quorvel
