/*
 * Tests the import of CSV class lists by setting it against two yardsticks: the files that typing
 * the same students in the entry dialogue leaves, and the exact text the command prints. A test
 * builds a class through the main menu, writes a CSV file beside it, runs the command in process
 * and then compares stored bytes, counters or messages. Refusals and faults are judged by
 * comparing the class's files or students before and after. The tests share the thirty sample
 * students and the helpers that turn them into CSV text or keystrokes, and file names are relative
 * to the current directory.
 */
#include "exchange/roster_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "exchange/class_export.h"
#include "exchange/exchange_files.h"
#include "exchange/exchange_test_fixture.h"
#include "exchange/text_encoding.h"
#include "records/class_counts.h"
#include "records/fault_file_system.h"
#include "roru/main_menu.h"
#include "roru/roster_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using exchange_fixture::CommandRun;

// The arguments are those that follow "--import-roster". The result carries the exit status and
// the two output streams apart, so a test can tell a warning on one from a refusal on the other.
CommandRun importWith(const std::vector<std::string>& args) {
  return exchange_fixture::runCommand(runImportRoster, args);
}

// One student as a school's system exports it (UTF-8).
struct Row {
  // The order is that of the dialogue's questions, which the brace initialisers below depend on.
  // The CSV text puts the same answers into another column order, so an import that went by
  // position instead of by header would fail.
  std::string number, last, first, homeroom, counselor, level;
};

// Thirty students of a typical export: numbers of every length, names with
// commas, quotes and accents, blanks around answers, lower-case homerooms
// and counselor codes, long names, empty fields.
const std::vector<Row> kThirty = {
    {"42", "O'NEIL, JR", "John", "12a", "b", "9"},
    {"7", "Müller", "Zoë", "101", "c", "10"},
    {"123456", "Abcdefghijklmnopqrs", "ronald", "", "cx", "12"},
    {"0815", "Núñez", "José", "B2", "a", "11"},
    {"", "Nobody", "", "", "", ""},
    {"12345", "Smith, III", "Anne-Marie", "7", "D", "9"},
    {" 99 ", "  Lee  ", "  Kim ", " 3 ", " e ", " 12 "},
    {"3", "Françoise", "Élodie", "12B", "f", "10"},
    {"1000", "Öster", "Åsa", "", "", "11"},
    {"55", "D'Angelo", "Luca \"Lu\"", "201", "g", "9"},
    {"56", "Ng", "Thi Minh Khai Phuong", "202", "h", "9"},
    {"57", "Van der Berg", "Pieter", "203", "i", "10"},
    {"58", "Çelik", "Ayse", "204", "j", "10"},
    {"59", "García-Márquez", "Gabriel", "205", "k", "11"},
    {"60", "Brontë", "Charlotte", "206", "l", "11"},
    {"61", "Dvorák", "Antonín", "207", "m", "12"},
    {"62", "Ibáñez", "Iñaki", "208", "n", "12"},
    {"63", "Lindqvist", "Björn", "209", "o", "9"},
    {"64", "Kowalski", "Jan", "210", "p", "9"},
    {"65", "Lemaître", "Benoît", "211", "q", "10"},
    {"66", "Schön", "Jürgen", "212", "r", "10"},
    {"67", "Hernández", "María", "213", "s", "11"},
    {"68", "Ahmed", "Fatima", "214", "t", "11"},
    {"69", "Nakamura", "Yuki", "215", "u", "12"},
    {"70", "Okafor", "Chidi", "216", "v", "12"},
    {"71", "Rossi", "Giulia", "217", "w", "9"},
    {"72", "Dupont", "Zoé", "218", "x", "9"},
    {"73", "Andersen", "Sören", "219", "y", "10"},
    {"74", "Papadopoulos", "Eleni", "220", "z", "10"},
    {"75", "Wright", "Orville", "221", "a", "11"},
};

