/*
 * Tests the import of a column of marks on class files that startClass makes, through the roster
 * import and a scripted session of the grade menus. Entry by hand is the yardstick: the imported
 * files must equal those that typing the same column gives. scoreOf supplies the scores to both
 * quizExport and the typed script, so the two ways enter the same data. The other tests compare
 * the class before and after a dry run, a refused import and an import broken off by a file system
 * fault.
 */
#include "exchange/marks_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "console/headless.h"
#include "exchange/class_export.h"
#include "exchange/exchange_test_fixture.h"
#include "exchange/roster_import.h"
#include "pgrades/grade_menus.h"
#include "records/data_files.h"
#include "records/fault_file_system.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using exchange_fixture::CommandRun;

CommandRun importMarks(const std::vector<std::string>& args) {
  return exchange_fixture::runCommand(runImportMarks, args);
}

constexpr int kStudents = 30;

// The quiz score of the student on `line`, out of 40, as the quiz program
// exports it; line 7 took no quiz (not in the export), line 12 has an empty
// cell.
std::optional<std::string> scoreOf(int line) {
  if (line == 7 || line == 12) return std::nullopt;
  if (line == 3) return "35.5";
  return std::to_string((line * 7) % 41);
}

// Class 3 with 30 students (the fifth without a student number), started
// in `folder`, and a column of period 1 dated 10/5 typed in by hand for the
// first two, so that the new column goes before it.
void startClass(const std::string& folder, int students = kStudents) {
  std::filesystem::create_directories(folder);
  std::string list = "Student ID,Last Name,First Name\n";
  for (int line = 1; line <= students; ++line) {
    list += (line == 5 ? "" : std::to_string(2024000 + line)) + ",Pupil" + std::to_string(line) +
            ",Ann\n";
  }
  writeFileBytes("list.csv", list);
  std::ostringstream out, err;
  ASSERT_EQ(runImportRoster({"3", "list.csv", folder}, out, err), 0) << err.str();
  const std::filesystem::path back = std::filesystem::current_path();
  // The menus are given no folder and work in the current directory. The old path is restored
  // before the last assertion, which could otherwise return with the test still inside the folder.
  std::filesystem::current_path(folder);
  HeadlessConsole k;
  k.terminal.type("1").type("3\r").type("1");
  k.terminal.type("10/5\r").type("T\r").type("3\r").type("UNIT TEST\r").type("1\r").type("N\r");
  k.terminal.type("80\r").type("90\r");
  for (int line = 3; line <= students; ++line) k.terminal.type("\r");
  k.terminal.type("X");
  runGradeSection(k.con);
  std::filesystem::current_path(back);
  ASSERT_TRUE(k.terminal.scriptDone());
}

std::string classFiles(const std::string& folder) {
  std::string all;
  for (const std::string& name : {classFileName('3'), gradeFileName('3'), notesFileName('3')}) {
    all += name + ":" + visible(fileBytes(folder + "/" + name)) + "\n";
  }
  return all;
}

// The quiz export of an online gradebook: its points row, the students in
// another order than the class's, the fifth known by name only.
std::string quizExport(int students = kStudents) {
  std::string csv =
      "Student,ID,SIS User ID,SIS Login ID,Section,Quiz 3 (5521),Current Score\r\n"
      "    Points Possible,,,,,40.00,\r\n";
  for (int line = students; line >= 1; --line) {
    if (line == 7) continue;
    // The name is quoted because it holds a comma. The ID column is a decoy with 901, 902 and so
    // on; the class's own numbers stand under SIS User ID.
    csv += "\"Pupil" + std::to_string(line) + ", Ann\"," + std::to_string(900 + line) + "," +
           (line == 5 ? "" : std::to_string(2024000 + line)) + ",p" + std::to_string(line) +
           ",Period 3," + scoreOf(line).value_or("") + ",88\r\n";
  }
  // This row matches no student of the class, so the import has to recognize and skip it, or the
  // whole column would be refused.
  return csv + "\"Student, Test\",999,,test,Period 3,40.00,100\r\n";
}

class MarksImportTest : public DataDirTest {};

