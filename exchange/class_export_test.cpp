/*
 * Exercises the class export from reading to finished files, on classes that a shared fixture
 * writes into the test's own directory. Expected tables are rebuilt from the fixture's rules
 * rather than from the record files, then both sides are flattened to text and compared, so a
 * mismatch shows as a readable row. Written files are read back by Python scripts, which keeps the
 * check independent of the export's own code. Other tests alter single bytes of the record files
 * to reach states the fixture does not produce.
 */
#include "exchange/class_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/failure.h"
#include "exchange/csv.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

namespace fx = exchange_fixture;

using exchange_fixture::CommandRun;

// Runs the command inside the test process; the result carries the exit status and the text of
// both streams.
CommandRun exportWith(const std::vector<std::string>& args) {
  return exchange_fixture::runCommand(runExport, args);
}

std::string number(double n) {
  char text[32];
  // The same %g format as in the workbook reader script, so numbers from both sides compare as
  // equal text.
  std::snprintf(text, sizeof text, "%g", n);
  return text;
}

// The tables the export of `shape` must give, from the fixture's own rules.
ClassTables expectedTables(const fx::MarkedClass& shape) {
  using C = SheetCell;
  // A missing value in the fixture must come out as an empty cell, not as 0.
  const auto optional = [](std::optional<int> v) { return v ? C::ofNumber(*v) : C::empty(); };
  ClassTables t;
  std::vector<C> header = {C::ofText("Line"),      C::ofText("Student number"),
                           C::ofText("Name"),      C::ofText("Homeroom"),
                           C::ofText("Counselor"), C::ofText("Grade level")};
  // The fixture's identifiers are T in period 1 and Q in period 2, and the columns follow the
  // order readClassTables uses: the items of a period, then its average.
  for (int p = 1; p <= 2; ++p) {
    for (int j = 1; j <= shape.items; ++j) {
      std::string title = "P" + std::to_string(p) + " " + fx::columnDate(p, j) +
                          (p == 1 ? " T" : " Q") + " w" + number(fx::columnWeight(j));
      if (!fx::columnDescription(p, j).empty()) title += " " + fx::columnDescription(p, j);
      header.push_back(C::ofText(title));
    }
    header.push_back(C::ofText("Period " + std::to_string(p) + " average"));
  }
  for (const char* h : {"Examination", "Semester average", "Absences", "Tardies"}) {
    header.push_back(C::ofText(h));
  }
  t.marks.rows.push_back(header);
  std::vector<C> days = {C::ofText("Line"), C::ofText("Student number"), C::ofText("Name")};
  for (int i = 1; i <= shape.days; ++i) {
    days.push_back(
        C::ofText(std::to_string(fx::dayMonth(i)) + "/" + std::to_string(fx::dayOfMonth(i))));
  }
  t.attendance.rows.push_back(days);
  for (int line = 1; line <= shape.students; ++line) {
    std::vector<C> row = {C::ofNumber(line),
                          C::ofText(fx::numberOf(line)),
                          C::ofText(fx::storedNameOf(line)),
                          C::ofText(fx::homeroomOf(line)),
                          C::ofText("C"),
                          C::ofText(std::to_string(fx::gradeLevelOf(line)))};
    for (int p = 1; p <= 2; ++p) {
      for (int j = 1; j <= shape.items; ++j) row.push_back(optional(fx::markOf(line, p, j)));
      row.push_back(optional(fx::averageOf(line, p)));
    }
    row.push_back(optional(fx::examOf(line)));
    row.push_back(optional(fx::semesterOf(line)));
    int absent = 0, tardy = 0;
    std::vector<C> dayRow = {row[0], row[1], row[2]};
    for (int i = 1; i <= shape.days; ++i) {
      const char m = fx::dayMark(line, i);
      // The comparison adds 1 or 0, so other symbols appear in the day row without being counted.
      absent += m == 'A';
      tardy += m == 'T';
      dayRow.push_back(m == ' ' ? C::empty() : C::ofText(std::string(1, m)));
    }
    row.push_back(C::ofNumber(absent));
    row.push_back(C::ofNumber(tardy));
    t.marks.rows.push_back(row);
    t.attendance.rows.push_back(dayRow);
  }
  return t;
}