// Quotes a field only when a comma, a quote or a line feed makes it necessary, and doubles the
// quotes inside: Luca "Lu" becomes "Luca ""Lu""". Blanks alone do not cause quoting, so "  Lee  "
// reaches the importer with its blanks bare.
std::string quoted(const std::string& field) {
  if (field.find_first_of(",\"\n") == std::string::npos) return field;
  std::string q = "\"";
  for (char c : field) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The class list as a spreadsheet program saves it: a byte-order mark, CRLF
// line ends, the columns in their own order, a column the program does not
// keep (with a line break inside quotes), a blank line at the end.
std::string typicalExport(const std::vector<Row>& rows) {
  // The mark comes first because it counts as one only at the very start of a file. The header is
  // row 1, so the student at index i of `rows` stands on row i + 2.
  std::string text =
      "\xEF\xBB\xBF"
      "Last Name,First Name,Student ID,Address,Grade,Homeroom,Counselor\r\n";
  // Only the names go through quoted(); number, level, homeroom and counselor are written as they
  // are and must hold no comma, quote or line break. The address spans two lines of text within
  // one record, so an importer that counted lines instead of records would report wrong row
  // numbers.
  for (const Row& r : rows) {
    text += quoted(r.last) + "," + quoted(r.first) + "," + r.number + ",\"1 Main St\r\nApt 2\"," +
            r.level + "," + r.homeroom + "," + r.counselor + "\r\n";
  }
  // This last record has separators but no values. It must be skipped; taken for a student it
  // would be refused for lacking a last name.
  return text + ",,,,,,\r\n";
}

// The keys that type `text` (UTF-8) at the keyboard: its code-page-437
// bytes, in quotes when it holds a comma, which the line editor would
// otherwise take for two answers.
std::string keysFor(const std::string& text) {
  // The conversion comes before the quotes and the carriage return are added, so an accented
  // letter is typed as its single code-page byte. "O'NEIL, JR" goes out in quotes and stays one
  // answer.
  std::string pc = utf8ToCp437(text).value();
  return (text.find(',') != std::string::npos ? "\"" + pc + "\"" : pc) + "\r";
}

// Builds the classes that imports are measured against, and gathers a class's files into one
// string, so that a single comparison shows whether anything in them changed.
class RosterImportTest : public ScenarioTest {
 protected:
  // Starts class `classNumber` from the main menu and enters `rows` in the
  // dialogue (none: "*" at once), then leaves the program's menu.
  void startByHand(int classNumber, const std::vector<Row>& rows) {
    // The console is new for each call and works in the current directory, so whoever calls this
    // decides by that directory where the class is created.
    HeadlessConsole k;
    k.terminal.type("0").type("y").type(std::to_string(classNumber) + "\r");
    for (const Row& r : rows) {
      // The answers must follow the order in which the dialogue asks for them. Pointers are listed
      // so that the six strings are not copied.
      for (const std::string* f :
           {&r.number, &r.last, &r.first, &r.homeroom, &r.counselor, &r.level}) {
        k.terminal.type(keysFor(*f));
      }
    }
    // "*" in place of a student number ends the entry, and Escape then leaves the menu. Without
    // them the menu would still be waiting for keys when the script ran out.
    k.terminal.type("*\r").type("\x1b");
    runMainMenu(k.con);
    // Keys left over would mean that the dialogue took another path than the script assumed, and
    // the class would be no valid yardstick. A failed ASSERT here returns from this helper only;
    // the test that called it goes on.
    ASSERT_TRUE(k.terminal.scriptDone());
  }
  // Starts the class in `folder` with no students.
  void startEmptyIn(const std::string& folder, int classNumber) {
    std::filesystem::create_directories(folder);
    // The menu works on the current directory, so the folder has to be entered first and left
    // again afterwards. Staying there would make every later relative name in the test point into
    // the wrong folder.
    std::filesystem::current_path(folder);
    startByHand(classNumber, {});
    std::filesystem::current_path(dataDir());
  }
  std::string classFiles(const std::string& folder, char digit) {
    // Each file is labelled with its name, so a mismatch shows which one differs. The counter file
    // also holds the records of other classes; two folders therefore compare equal only when the
    // same classes were started in both.
    std::string all;
    for (const std::string& name : {classFileName(digit), gradeFileName(digit),
                                    attendanceFileName(digit), std::string(kCountFile)}) {
      all += name + ":" + fileBytes(folder + "/" + name) + "\n";
    }
    return all;
  }
};

TEST_F(RosterImportTest, ThirtyStudentsGiveTheClassThatTypingThemGives) {
  startByHand(3, kThirty);
  // The class is started empty in a second folder, so that both counter files have been through
  // the same start of class 3 and differ only in how the students arrived.
  startEmptyIn("imported", 3);
  writeFileBytes("list.csv", typicalExport(kThirty));

  // Row numbers in the output are one above the position in the list, because the header is row 1:
  // the third student is on row 4. Names are held to 15 characters. "O'NEIL, JR,JOHN" has exactly
  // 15 and draws no warning, while a last name of 19 letters is cut to 13, leaving room for the
  // comma and one initial.
  const CommandRun run = importWith({"3", "list.csv", "imported"});
  ASSERT_EQ(run.status, 0) << run.err;
  // What the dialogue cuts to the field's width is said, one line each.
  EXPECT_TRUE(run.out.starts_with(
      "  warning: row 4: the name \"ABCDEFGHIJKLMNOPQRS,RONALD\" is cut to \"ABCDEFGHIJKLM,R\"\n"
      "  warning: row 4: counselor code \"CX\" is cut to \"C\"\n"
      "  warning: row 7: the name \"SMITH, III,ANNE-MARIE\" is cut to \"SMITH, III,ANNE\"\n"))
      << run.out;
  EXPECT_TRUE(run.out.ends_with(
      "  warning: row 30: the name \"PAPADOPOULOS,ELENI\" is cut to \"PAPADOPOULOS,EL\"\n"
      "class 3: added 30 students, lines 1 to 30\n"))
      << run.out;
  // Equality of bytes covers roster, grades, attendance and counters at once, including parts of
  // the records that no spot check below looks at.
  EXPECT_EQ(classFiles("imported", '3'), classFiles(".", '3'));
  EXPECT_EQ(countsOf(3), countRecord(30, 31));
  // Spot checks of the rules both share.
  const std::vector<std::string> names = rosterNames("imported/CLASS3.GDS");
  // The comma inside the last name is kept and the one before the first name is added, so a stored
  // name can hold two commas, of which the last one separates the first name.
  EXPECT_EQ(names[0], "O'NEIL, JR,JOHN");
  EXPECT_EQ(names[1], "M\x81LLER,ZO\x89");  // accented letters keep their case
  EXPECT_EQ(names[2], "ABCDEFGHIJKLM,R");
  EXPECT_EQ(names[6], "LEE,KIM");
  // Only the first 36 of the record's 50 bytes are compared here. The number typed as 42 is
  // expected as 00042, filled with zeros to five digits.
  EXPECT_EQ(fileBytes("imported/CLASS3.GDS").substr(0, 36),
            rosterRecord({"00042", "O'NEIL, JR,JOHN", "12A", "B", "9", 2}).substr(0, 36));
  EXPECT_FALSE(fileExists("imported/NOTES3.GDS"));
  // A temporary file left behind would show up here: COUNT.GDS.new has the extension ".new", not
  // ".GDS".
  for (const auto& f : std::filesystem::directory_iterator("imported")) {
    if (f.path().filename() == "backups") continue;  // the class before the import
    EXPECT_EQ(f.path().extension(), ".GDS") << f.path();
  }
}

TEST_F(RosterImportTest, AClassNeverStartedIsStartedAsNewClassStartsIt) {
  startByHand(3, kThirty);  // main-menu key 0, the thirty typed
  // The folder exists but holds no class files, which is what lets the import start the class
  // itself. A folder that does not exist is refused instead, as the "nowhere" case further down
  // expects.
  std::filesystem::create_directory("fresh");
  writeFileBytes("list.csv", typicalExport(kThirty));
  const CommandRun run = importWith({"3", "list.csv", "fresh"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.ends_with("class 3: started with 30 students, lines 1 to 30\n")) << run.out;
  EXPECT_EQ(classFiles("fresh", '3'), classFiles(".", '3'));
  EXPECT_FALSE(fileExists("fresh/NOTES3.GDS"));

  // Started with no students, or holding some: added to, never started anew.
  startEmptyIn("empty", 4);
  // The number 999 and the name occur nowhere in the thirty, so the second import of this file,
  // into the full list, is not refused as a duplicate and brings the roster to 31.
  writeFileBytes("one.csv", typicalExport({{"999", "Newcomer", "Ann", "", "", ""}}));
  ASSERT_EQ(importWith({"4", "one.csv", "empty"}).status, 0);
  EXPECT_EQ(importWith({"3", "one.csv", "fresh"}).out.find("started"), std::string::npos);
  EXPECT_EQ(rosterNames("fresh/CLASS3.GDS").size(), 31u);
}

TEST_F(RosterImportTest, AddsAfterTheStudentsAClassHasWithTheNextSlots) {
  // Class 2 gets two students by hand and the next two from the file, while class 5 gets all four
  // by hand. If the import numbered lines or slots afresh instead of going on from the class's
  // counters, the two sets of files would differ.
  startByHand(2, {kThirty[0], kThirty[1]});
  startByHand(5, {kThirty[0], kThirty[1], kThirty[2], kThirty[3]});
  writeFileBytes("more.csv", typicalExport({kThirty[2], kThirty[3]}));
  const CommandRun run = importWith({"2", "more.csv"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.ends_with("class 2: added 2 students, lines 3 to 4\n")) << run.out;
  // The files are compared pair by pair, because the counter file holds both classes and cannot be
  // set against itself; the counters of class 2 are checked on their own below.
  for (auto [a, b] : {std::pair{classFileName('2'), classFileName('5')},
                      {gradeFileName('2'), gradeFileName('5')},
                      {attendanceFileName('2'), attendanceFileName('5')}}) {
    EXPECT_EQ(fileBytes(a), fileBytes(b)) << a;
  }
  EXPECT_EQ(countsOf(2), countRecord(4, 5));
}

TEST_F(RosterImportTest, TheSameListInEveryEncodingAndLayoutGivesTheSameRoster) {
  // The headers mix upper and lower case, an underscore and a second spelling of counselor, so the
  // reference itself already depends on loose matching of column names.
  const std::string reference =
      "Student number,LAST NAME,first_name,HomeRoom,Counsellor,Grade Level\n"
      "7,Müller,Zoë,101,c,10\n"
      "42,\"O'NEIL, JR\",John,12a,b,9\n";
  // Each variant holds the same two students in the same order, which byte equality of the rosters
  // needs. With semicolons the last name "O'NEIL, JR" needs no quotes; in a single name column
  // "O'NEIL, JR, John" is split at its last comma, because JR is a suffix.
  const std::vector<std::pair<const char*, std::string>> variants = {
      {"UTF-8 with a mark, CRLF",
       "\xEF\xBB\xBFstudent #,last,first,room,counselor code,grade\r\n"
       "7,M\xC3\xBCller,Zo\xC3\xAB,101,c,10\r\n42,\"O'NEIL, JR\",John,12a,b,9\r\n"},
      {"Windows-1252",
       "Student No,Surname,Given Name,Homeroom,Counselor,Year\r\n"
       "7,M\xFCller,Zo\xEB,101,c,10\r\n42,\"O'NEIL, JR\",John,12a,b,9\r\n"},
      {"one name column",
       "ID,Student Name,Homeroom,Counselor,Grade\n"
       "7,\"M\xC3\xBCller, Zo\xC3\xAB\",101,c,10\n"
       "42,\"O'NEIL, JR, John\",12a,b,9\n"},
      {"semicolons",
       "Student ID;Last Name;First Name;Homeroom;Counselor;Grade Level\n"
       "7;M\xC3\xBCller;Zo\xC3\xAB;101;c;10\n42;O'NEIL, JR;John;12a;b;9\n"},
      {"formula guard of an export",
       "Student number,Last name,First name,Homeroom,Counselor,Grade level\n"
       "'-7,M\xC3\xBCller,Zo\xC3\xAB,101,c,10\n42,\"O'NEIL, JR\",John,12a,b,9\n"},
  };
  startByHand(1, {});
  writeFileBytes("reference.csv", reference);
  ASSERT_EQ(importWith({"1", "reference.csv"}).status, 0);
  // Kept as a copy, since every variant below is imported into class 1 again and replaces this
  // file's contents.
  std::string expected = fileBytes("CLASS1.GDS");
  ASSERT_EQ(rosterNames("CLASS1.GDS"),
            (std::vector<std::string>{"M\x81LLER,ZO\x89", "O'NEIL, JR,JOHN"}));
  for (const auto& [what, text] : variants) {
    // Starting the class anew empties it. Without this the second variant would meet its own
    // students and be refused for duplicates.
    startByHand(1, {});
    writeFileBytes("variant.csv", text);
    const CommandRun run = importWith({"1", "variant.csv"});
    EXPECT_EQ(run.status, 0) << what << ": " << run.err;
    std::string roster = fileBytes("CLASS1.GDS");
    // In this variant the number is written '-7, so its stored form cannot match the reference.
    // Müller is the first record, so his number begins at byte 0; putting 00007 there leaves all
    // the other bytes to be compared.
    if (std::string(what) == "formula guard of an export") roster.replace(0, 5, "00007");
    EXPECT_EQ(visible(roster), visible(expected)) << what;
  }
}

// The students of class 1 as stored: "NUMBER|LAST,FIRST" in UTF-8.
std::vector<std::string> storedStudents() {
  std::vector<std::string> students;
  const std::string roster = fileBytes("CLASS1.GDS");
  // The counters decide how many records belong to the class, not the length of the roster file.
  const int count = readClassCounts(1).studentCount;
  for (int line = 0; line < count; ++line) {
    StudentRecord s{roster.substr(static_cast<size_t>(line) * 50, 50)};
    students.push_back(fieldText(s.studentNumber()) + "|" + fieldText(s.studentName()));
  }
  return students;
}

// The files school systems and spreadsheet programs write, each imported
// into an empty class: what is stored, or the rows named in the refusal.
TEST_F(RosterImportTest, TheFilesSchoolsExportGiveTheirStudentsOrNameTheRows) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string file;
    std::vector<std::string> stored;  // empty: refused
    std::vector<std::string> said;    // lines of the output or the refusal
  };
  // The expected values show choices made between columns and words. The gradebook has both ID and
  // SIS User ID, and 2024001 from the latter is stored. "King, Martin, Jr" becomes KING,
  // JR,MARTIN. With --first-last the last word is the last name, so "Mary Ann van Dyke" gives
  // DYKE,MARY ANN VAN, cut to the 15 characters DYKE,MARY ANN V. Two numbers that become equal
  // only by cutting to nine characters are refused even with --allow-duplicates.
  const std::vector<Case> cases = {
      {"an LMS gradebook: points row, test student, SIS User ID, a suffix",
       {},
       "Student,ID,SIS User ID,SIS Login ID,Section,Quiz 1 (1234),Current Score\r\n"
       "    Points Possible,,,,,40.00,\r\n"
       "\"Doe, Jane\",1101,2024001,jdoe,Period 3,35.00,87.5\r\n"
       "\"King, Martin, Jr\",1102,2024002,mking,Period 3,,90\r\n"
       "\"Student, Test\",1199,,test,Period 3,0,0\r\n",
       {"2024001|DOE,JANE", "2024002|KING, JR,MARTIN"},
       {"  row 2: the \"Points Possible\" row, skipped", "  row 5: the test student, skipped"}},
      {"an SIS export with LastFirst",
       {},
       "Student_Number,LastFirst,Grade_Level,Home_Room\n12345,\"Smith, Ann\",9,101\n",
       {"12345|SMITH,ANN"},
       {}},
      {"a roster under a title row and a blank row",
       {"--dry-run"},
       "Class list: Period 3 Biology,,\r\n,,\r\nLast Name,First Name,Student ID\r\nDoe,Jane,42\r\n",
       {},
       {"list.csv: read as UTF-8; the header is row 3, the fields separated by commas",
        "  row 4, line 1: 00042 | DOE,JANE |  |  | "}},
      {"semicolons under a blank first line",
       {},
       "\r\nLast Name;First Name;Student ID\r\nDoe;Jane;7\r\n",
       {"00007|DOE,JANE"},
       {}},
      {"Excel's sep= line",
       {},
       "sep=;\r\nStudent ID;Last Name;First Name\r\n8;\"Roe, Jr\";Rick\r\n",
       {"00008|ROE, JR,RICK"},
       {}},
      {"headers in German, named",
       {"--columns", "number=Sch\u00FClernummer,last=Nachname,first=Vorname"},
       "Nachname;Vorname;Sch\xFClernummer\r\nM\xFCller;J\xFCrgen;77\r\n",
       {"00077|M\u00FCLLER,J\u00FCRGEN"},
       {"list.csv: read as Windows-1252 (guessed from its letters; --encoding NAME reads it as "
        "another)"}},
      {"Windows-1250",
       {},
       "Last Name,First Name\r\nW\xF3jcik,\xA3ukasz\r\n",
       {},
       {"list.csv: read as Windows-1250 (guessed from its letters; --encoding NAME reads it as "
        "another)",
        "quorvel: list.csv: row 2: first name: the character U+0141 (\u0141) cannot be stored (it "
        "has no code-page-437 form; --transliterate writes such letters as the nearest it has)"}},
      {"Windows-1250, transliterated",
       {"--transliterate"},
       "Last Name,First Name\r\nW\xF3jcik,\xA3ukasz\r\n",
       {"|W\u00F3JCIK,LUKASZ"},
       {"  row 2: first name \"\u0141ukasz\" written as \"LUKASZ\""}},
      {"Windows-1251, transliterated",
       {"--transliterate"},
       "Last Name,First Name\r\n\xCF\xE5\xF2\xF0\xEE\xE2,\xC4\xE8\xEC\xE0\r\n",
       {"|PETROV,DIMA"},
       {"list.csv: read as Windows-1251 (guessed from its letters; --encoding NAME reads it as "
        "another)"}},
      {"MacRoman",
       {},
       "Last Name,First Name\rM\x9Fller,Zo\x91\rJos\x8E,Fran\x8Dois\r",
       {"|M\u00FCLLER,ZO\u00EB", "|JOS\u00E9,FRAN\u00E7OIS"},
       {"list.csv: read as MacRoman (guessed from its letters; --encoding NAME reads it as "
        "another)"}},
      {"First Last without --first-last",
       {},
       "Name,ID\nJane Doe,5\nPrince,6\n",
       {},
       {"quorvel: list.csv: row 2: the name \"JANE DOE\" has no comma; a name column holds "
        "\"Last, First\" (add --first-last when it holds \"First Last\")"}},
      {"First Last with --first-last",
       {"--first-last"},
       "Name,ID\nJane Doe,5\nMary Ann van Dyke,6\n",
       {"00005|DOE,JANE", "00006|DYKE,MARY ANN V"},
       {}},
      {"--transliterate on \u00F8, \u0141 and \u0414\u0438\u043C\u0430",
       {"--transliterate"},
       "Last Name,First Name\nH\u00F8j,S\u00F8ren\nNowak,\u0141ukasz\n"
       "\u041F\u0435\u0442\u0440\u043E\u0432,\u0414\u0438\u043C\u0430\n",
       {"|HOJ,SOREN", "|NOWAK,LUKASZ", "|PETROV,DIMA"},
       {"  row 2: last name \"H\u00F8j\" written as \"HOJ\"",
        "  row 4: first name \"\u0414\u0438\u043C\u0430\" written as \"DIMA\""}},
      {"no-break spaces and tabs around values",
       {},
       "Last Name,First Name\n\tDoe ,\u00A0Mary\u00A0Ann\t\n",
       {"|DOE,MARY ANN"},
       {}},
      {"duplicates in the file",
       {},
       "Student ID,Last Name,First Name\n42,Doe,Jane\n42,Roe,Rick\n,Poe,Al\n,Poe,Al\n",
       {},
       {"quorvel: list.csv: row 3: student number 00042 is also on row 2 (--allow-duplicates "
        "adds it anyway)",
        "quorvel: list.csv: row 5: the same name without a number as row 4: POE,AL "
        "(--allow-duplicates adds it anyway)"}},
      {"duplicates in the file, allowed",
       {"--allow-duplicates"},
       "Student ID,Last Name,First Name\n42,Doe,Jane\n42,Roe,Rick\n",
       {"00042|DOE,JANE", "00042|ROE,RICK"},
       {"  warning: row 3: student number 00042 is also on row 2"}},
      {"a 10-digit student number",
       {},
       "Student ID,Last Name\n2024001234,Doe\n",
       {"202400123|DOE,"},
       {"  warning: row 2: student number \"2024001234\" is cut to \"202400123\""}},
      {"two 10-digit student numbers cut to one",
       {"--allow-duplicates"},
       "Student ID,Last Name\n2024001234,Doe\n2024001235,Roe\n",
       {},
       {"quorvel: list.csv: row 3: student numbers 2024001234 (row 2) and 2024001235 would both "
        "be stored as 202400123, cut to 9 characters"}},
  };
  for (const Case& c : cases) {
    startByHand(1, {});
    writeFileBytes("list.csv", c.file);
    std::vector<std::string> args = {"1", "list.csv"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandRun run = importWith(args);
    // Only the first option is looked at, so a case that wants a dry run has to list --dry-run
    // first.
    const bool dryRun = !c.options.empty() && c.options[0] == "--dry-run";
    // An empty `stored` normally stands for a refusal and status 1. A dry run stores nothing
    // either but succeeds, hence the exception.
    EXPECT_EQ(run.status, c.stored.empty() && !dryRun ? 1 : 0) << c.what << "\n" << run.err;
    EXPECT_EQ(storedStudents(), c.stored) << c.what;
    for (const std::string& line : c.said) {
      // The line break is part of the search, so an expected line must match up to its end; a
      // message that went on with further words would not pass. Both streams are searched because
      // warnings and refusals go to different ones.
      EXPECT_NE((run.out + run.err).find(line + "\n"), std::string::npos)
          << c.what << ": " << line << "\n"
          << run.out << run.err;
    }
  }

  // The same file twice: the second time every student is already there.
  startByHand(1, {});
  // One student has a number and the other has none, so the second import runs into both kinds of
  // duplicate: the first is recognised by number, the second by name.
  writeFileBytes("list.csv", "Student ID,Last Name,First Name\n42,Doe,Jane\n,Poe,Al\n");
  ASSERT_EQ(importWith({"1", "list.csv"}).status, 0);
  const CommandRun again = importWith({"1", "list.csv"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "quorvel: list.csv: row 2: student number 00042 is already in the class (line 1 of "
            "class 1, DOE,JANE) (--allow-duplicates adds it anyway)\n"
            "quorvel: list.csv: row 3: the class already holds POE,AL without a number (line 2 of "
            "class 1, POE,AL) (--allow-duplicates adds it anyway)\n"
            "quorvel: nothing was imported\n");
  EXPECT_EQ(storedStudents(), (std::vector<std::string>{"00042|DOE,JANE", "|POE,AL"}));
}

TEST_F(RosterImportTest, BadRowsRefuseTheWholeImportOneLineEach) {
  startByHand(4, {kThirty[0]});
  const std::string before = classFiles(".", '4');
  // Six records follow the header, and the break inside the name on row 5 pushes the later ones
  // down a line: the "*" student is row 6 but stands on the seventh line of text. The faultless
  // row 2 must not be imported either.
  writeFileBytes("bad.csv",
                 "Student ID,Last Name,First Name\r\n"
                 "1,Good,Row\r\n"
                 ",,Nameless\r\n"
                 "3,\xC5\x81ukasiewicz,Jan\r\n"  // Ł: not in code page 437
                 "4,Fine,\"Line\r\nBreak\"\r\n"  // a line break in a name
                 "*,Star,Row\r\n"
                 "6,Tab\tName,Row\r\n");
  const CommandRun run = importWith({"4", "bad.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorvel: bad.csv: row 3: it has no last name\n"
            "quorvel: bad.csv: row 4: last name: the character U+0141 (\xC5\x81) cannot be stored "
            "(it has no code-page-437 form; --transliterate writes such letters as the nearest it "
            "has)\n"
            "quorvel: bad.csv: row 5: first name: the character U+000D (a line break) cannot be "
            "stored (it has no code-page-437 form)\n"
            "quorvel: bad.csv: row 6: student number: \"*\" ends the entry of students and cannot "
            "be stored\n"
            "quorvel: bad.csv: row 7: last name: the character U+0009 (a tab) cannot be stored (it "
            "has no code-page-437 form)\n"
            "quorvel: nothing was imported\n");
  // A refused import says everything on the error stream; not even the usual warnings go to the
  // output.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(classFiles(".", '4'), before);
}

TEST_F(RosterImportTest, FiftyOneRowsAreRefusedWithNothingWritten) {
  startByHand(6, {});
  const std::string before = classFiles(".", '6');
  std::vector<Row> rows;
  // Every number and name is different, so that no duplicate is reported and the number of
  // students is the only reason for refusal.
  for (int i = 1; i <= 51; ++i)
    rows.push_back({std::to_string(i), "Pupil" + std::to_string(i), "A", "", "", ""});
  writeFileBytes("big.csv", typicalExport(rows));
  CommandRun run = importWith({"6", "big.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "quorvel: big.csv: the file holds 51 students; class 6 has room for 50\n"
            "quorvel: nothing was imported\n");
  EXPECT_EQ(classFiles(".", '6'), before);

  // Fifty fit; then the class is full and one more is refused.
  rows.pop_back();
  // One student fewer is exactly the limit, so this run would fail if the limit were tested one
  // too low.
  writeFileBytes("big.csv", typicalExport(rows));
  ASSERT_EQ(importWith({"6", "big.csv"}).status, 0);
  EXPECT_EQ(countsOf(6), countRecord(50, 51));
  writeFileBytes("one.csv", typicalExport({kThirty[0]}));
  run = importWith({"6", "one.csv"});
  EXPECT_EQ(run.status, 1);
  // Number 42 is already held by Pupil42, yet the expected text speaks of the full class alone:
  // lack of room is reported in one line and not accompanied by complaints about single rows.
  EXPECT_EQ(run.err,
            "quorvel: one.csv: the file holds 1 student; class 6 is full (50 students)\n"
            "quorvel: nothing was imported\n");
}

TEST_F(RosterImportTest, ADryRunShowsTheStudentsAndWritesNothing) {
  startByHand(2, {kThirty[4]});
  const std::string before = classFiles(".", '2');
  writeFileBytes("list.csv", typicalExport({kThirty[0], kThirty[1]}));
  // The option stands before the class number here and after the file elsewhere, so its position
  // must not matter.
  const CommandRun run = importWith({"--dry-run", "2", "list.csv"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "list.csv: read as UTF-8; the header is row 1, the fields separated by commas\n"
            "  student number: column C, \"Student ID\"\n"
            "  last name: column A, \"Last Name\"\n"
            "  first name: column B, \"First Name\"\n"
            "  homeroom: column F, \"Homeroom\"\n"
            "  counselor: column G, \"Counselor\"\n"
            "  grade level: column E, \"Grade\"\n"
            "class 2 would get 2 students (a dry run: nothing was written):\n"
            "  row 2, line 2: 00042 | O'NEIL, JR,JOHN | 12A | B | 9\n"
            "  row 3, line 3: 00007 | M\xC3\xBCLLER,ZO\xC3\xAB | 101 | C | 10\n");
  EXPECT_EQ(classFiles(".", '2'), before);
}

TEST_F(RosterImportTest, BadInputIsAMessageAndStatusOneWithNothingWritten) {
  startByHand(1, {kThirty[0]});
  std::filesystem::create_directory("other");
  writeFileBytes("good.csv", typicalExport({kThirty[1]}));
  writeFileBytes("empty.csv", "");
  writeFileBytes("blank.csv", "\r\n,,\r\n");
  // The length is given because the text contains zero bytes; without it the string would end at
  // the first of them and hold only four bytes.
  writeFileBytes("binary.csv", std::string("PK\3\4\0\0\x14\0", 8));
  writeFileBytes("nolast.csv", "Student ID,First Name,Homeroom\r\n1,Ann,101\r\n");
  writeFileBytes("header.csv", "Student ID,Last Name\r\n");
  writeFileBytes("open.csv", "Last Name\r\n\"Unclosed\r\n");
  writeFileBytes("CLASS5.GDS", "");  // a class with a file and no counters
  std::string huge = "Last Name\r\n";
  while (huge.size() <= kCsvSizeLimit) huge += "Pupil,Ann\r\n";
  // The loop stops at the first size beyond the limit. A row adds 11 bytes, so the file is at most
  // that much too large and tests close to the boundary.
  writeFileBytes("huge.csv", huge);
  const std::string before = classFiles(".", '1');
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 is for a command line of the wrong form, status 1 for a well-formed one whose values
  // or files cannot be used. A class number of 0 or 8 therefore gives 1. Each message is searched
  // for as a part of the error text.
  const std::vector<Case> cases = {
      {{}, 2, "usage: quorvel --import-roster CLASS FILE.csv [FOLDER] [--dry-run]"},
      {{"1"}, 2, "usage:"},
      {{"1", "good.csv", "other", "more"}, 2, "usage:"},
      {{"1", "good.csv", "--force"}, 2, "unknown option --force"},
      {{"0", "good.csv"}, 1, "the class must be a number from 1 to 7, not \"0\""},
      {{"8", "good.csv"}, 1, "from 1 to 7"},
      {{"1", "missing.csv"}, 1, "missing.csv: cannot open"},
      {{"1", "empty.csv"}, 1, "empty.csv: is empty"},
      {{"1", "blank.csv"}, 1, "blank.csv: is empty"},
      {{"1", "binary.csv"}, 1, "binary.csv: is not a CSV file"},
      {{"1", "nolast.csv"}, 1, "nolast.csv: has no last-name column"},
      {{"1", "header.csv"}, 1, "header.csv holds no students"},
      {{"1", "huge.csv"}, 1, "huge.csv: is larger than 4 MB, far more than a class list"},
      {{"1", "open.csv"}, 1, "open.csv: record 2 has a quote that is not closed"},
      {{"5", "good.csv"}, 1, "class 5 has not been started in the current directory"},
      {{"1", "good.csv", "nowhere"}, 1, "nowhere: cannot open the folder"},
  };
  for (const Case& c : cases) {
    const CommandRun run = importWith(c.args);
    EXPECT_EQ(run.status, c.status) << ::testing::PrintToString(c.args) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // This comparison has to come before the counters are altered on purpose below. It covers all
  // the cases together, so a write by any of them would show.
  EXPECT_EQ(classFiles(".", '1'), before);
  // A roster file without counters must not be taken for a class never started: the import refuses
  // class 5 and creates none of the files it lacks.
  EXPECT_FALSE(fileExists("GRADE5.GDS"));

  // A damaged class: the counter record names more students than the roster.
  writeCounts(1, 5, 6);
  const CommandRun damaged = importWith({"1", "good.csv"});
  EXPECT_EQ(damaged.status, 1);
  // The failure, what --check finds in the class's files, how to mend them.
  EXPECT_EQ(damaged.err,
            "quorvel: damaged file CLASS1.GDS: it holds 1 students, COUNT.GDS counts 5\n"
            "quorvel: COUNT.GDS record 1: class 1 counts 5 students, CLASS1.GDS holds 1\n"
            "quorvel: run quorvel --check in the data folder to list the damage, and quorvel "
            "--check --repair to mend what the other files determine\n");
  // With 60, more than the 50 students a class can hold, the count is impossible in itself. The
  // blame therefore moves from the roster file to COUNT.GDS.
  writeCounts(1, 60, 6);
  EXPECT_NE(importWith({"1", "good.csv"}).err.find("damaged file COUNT.GDS"), std::string::npos);
}

TEST_F(RosterImportTest, AFailureWhileWritingLeavesTheClassAsItWas) {
  startByHand(3, {kThirty[0], kThirty[1]});
  const std::string before = classFiles(".", '3');
  // The counters' temporary file cannot be made: the grade, attendance and
  // roster files were already written aside, and must not take effect.
  std::filesystem::create_directory("COUNT.GDS.new");
  writeFileBytes("list.csv", typicalExport({kThirty[2]}));
  const CommandRun run = importWith({"3", "list.csv"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("COUNT.GDS.new: cannot create"), std::string::npos) << run.err;
  EXPECT_EQ(classFiles(".", '3'), before);
  // Besides leaving the class alone, the failed import has to clear away the temporary files it
  // had already made.
  EXPECT_FALSE(fileExists("GRADE3.GDS.new"));
  EXPECT_FALSE(fileExists("atten3.GDS.new"));
  EXPECT_FALSE(fileExists("CLASS3.GDS.new"));
}

// At every call of the import to the file system in turn, a failure and a
// stop: afterwards the class reads either as it was or with every student of
// the list, never with some.
TEST_F(RosterImportTest, AFaultAtAnyCallLeavesTheClassWholeOldOrNew) {
  writeFileBytes("list.csv", typicalExport({kThirty[2], kThirty[3], kThirty[4]}));
  // Names beyond the counted students are dropped, since only counted records belong to the class.
  // If the roster were shorter than the count, resize() would add empty names, and the result
  // would match neither the old nor the new list.
  const auto lines = [] {
    std::vector<std::string> names = rosterNames("CLASS3.GDS");
    names.resize(static_cast<size_t>(readClassCounts(3).studentCount));
    return names;
  };
  startByHand(3, {kThirty[0], kThirty[1]});
  const std::vector<std::string> before = lines();
  long calls = 0;
  {
    // No fault is set in this run, so the import goes through and the file system merely counts
    // its calls. That number is the upper end of the sweep below.
    FaultFileSystem counting;
    UseFileSystem use(counting);
    ASSERT_EQ(importWith({"3", "list.csv"}).status, 0);
    calls = counting.calls();
  }
  const std::vector<std::string> after = lines();
  // Two students typed and three imported. Together with the check on the number of calls this
  // makes sure that the sweep compares two different states and has something to go through.
  ASSERT_EQ(after.size(), 5u);
  ASSERT_GT(calls, 10);
  int old = 0, whole = 0;
  for (long n = 1; n <= calls; ++n) {
    for (bool crash : {false, true}) {
      // The class is put back before the faulty file system comes into use, so that call n is
      // counted from the start of the import and not from the setup.
      startByHand(3, {kThirty[0], kThirty[1]});
      {
        FaultFileSystem faults;
        UseFileSystem use(faults);
        if (crash) {
          faults.crashAt(n);
        } else {
          faults.failAt(n, EIO);
        }
        // A simulated stop leaves the import as an exception and is caught here; an ordinary
        // failure comes back as a status, which is ignored because only the state of the class
        // matters. Any other exception still fails the test.
        try {
          importWith({"3", "list.csv"});
        } catch (const SimulatedCrash&) {
        }
      }
      const std::vector<std::string> now = lines();  // reading settles the roster
      EXPECT_TRUE(now == before || now == after) << "call " << n << (crash ? " crash" : " failure");
      (now == before ? old : whole) += 1;
      // The table has a header row and one row for each student, hence the one added to the number
      // of names.
      const ClassTables tables = readClassTables(3);  // and nothing reads as damaged
      EXPECT_EQ(tables.marks.rows.size(), now.size() + 1);
    }
  }
  EXPECT_GT(old, 0);    // the faults before the counters are in place
  EXPECT_GT(whole, 0);  // those after
}

TEST_F(RosterImportTest, ARoundTripKeepsTheRosterColumns) {
  startByHand(1, {});
  writeFileBytes("list.csv", typicalExport(kThirty));
  ASSERT_EQ(importWith({"1", "list.csv"}).status, 0);
  std::ostringstream out, err;
  ASSERT_EQ(runExport({"1", "-o", "exported.csv"}, out, err), 0) << err.str();

  // The exported roster columns are the stored fields, in UTF-8.
  const ClassTables tables = readClassTables(1);
  ASSERT_EQ(tables.marks.rows.size(), 31u);
  const std::string roster = fileBytes("CLASS1.GDS");
  // Row 0 of the table is the header, so table rows count from 1 while records in the roster count
  // from 0: the student of row 1 starts at byte 0, that of row 2 at byte 50.
  for (int line = 1; line <= 30; ++line) {
    const auto& row = tables.marks.rows[static_cast<size_t>(line)];
    StudentRecord s;
    s.bytes = roster.substr(static_cast<size_t>(line - 1) * 50, 50);
    // Brings both kinds of cell to text. A number cell loses leading zeros, so a student number
    // such as 00042 has to be a text cell; as a number it would read 42 and fail the comparison.
    const auto text = [](const SheetCell& c) {
      return c.kind == SheetCell::Kind::kNumber ? std::to_string(static_cast<int>(c.number))
                                                : c.text;
    };
    EXPECT_EQ(text(row[0]), std::to_string(line));
    EXPECT_EQ(text(row[1]), fieldText(s.studentNumber()));
    EXPECT_EQ(text(row[2]), fieldText(s.studentName()));
    EXPECT_EQ(text(row[3]), fieldText(s.homeroom()));
    EXPECT_EQ(text(row[4]), fieldText(s.counselorCode()));
    EXPECT_EQ(text(row[5]), fieldText(s.gradeLevel()));
  }
  // Row 2 is the second student and column 2 the name, which leaves the program in UTF-8 although
  // the roster holds it in code page 437.
  EXPECT_EQ(tables.marks.rows[2][2].text, "M\xC3\xBCLLER,ZO\xC3\xAB");

  // The exported file imported into another class gives the same roster.
  startByHand(2, {});
  const CommandRun again = importWith({"2", "exported.csv"});
  ASSERT_EQ(again.status, 0) << again.err;
  // The exported names are already cut and joined by a comma. Splitting ABCDEFGHIJKLM,R at the
  // comma and joining it again must give the same 15 characters, with nothing lost the second
  // time.
  EXPECT_EQ(visible(fileBytes("CLASS2.GDS")), visible(roster));
}

}  // namespace
}  // namespace quorvel