TEST_F(MarksImportTest, AQuizColumnGivesTheFilesTypingItInMenuBGives) {
  startClass("typed");
  startClass("imported");
  // Both classes must start equal, so that a difference at the end can come only from the new
  // column.
  ASSERT_EQ(classFiles("typed"), classFiles("imported"));

  // Menu B choice 1 in period 1: the heading, the description, raw scores
  // out of 40, each student's score or ENTER for none.
  std::filesystem::current_path("typed");
  HeadlessConsole k;
  k.terminal.type("1").type("3\r").type("1");
  k.terminal.type("9/21\r").type("Q\r").type("2\r").type("Quiz 3: fractions\r");
  k.terminal.type("2\r").type("40\r").type("N\r");
  for (int line = 1; line <= kStudents; ++line) k.terminal.type(scoreOf(line).value_or("") + "\r");
  k.terminal.type("X");
  runGradeSection(k.con);
  ASSERT_TRUE(k.terminal.scriptDone());
  std::filesystem::current_path("..");

  writeFileBytes("quiz.csv", quizExport());
  const CommandRun run =
      importMarks({"3", "1", "quiz.csv", "--column", "Quiz 3 (5521)", "--date", "9/21", "--type",
                   "q", "--weight", "2", "--description", "Quiz 3: fractions", "imported"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "  row 2: the \"Points Possible\" row: 40 points\n"
            "  row 32: the test student, skipped\n"
            "class 3 period 1: added the column 9/21 Q weight 2, raw scores of 40 points, "
            "28 marks\n");
  EXPECT_EQ(classFiles("imported"), classFiles("typed"));
}

TEST_F(MarksImportTest, ADryRunShowsEachStudentsMarkAndWritesNothing) {
  startClass(".");
  const std::string before = classFiles(".");
  writeFileBytes("quiz.csv", quizExport());
  const CommandRun run =
      importMarks({"3", "1", "quiz.csv", "--dry-run", "--column", "quiz 3 (5521)", "--date", "9/21",
                   "--type", "Q", "--weight", "2", "--raw-scores", "50"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* line : {
           "quiz.csv: read as UTF-8; the header is row 1, the fields separated by commas\n",
           "  student number: column C, \"SIS User ID\"\n",
           "  name (Last, First): column A, \"Student\"\n",
           "  marks: column F, \"Quiz 3 (5521)\"\n",
           // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one line in two literals
           "class 3 period 1 would get the column 9/21 Q weight 2, raw scores of 50 points "
           "(a dry run: nothing was written):\n",
           "  line 1, PUPIL1,ANN: 14 (row 31: 7)\n",
           "  line 3, PUPIL3,ANN: 71 (row 29: 35.5)\n",
           "  line 5, PUPIL5,ANN: 70 (row 27: 35)\n",
           "  line 7, PUPIL7,ANN: no mark (not in the file)\n",
           "  line 12, PUPIL12,ANN: no mark (row 21 is empty)\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
  }
  EXPECT_EQ(classFiles("."), before);
}

TEST_F(MarksImportTest, ARowItCannotTakeRefusesTheWholeColumn) {
  startClass(".");
  const std::string before = classFiles(".");
  const std::vector<std::string> column = {"--column", "Score", "--date",   "9/21",
                                           "--type",   "Q",     "--weight", "2"};
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> args;
    std::string err;
  };
  // The first three files also hold a row that is good by itself, so these cases show that one bad
  // row keeps the good ones out. The third names Pupil1 once by number and once by name alone.
  const std::vector<Case> cases = {
      {"no such student",
       "Student ID,Last Name,Score\n2024001,Pupil1,80\n777,Nobody,70\n",
       {},
       "quorvel: s.csv: row 3: no student of the class has student number 00777 or the name "
       "NOBODY,\n"},
      {"a mark the prompt refuses",
       "Student ID,Score\n2024001,80\n2024002,EX\n2024003,-5\n",
       {},
       "quorvel: s.csv: row 3: \"EX\" is not a mark the grade entry takes (a percent, beginning "
       "with a digit)\n"
       "quorvel: s.csv: row 4: \"-5\" is not a mark the grade entry takes (a percent, beginning "
       "with a digit)\n"},
      {"one student twice",
       "Student ID,Last Name,First Name,Score\n2024001,Pupil1,Ann,80\n,Pupil1,Ann,70\n",
       {},
       "quorvel: s.csv: row 3: the same student as row 2 (line 1, PUPIL1,ANN)\n"},
      {"a heading the class has",
       "Student ID,Score\n2024001,80\n",
       {"--date", "10/5", "--type", "T", "--weight", "3"},
       "quorvel: period 1 already has the column 10/5 T weight 3 (the grade entry refuses it: "
       "TITLE DUPLICATION)\n"},
      {"no marks column",
       "Student ID,Points\n2024001,80\n",
       {},
       "quorvel: s.csv: has no row among its first 20 with a column \"Score\" and a "
       "student-number or name column\n"},
      {"a date the entry refuses",
       "Student ID,Score\n2024001,80\n",
       {"--date", "13/1"},
       "quorvel: --date 13/1: a date is month/day, as 9/21 (month 1-12, day 1-31, at most 5 "
       "characters)\n"},
  };
  for (const Case& c : cases) {
    writeFileBytes("s.csv", c.file);
    std::vector<std::string> args = {"3", "1", "s.csv"};
    args.insert(args.end(), column.begin(), column.end());
    // These follow the common options, so a case's --date 10/5 comes after --date 9/21, and the
    // later value is the one expected to count.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandRun run = importMarks(args);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_TRUE(run.err.starts_with(c.err)) << c.what << "\n" << run.err;
    EXPECT_EQ(classFiles("."), before) << c.what;
  }
  // Usage errors.
  EXPECT_EQ(importMarks({"3", "1", "s.csv"}).status, 2);
  // This command lacks --type as well, but the text expected is the complaint about the period
  // alone.
  EXPECT_EQ(
      importMarks({"3", "3", "s.csv", "--column", "Score", "--date", "9/21", "--weight", "2"}).err,
      "quorvel: the marking period must be 1 or 2, not \"3\"\n");
}

// At every call of the import to the file system in turn, a failure and a
// stop: afterwards the class reads either without the column or with every
// mark of it, never with some. (Eight students: the calls are those of any
// class, each record read once.)
TEST_F(MarksImportTest, AFaultAtAnyCallLeavesTheColumnWholeOrAbsent) {
  writeFileBytes("quiz.csv", quizExport(8));
  // The CSV is named from inside book, where fresh leaves the current directory.
  const std::vector<std::string> args = {
      "3",      "1", "../quiz.csv", "--column", "Quiz 3 (5521)", "--date", "9/21",
      "--type", "Q", "--weight",    "2"};
  const auto marks = [] { return readClassTables(3).marks.rows; };
  startClass("book", 8);
  std::vector<std::pair<std::string, std::string>> started;
  for (const auto& f : std::filesystem::directory_iterator("book")) {
    if (f.is_regular_file()) started.emplace_back(f.path().string(), fileBytes(f.path()));
  }
  const auto fresh = [&] {  // the class as started, with no backups
    // Has to run from the parent of book: the saved names are relative to it, so the files are
    // written back before the step into the folder.
    std::filesystem::remove_all("book");
    std::filesystem::create_directory("book");
    for (const auto& [name, bytes] : started) writeFileBytes(name, bytes);
    std::filesystem::current_path("book");
  };
  fresh();
  const auto before = marks();
  // A first run without faults counts the import's calls, which sets how far the loop below goes.
  // The inner block ends the use of the counting file system before marks reads the result.
  long calls = 0;
  {
    FaultFileSystem counting;
    UseFileSystem use(counting);
    ASSERT_EQ(importMarks(args).status, 0);
    calls = counting.calls();
  }
  const auto after = marks();
  // If the two were equal, the comparison in the loop would prove nothing.
  ASSERT_NE(after, before);
  ASSERT_GT(calls, 10);
  std::filesystem::current_path("..");
  int old = 0, whole = 0;
  for (long n = 1; n <= calls; ++n) {
    for (bool crash : {false, true}) {
      fresh();
      {
        FaultFileSystem faults;
        UseFileSystem use(faults);
        if (crash) {
          faults.crashAt(n);
        } else {
          faults.failAt(n, EIO);
        }
        try {
          // The status is not checked, as an import may get past a failed call; what matters is
          // how the class reads afterwards.
          importMarks(args);
        } catch (const SimulatedCrash&) {
        }
      }
      const auto now = marks();
      EXPECT_TRUE(now == before || now == after) << "call " << n << (crash ? " crash" : " failure");
      (now == before ? old : whole) += 1;
      std::filesystem::current_path("..");
    }
  }
  // Both outcomes must turn up, which shows that faults struck on either side of the moment the
  // new column takes effect.
  EXPECT_GT(old, 0);
  EXPECT_GT(whole, 0);
}

}  // namespace
}  // namespace quorvel