// A table as a spreadsheet program reads it back, one line per row, cells
// separated by "|": "n:85" a number, "s:text" a text, "e:" an empty cell.
std::string typedRows(const Table& table) {
  std::string text;
  for (const auto& row : table.rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += "|";
      // The prefix keeps the kinds apart: the number 9 gives "n:9" and the text "9" gives "s:9",
      // so a grade level exported as a number would fail.
      if (row[c].kind == SheetCell::Kind::kNumber) text += "n:" + number(row[c].number);
      if (row[c].kind == SheetCell::Kind::kText) text += "s:" + row[c].text;
      if (row[c].kind == SheetCell::Kind::kEmpty) text += "e:";
    }
    text += "\n";
  }
  return text;
}

// The same for a CSV file, whose cells are all texts: each as written.
std::string csvRows(const Table& table) {
  std::string text;
  for (const auto& row : table.rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c > 0) text += "|";
      if (row[c].kind == SheetCell::Kind::kNumber) text += number(row[c].number);
      // Text is guarded as csvTable guards it, but not quoted, because the Python reader has
      // already removed the quoting.
      if (row[c].kind == SheetCell::Kind::kText) text += guardedText(row[c].text);
    }
    text += "\n";
  }
  return text;
}

// Runs a Python reader (the Debian python3 with python3-openpyxl) on `file`;
// returns what it prints.
std::string python(const std::string& script, const std::string& file) {
  writeFileBytes("reader.py", script);
  // Error output goes into the same file, so a failing script shows its traceback in the message
  // below. The check is an EXPECT because a fatal assertion cannot be used in a function that
  // returns a value.
  const std::string command = "/usr/bin/python3 reader.py '" + file + "' > reader.out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << fileBytes("reader.out");
  return fileBytes("reader.out");
}

// Prints each sheet's title and frozen position, then its rows in the form typedRows gives. Empty
// cells are tested first because openpyxl also reports them as type "n", and formatting None would
// fail. A formula would print with its own type letter and so not match the expected text.
const char* const kWorkbookReader = R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb:
    print("sheet", ws.title, ws.freeze_panes)
    for row in ws.iter_rows():
        cells = []
        for c in row:
            if c.value is None: cells.append("e:")
            elif c.data_type == "n": cells.append("n:%g" % c.value)
            elif c.data_type == "s": cells.append("s:" + c.value)
            else: cells.append(c.data_type + ":" + str(c.value))
        print("|".join(cells))
)";

// Opened with newline="" so the csv module sees the line ends as written, and as plain utf-8 so
// the byte-order mark stays visible and can be reported before it is removed.
const char* const kCsvReader = R"(import sys, csv, io
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    text = f.read()
print("bom" if text.startswith("\ufeff") else "no bom")
for row in csv.reader(io.StringIO(text[1:] if text.startswith("\ufeff") else text)):
    print("|".join(row))
)";

class ClassExportTest : public DataDirTest {};

TEST_F(ClassExportTest, ReadsEveryMarkAverageAndDayOfAClass) {
  // Six students, five items in each period and twenty recorded days.
  const fx::MarkedClass shape{6, 5, 20};
  fx::writeMarkedClass(3, shape);
  const ClassTables expected = expectedTables(shape);
  const ClassTables tables = readClassTables(3);
  EXPECT_EQ(typedRows(tables.marks), typedRows(expected.marks));
  EXPECT_EQ(typedRows(tables.attendance), typedRows(expected.attendance));
}

TEST_F(ClassExportTest, AWorkbookAndCsvFilesReadBackCellByCell) {
  const fx::MarkedClass shape{7, 6, 20};
  // The record book lives in its own subfolder, so relative output names are shown to resolve
  // against the starting directory and not against "book".
  std::filesystem::create_directory("book");
  std::filesystem::current_path("book");
  fx::writeMarkedClass(2, shape);
  std::filesystem::current_path("..");
  // Taken before the exports and compared at the end, to show that exporting leaves the grade and
  // class files unchanged.
  const std::string before = fileBytes("book/GRADE2.GDS") + fileBytes("book/CLASS2.GDS");
  const ClassTables expected = expectedTables(shape);

  CommandRun xlsx = exportWith({"2", "--format", "xlsx", "-o", "out/marks.xlsx", "book"});
  ASSERT_EQ(xlsx.status, 1) << "a missing output folder is refused";
  EXPECT_NE(xlsx.err.find("out/marks.xlsx: no such folder"), std::string::npos) << xlsx.err;
  std::filesystem::create_directory("out");
  // No --format this time: the .xlsx extension selects the workbook.
  xlsx = exportWith({"2", "-o", "out/marks.xlsx", "book"});
  ASSERT_EQ(xlsx.status, 0) << xlsx.err;
  EXPECT_EQ(xlsx.out, "class 2: wrote out/marks.xlsx\n");
  // "A2" as the frozen position means that row 1, the header, stays in view.
  EXPECT_EQ(python(kWorkbookReader, "out/marks.xlsx"),
            "sheet Marks A2\n" + typedRows(expected.marks) + "sheet Attendance A2\n" +
                typedRows(expected.attendance));

  CommandRun csv = exportWith({"2", "-o", "out/marks.csv", "book"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_EQ(csv.out, "class 2: wrote out/marks.csv and out/marks-attendance.csv\n");
  EXPECT_EQ(python(kCsvReader, "out/marks.csv"), "bom\n" + csvRows(expected.marks));
  EXPECT_EQ(python(kCsvReader, "out/marks-attendance.csv"), "bom\n" + csvRows(expected.attendance));
  // The formula-like name is text; a negative mark stays a number.
  const std::string text = fileBytes("out/marks.csv");
  // The leading apostrophe comes from guardedText; the outer quotes and the doubled inner ones
  // come from csvField.
  EXPECT_NE(text.find(",\"'=HYPERLINK(\"\"x\"\")\","), std::string::npos) << text;
  EXPECT_NE(text.find(",-"), std::string::npos);
  EXPECT_NE(text.find("\r\n"), std::string::npos);
  EXPECT_EQ(fileBytes("book/GRADE2.GDS") + fileBytes("book/CLASS2.GDS"), before);
  EXPECT_FALSE(fileExists("book/NOTES2.GDS.new"));
}

TEST_F(ClassExportTest, ASemesterAverageNeverComputedIsEmpty) {
  fx::writeMarkedClass(1, {3, 2, 0});
  // Line 1: zero bytes in the semester field, marks not stamped with the
  // semester weights: never computed. Line 2: the same zero bytes after the
  // grading stamped its weights: a computed 0.
  std::string grades = fileBytes("GRADE1.GDS");
  for (size_t slot : {2u, 3u}) {
    // Grade records are 640 bytes and slot 1 is the title, so slots 2 and 3 start at bytes 640 and
    // 1280. The semester average is the two bytes at offset 618.
    const size_t at = (slot - 1) * 640;
    grades.replace(at + 618, 2, std::string(2, '\0'));
    for (size_t result : {300u, 606u, 612u}) {
      // Each result is a two-byte mark followed by a four-byte weight. Two blanks mean no mark,
      // and such a component is left alone. Slot 3 gets a weight of 1 and slot 2 gets blanks; the
      // replacements keep the length, so later records do not shift.
      if (grades.substr(at + result, 2) != "  ")
        grades.replace(at + result + 2, 4, slot == 3 ? real32Bytes(1.0f) : std::string(4, ' '));
    }
  }
  writeFileBytes("GRADE1.GDS", grades);
  const ClassTables tables = readClassTables(1);
  // The semester average is followed by the two counts, which makes it third from the end: with
  // two items per period a row has 16 cells and this is index 13.
  const size_t semester = tables.marks.rows[0].size() - 3;
  ASSERT_EQ(tables.marks.rows[0][semester].text, "Semester average");
  EXPECT_EQ(tables.marks.rows[1][semester], SheetCell::empty());
  EXPECT_EQ(tables.marks.rows[2][semester], SheetCell::ofNumber(0));
}

// A period average stored after the semester grading has no weight stamp:
// the semester average it was made of is stale, exported empty and named.
TEST_F(ClassExportTest, ASemesterAverageOlderThanAPeriodAverageIsEmptyAndNamed) {
  fx::writeMarkedClass(1, {4, 2, 0});
  std::string grades = fileBytes("GRADE1.GDS");
  const size_t line3 = 3 * 640;  // slot 4
  // Without a period 2 average on this line, blanking its weight would prove nothing, so the test
  // stops here if the fixture changes.
  ASSERT_NE(grades.substr(line3 + 606, 2), "  ");
  grades.replace(line3 + 606 + 2, 4, std::string(4, ' '));  // period 2 stored again
  writeFileBytes("GRADE1.GDS", grades);
  const CommandRun run = exportWith({"1", "-o", "-"});
  // A stale average is a warning only: the export still succeeds.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "quorvel: warning: line 3, PUPIL3,ANN: the semester average " +
                         std::to_string(*fx::semesterOf(3)) +
                         " is older than the period 2 average, stored after it; it is exported "
                         "empty (the semester grades of Menu B compute it anew)\n");
  const ClassTables tables = readClassTables(1);
  const size_t semester = tables.marks.rows[0].size() - 3;
  EXPECT_EQ(tables.marks.rows[3][semester], SheetCell::empty());
  EXPECT_EQ(tables.marks.rows[1][semester], SheetCell::ofNumber(*fx::semesterOf(1)));
}

TEST_F(ClassExportTest, OnePeriodToStandardOutputWithSemicolons) {
  fx::writeMarkedClass(1, {2, 2, 3});
  // Stored texts stay texts: a grade level typed "09".
  std::string roster = fileBytes("CLASS1.GDS");
  roster.replace(31, 2, "09");
  writeFileBytes("CLASS1.GDS", roster);
  // Cuts the first line before its CRLF; the byte-order mark stays in front and is part of the
  // expected text.
  const auto header = [](const std::string& csv) { return csv.substr(0, csv.find('\r')); };
  const CommandRun second = exportWith({"1", "--period", "2", "--delimiter", ";", "-o", "-"});
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(
      header(second.out),
      "\xEF\xBB\xBFLine;Student number;Name;Homeroom;Counselor;Grade level;P2 1/1 Q w2 UNIT 1 "
      "OF PERIOD 2;P2 1/4 Q w3 UNIT 2 OF PERIOD 2;Period 2 average;Absences;Tardies");
  EXPECT_NE(second.out.find("\r\n1;00001;PUPIL1,ANN;R1;C;09;"), std::string::npos) << second.out;
  // With "-o -" the default file name must not be used.
  EXPECT_FALSE(fileExists("class1.csv"));
  const CommandRun exam = exportWith({"1", "--period", "3", "-o", "-"});
  EXPECT_EQ(header(exam.out),
            "\xEF\xBB\xBFLine,Student number,Name,Homeroom,Counselor,Grade level,Examination,"
            "Semester average,Absences,Tardies");
  // Each of these is a usage error with status 2, found before the class is read.
  for (const auto& [args, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"1", "--period", "4"}, "the period is 1, 2 or 3"},
           {{"1", "--delimiter", "|"}, "the delimiter is ',', ';' or tab"},
           {{"1", "-o", "-", "--format", "xlsx"},
            "a workbook is not written to standard output"}}) {
    const CommandRun bad = exportWith(args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find(message), std::string::npos) << bad.err;
  }
}

TEST_F(ClassExportTest, BadInputIsRefusedAndWritesNothing) {
  fx::writeMarkedClass(4, {2, 1, 1});
  std::filesystem::create_directory("empty");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 covers mistakes in the command's form; status 1 covers a well-formed command whose
  // class, folder or output name is refused. Class 5 is a valid number that was never started, and
  // a folder given on the command line is named in the message.
  const std::vector<Case> cases = {
      {{}, 2, "usage: quorvel --export"},
      {{"4", "--format", "ods"}, 2, "the format is csv or xlsx"},
      {{"4", "--frobnicate"}, 2, "unknown option"},
      {{"4", "-o"}, 2, "missing value: -o"},
      {{"4", "a", "b"}, 2, "usage:"},
      {{"0"}, 1, "the class must be a number from 1 to 7, not \"0\""},
      {{"8"}, 1, "from 1 to 7"},
      {{"x"}, 1, "from 1 to 7"},
      {{"5"}, 1, "class 5 has not been started in the current directory"},
      {{"4", "empty"}, 1, "class 4 has not been started in empty"},
      {{"4", "nowhere"}, 1, "nowhere: cannot open the folder"},
      {{"4", "-o", "CLASS4.GDS"}, 1, "will not write over a data file"},
      {{"4", "-o", "x.gds"}, 1, "will not write over a data file"},
  };
  const std::string files = fileBytes("CLASS4.GDS") + fileBytes("COUNT.GDS");
  for (const Case& c : cases) {
    const CommandRun run = exportWith(c.args);
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(fileBytes("CLASS4.GDS") + fileBytes("COUNT.GDS"), files);
  // Asking for a class in an empty folder must not create a counter file there.
  EXPECT_FALSE(fileExists("empty/COUNT.GDS"));
  EXPECT_FALSE(fileExists("class4.csv"));
  EXPECT_FALSE(fileExists("class5.csv"));

  // A damaged class is named as damaged.
  writeFileBytes("CLASS4.GDS", fileBytes("CLASS4.GDS").substr(0, 50) + std::string(50, '\0'));
  const CommandRun damaged = exportWith({"4"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_EQ(damaged.err.substr(0, damaged.err.find('\n')),
            "quorvel: damaged file CLASS4.GDS: line 2 has slot 0, above the last slot 3")
      << damaged.err;
  EXPECT_NE(damaged.err.find("quorvel: CLASS4.GDS record 2: "), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find("quorvel: run quorvel --check"), std::string::npos);

  // A student's slot beyond the grade file.
  fx::writeMarkedClass(4, {2, 1, 1});
  writeFileBytes("GRADE4.GDS", fileBytes("GRADE4.GDS").substr(0, 2 * 640));
  const CommandRun shortGrades = exportWith({"4"});
  EXPECT_EQ(shortGrades.status, 1);
  EXPECT_NE(shortGrades.err.find("damaged file CLASS4.GDS: line 2 points at grade record 3, "
                                 "outside GRADE4.GDS"),
            std::string::npos)
      << shortGrades.err;
}

TEST(AttendanceFileNameFor, PutsTheSuffixBeforeTheExtension) {
  EXPECT_EQ(attendanceFileNameFor("class3.csv"), "class3-attendance.csv");
  // Only the last extension moves behind the suffix, and the folder part is kept.
  EXPECT_EQ(attendanceFileNameFor("out/a.b.csv"), "out/a.b-attendance.csv");
  EXPECT_EQ(attendanceFileNameFor("marks"), "marks-attendance");
}

}  // namespace
}  // namespace quorvel
