/*
 * Runs the attendance printouts and the student history on scripted keys and compares the
 * printer's bytes and the screen's text with expected ones. A test writes its class files, opens
 * the class where the function needs one, queues the keys and then makes the call; the keys come
 * first because the call takes them while it runs. Checks queued between keys look at the screen
 * part way through. The expected bytes are built by the helpers below and not from the program's
 * own constants, so a change to the layout shows up as a difference.
 */
#include "pattend/attendance_reports.h"

#include <gtest/gtest.h>

#include "pattend/attendance_test_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

using namespace std::string_literals;

// Kept apart from the letters that follow, because a hex escape takes in every hex digit after it:
// "\x1b" and "5" written as one literal would be read as a single, larger code.
const std::string kEsc = "\x1b";
const std::string kCrLf = "\r\n";

// The grid's separator, spelled out: 20 dashes and "+" (columns 1-21), 25
// groups of four day columns "- -|" whose closing "|" is "+" in every second
// group, then "|--|--|" (columns 122-128).
std::string gridSeparator() {
  // The length is 20 + 1 + 25 x 4 + 7 = 128. Group 25 is odd and ends in "|", so the totals part
  // that follows makes the double "||".
  std::string line = std::string(20, '-') + "+";
  for (int group = 1; group <= 25; ++group) line += group % 2 == 1 ? "- -|" : "- -+";
  line += "|--|--|";
  return line;
}

// Fills with blanks up to the width. Text longer than the width would be cut to it, so an expected
// value has to fit.
std::string padded(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

// The lines of dates of the absence lists: date k at column (k mod 13) x 6
// + 1, thirteen to a line.
std::string dateRows(const std::vector<std::string>& dates) {
  // Dates are given as they are printed, such as " 9/5". Each is at most five characters, so
  // resizing to the next multiple of six only adds blanks and cuts nothing. A full row is flushed
  // at k % 13 == 12, so 13 dates give one row, 14 give two, and an empty list gives no text.
  std::string out;
  std::string row;
  for (size_t k = 0; k < dates.size(); ++k) {
    row.resize((k % 13) * 6, ' ');
    row += dates[k];
    if (k % 13 == 12) {
      out += row + kCrLf;
      row.clear();
    }
  }
  if (!row.empty()) out += row + kCrLf;
  return out;
}

// A printer port that reports "not ready" once: on the first send after the
// bytes taken include `after`.
class FailingPort : public PrinterPort {
 public:
  explicit FailingPort(std::string after) : after_(std::move(after)) {}
  // The search runs over the bytes already accepted, so the send that brings the text in still
  // succeeds and the next one fails. A failed send takes nothing, and the flag lets a later one
  // through.
  PrinterStatus send(std::string_view sent, size_t& accepted) override {
    if (!failed_ && bytes.find(after_) != std::string::npos) {
      failed_ = true;
      accepted = 0;
      return PrinterStatus::kNotReady;
    }
    accepted = sent.size();
    bytes.append(sent);
    return PrinterStatus::kReady;
  }
  void endJob() override {}
  std::string bytes;

 private:
  std::string after_;
  bool failed_ = false;
};

// The fixture for the printout tests. The printer's bytes pile up over the whole of a test, so one
// that prints twice has to remember where the second printout starts.
class AttendanceReportsTest : public ScenarioTest {
 protected:
  // Puts the slot into the student number, so slot 2 gives 100000002, and a page that shows the
  // wrong record can be told by its number. A slot of one digit gives the nine characters that
  // fields() expects.
  fixture::Student student(const std::string& name, int slot, const std::string& marks) {
    fixture::Student s{name, slot, marks};
    s.number = "10000000" + std::to_string(slot);
    return s;
  }

  // The five fields as the fixture stores them.
  std::string fields(const fixture::Student& s) {
    return padded(s.number, 9) + " " + padded(s.name, 17) + " " + padded(s.homeroom, 4) + " " +
           s.counselor + " " + s.grade;
  }

  // Queues the class number and Enter itself, so a test queues only the keys that come after the
  // class is open.
  std::optional<AttendanceClass> open(int number) {
    keys.type(std::to_string(number) + "\r");
    return openClassForAttendance(con, 2);
  }
};

// The grid expected for class 3 with days 9/5, 9/26 and 10/3 and the
// students given, spelled out line by line.
std::string expectedGrid(const std::vector<std::string>& lines) {
  // The four head lines read downwards as the dates. For " 9 5", " 926" and "10 3" the first
  // characters make "  1", the second "990", the third " 2 " and the fourth "563", each padded to
  // the 100 day columns. The " \b" in front is what the printer's probe sends.
  const std::string sep = gridSeparator() + kCrLf;
  std::string head = " \b" + kEsc + "\x0f" + kEsc + "0" + std::string(28, ' ') + kCrLf;
  head += "CLASS  3" + kCrLf;
  head += kEsc + "U\x01" + kCrLf;
  head += std::string(20, ' ') + "|" + padded("  1", 100) + "  A  T" + kCrLf;
  head += "MONTH " + std::string(14, ' ') + "|" + padded("990", 100) + "  B  D" + kCrLf;
  head += sep;
  head += std::string(20, ' ') + "|" + padded(" 2 ", 100) + "  S  Y" + kCrLf;
  head += " DAY  " + std::string(14, ' ') + "|" + padded("563", 100) + kCrLf;
  head += sep;
  std::string body;
  // i counts from 0, so an odd i is the second line of a pair and is followed by a separator. An
  // odd number of lines gets its last separator after the loop.
  for (size_t i = 0; i < lines.size(); ++i) {
    body += lines[i] + kCrLf;
    if (i % 2 == 1) body += sep;
  }
  if (lines.size() % 2 == 1) body += sep;
  // The s suffix matters: "\0" as a plain C string has length 0 and would drop the NUL from the
  // expected bytes.
  return head + body + kEsc + "U" + "\0"s + kCrLf + "\x12" + kEsc + "2" + "\x0c";
}

// Slots 2, 4 and 3 are out of roster order, so the marks come out right only if the record is
// looked up by slot. BAKER's X is printed but counts neither as an absence nor as a tardy.
TEST_F(AttendanceReportsTest, TheGridOfThreeStudentsEndsWithASeparator) {
  fixture::Class c;
  c.lastSlot = 4;
  c.days = {" 9 5", " 926", "10 3"};
  std::string far = padded("A T", 49) + "A";  // a mark beyond the last day counts too
  c.roster = {student("ADAMS,ANN", 2, far), student("BAKER,BOB", 4, "TTX"),
              student("COLE,CAL", 3, "")};
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  // Any value but "S" would do; the printouts compare the key with "S" alone.
  char abortKey = 'X';
  keys.type(" ").then([&] {
    EXPECT_EQ(screen.text(10, 29, 11), "SET PRINTER");
    EXPECT_EQ(screen.text(12, 15, 46), "use ENTER to return to the ATTENDANCE MENU ...");
    EXPECT_EQ(screen.text(14, 25, 22), "any other key to PRINT");
  });
  EXPECT_EQ(printClassAttendance(con, *cls, abortKey), AfterChoice::kMenu);
  EXPECT_EQ(screen.text(10, 31, 17), "ONE MOMENT PLEASE");
  EXPECT_EQ(screen.text(12, 25, 29), "(strike \"S\" to stop printing)");
  std::string expected = expectedGrid({
      " 1 ADAMS,ANN        |" + padded(far, 100) + "  2  1",
      " 2 BAKER,BOB        |" + padded("TTX", 100) + "  0  2",
      " 3 COLE,CAL         |" + std::string(100, ' ') + "  0  0",
  });
  ASSERT_EQ(printed.jobs.size(), 1u);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 attendance grid"});
  EXPECT_EQ(printed.jobs[0], expected) << visible(printed.jobs[0]) << "\n" << visible(expected);
}

TEST_F(AttendanceReportsTest, TheGridOfFourStudentsHasNoExtraSeparator) {
  fixture::Class c;
  c.lastSlot = 13;
  c.days = {" 9 5", " 926", "10 3"};
  c.roster = {student("ADAMS,ANN", 2, "A"), student("BAKER,BOB", 11, " A"),
              student("COLE,CAL", 12, "  A"), student("DAVIS,DI", 13, "TTT")};
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  char abortKey = 'X';
  keys.type("p");
  printClassAttendance(con, *cls, abortKey);
  std::string expected = expectedGrid({
      " 1 ADAMS,ANN        |" + padded("A", 100) + "  1  0",
      " 2 BAKER,BOB        |" + padded(" A", 100) + "  1  0",
      " 3 COLE,CAL         |" + padded("  A", 100) + "  1  0",
      " 4 DAVIS,DI         |" + padded("TTT", 100) + "  0  3",
  });
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes) << "\n" << visible(expected);
}

// A stop from the keyboard still returns to the menu and sends the reset codes and the form feed,
// unlike an abort in the fault dialogue. Small and capital S both work.
TEST_F(AttendanceReportsTest, TheGridStopsBetweenStudentsOnS) {
  fixture::Class c;
  c.lastSlot = 5;
  c.days = {" 9 5", " 926", "10 3"};
  c.roster = {student("ADAMS,ANN", 2, ""), student("BAKER,BOB", 3, ""), student("COLE,CAL", 4, ""),
              student("DAVIS,DI", 5, "")};
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  char abortKey = 'X';
  keys.type(" ").quietPolls(2).typeAhead("s");
  EXPECT_EQ(printClassAttendance(con, *cls, abortKey), AfterChoice::kMenu);
  // Stopped after line 3: no separator after an odd line, then the reset.
  std::string tail = " 3 COLE,CAL         |" + std::string(100, ' ') + "  0  0" + kCrLf + kEsc +
                     "U" + "\0"s + kCrLf + "\x12" + kEsc + "2" + "\x0c";
  ASSERT_GE(printed.bytes.size(), tail.size());
  EXPECT_EQ(printed.bytes.substr(printed.bytes.size() - tail.size()), tail)
      << visible(printed.bytes);
  EXPECT_EQ(printed.bytes.find("DAVIS"), std::string::npos);

  // Stopped after line 2: its separator, and the closing one once more.
  cls.reset();
  // The same class is opened a second time, after the reset above has let go of the first one.
  std::optional<AttendanceClass> again = open(3);
  const size_t start = printed.bytes.size();
  keys.type(" ").quietPolls(1).typeAhead("S");
  EXPECT_EQ(printClassAttendance(con, *again, abortKey), AfterChoice::kMenu);
  const std::string sep = gridSeparator() + kCrLf;
  // The first separator closes the pair in the loop. The second follows because n is still 2 after
  // the break, and even.
  tail = " 2 BAKER,BOB        |" + std::string(100, ' ') + "  0  0" + kCrLf + sep + sep + kEsc +
         "U" + "\0"s + kCrLf + "\x12" + kEsc + "2" + "\x0c";
  const std::string second = printed.bytes.substr(start);
  ASSERT_GE(second.size(), tail.size());
  EXPECT_EQ(second.substr(second.size() - tail.size()), tail) << visible(second);
  EXPECT_EQ(second.find("COLE"), std::string::npos);
}

// If the second half of the key stayed in the keyboard, the poll after the first student would
// take it for an "S" and stop the grid. The third student's line shows that this did not happen.
TEST_F(AttendanceReportsTest, AnExtendedKeyAtTheSetPrinterScreenPrintsTheWholeGrid) {
  fixture::Class c;
  c.lastSlot = 4;
  c.days = {" 9 5"};
  c.roster = {student("ADAMS,ANN", 2, "A"), student("BAKER,BOB", 3, ""),
              student("COLE,CAL", 4, "")};
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  char abortKey = 'X';
  // The Delete key's scan code is the code of "S".
  keys.type(Key{0, scan::kDelete});
  EXPECT_EQ(printClassAttendance(con, *cls, abortKey), AfterChoice::kMenu);
  EXPECT_NE(printed.bytes.find(" 3 COLE,CAL "), std::string::npos) << visible(printed.bytes);
  EXPECT_EQ(con.keyboard.poll(), "");
}

// Covers the ways back to the menu ahead of printing. The printer must not get even the probe, so
// the bytes are compared with an empty string at the end.
TEST_F(AttendanceReportsTest, EnterAtTheSetPrinterScreensPrintsNothing) {
  fixture::Class c;
  c.lastSlot = 2;
  c.days = {" 9 5"};
  c.roster = {student("ADAMS,ANN", 2, "A")};
  fixture::writeClass(c);
  char abortKey = 'X';
  {
    // Each block ends the life of its open class before the next one opens class 3 again.
    std::optional<AttendanceClass> cls = open(3);
    keys.type("\r");
    EXPECT_EQ(printClassAttendance(con, *cls, abortKey), AfterChoice::kMenu);
  }
  {
    std::optional<AttendanceClass> cls = open(3);
    keys.type("1\r").then([&] {
      EXPECT_EQ(screen.text(10, 28, 19), "SET THE PRINTER ...");
      EXPECT_EQ(screen.text(12, 23, 31), "TOUCH ANY KEY WHEN READY or ...");
      EXPECT_EQ(screen.text(14, 18, 38), "ENTER to return to the ATTENDANCE MENU");
    });
    keys.type("\r");
    EXPECT_EQ(printFrequentAbsentees(con, *cls, abortKey), AfterChoice::kMenu);
  }
  {
    std::optional<AttendanceClass> cls = open(3);
    keys.type("\r");  // no minimum at all
    EXPECT_EQ(printFrequentAbsentees(con, *cls, abortKey), AfterChoice::kMenu);
  }
  keys.type("9/5\r").type("3\r").then([&] {
    EXPECT_EQ(screen.text(10, 10, 64),
              "SET THE PRINTER AND TOUCH ANY KEY WHEN READY.. or ENTER to abort");
  });
  keys.type("\r");
  EXPECT_EQ(printAbsentOnDay(con, abortKey), AfterChoice::kMenu);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes, "");
}

// The fault is set for the first send, which is the probe, so nothing at all reaches the paper.
// The script has no key for the menu after "s"; had the menu come back, it would have needed one.
TEST_F(AttendanceReportsTest, SInThePrinterFaultDialogueEndsTheAttendanceDialogue) {
  fixture::Class c;
  c.lastSlot = 2;
  c.days = {" 9 5"};
  c.roster = {student("ADAMS,ANN", 2, "A")};
  fixture::writeClass(c);
  printed.failNext(PrinterStatus::kNotReady);
  keys.type("2").type("3\r").type(" ");
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10), "    CHECK PRINTER....... STRIKE ANY KEY WHEN READY");
    EXPECT_EQ(screen.rowText(11), std::string(15, ' ') + "OR \"S\" TO ABORT PRINT");
  });
  keys.type("s");
  runAttendanceMenu(con);  // back to the main menu: no key is left for the attendance menu
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes, "");
  EXPECT_EQ(con.printer.form(), FaultForm::kMainModule);
  EXPECT_EQ(con.abortKey, 'X');
}

// After "r" the print goes on where it failed, so the probe's two bytes still come first. The
// final "0" is needed here because the finished printout returns to the attendance menu, which has
// to be left by a key.
TEST_F(AttendanceReportsTest, AnotherKeyInThePrinterFaultDialogueRetriesAndTheMenuResetsTheKey) {
  fixture::Class c;
  c.lastSlot = 2;
  c.days = {" 9 5"};
  c.roster = {student("ADAMS,ANN", 2, "A")};
  fixture::writeClass(c);
  printed.failNext(PrinterStatus::kOutOfPaper);
  keys.type("2").type("3\r").type(" ").type("r").type("0");
  runAttendanceMenu(con);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(printed.bytes.substr(0, 2), " \b");
  EXPECT_NE(printed.bytes.find("ADAMS"), std::string::npos);
}

// Runs the three printouts through the menu with a port that fails once ADAMS is on paper. After
// the "S" COLE must not appear, and no key may be left over.
TEST_F(AttendanceReportsTest, SInAFaultInTheMiddleOfAPrintoutStopsIt) {
  fixture::Class c;
  c.lastSlot = 4;
  c.days = {" 9 5"};
  c.roster = {student("ADAMS,ANN", 2, "A"), student("BAKER,BOB", 3, "A"),
              student("COLE,CAL", 4, "A")};
  fixture::writeClass(c);
  struct Case {
    char choice;
    std::string answers;
  } cases[] = {{'2', " "}, {'3', "0\r "}, {'4', "9/5\r3\r "}};
  // Each choice gets its own terminal, port and console, so a failure already used up or an old
  // key can't reach the next round. Choice 4 asks for its classes itself and so gets no class
  // number beforehand.
  for (const Case& k : cases) {
    HeadlessTerminal terminal;
    FailingPort port("ADAMS");
    Console console(terminal, port, realFileSystem());
    terminal.type(std::string(1, k.choice));
    if (k.choice != '4') terminal.type("3\r");
    terminal.type(k.answers).type("S");
    runAttendanceMenu(console);
    EXPECT_TRUE(terminal.scriptDone()) << k.choice;
    EXPECT_NE(port.bytes.find("ADAMS"), std::string::npos) << k.choice;
    EXPECT_EQ(port.bytes.find("COLE"), std::string::npos) << k.choice << visible(port.bytes);
  }
}

// The minimum is 13. ann has 14 absences and needs a second row, bob has exactly 13 and must be
// listed with one full row, and cal has 87 marks but only 3 within the 16 days on file, so he is
// left out.
TEST_F(AttendanceReportsTest, FrequentAbsenteesListTheirDatesThirteenToALine) {
  fixture::Class c;
  c.lastSlot = 4;
  std::vector<std::string> dates;
  for (int d = 1; d <= 16; ++d) {
    c.days.push_back(" 9" + std::string(d < 10 ? " " : "") + std::to_string(d));
    dates.push_back(" 9/" + std::to_string(d));
  }
  fixture::Student ann = student("ADAMS,ANN", 2, std::string(14, 'A') + "TT");
  fixture::Student bob = student("BAKER,BOB", 3, std::string(13, 'A'));
  fixture::Student cal = student(
      "COLE,CAL", 4, "AAA" + std::string(13, ' ') + std::string(84, 'A'));  // 3 on days on file
  c.roster = {ann, bob, cal};
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  char abortKey = 'X';
  keys.then([&] {
    EXPECT_EQ(screen.rowText(10), std::string(9, ' ') + "ENTER THE MINIMUM AMOUNT OF ABSENCES");
    EXPECT_EQ(screen.rowText(13), std::string(23, ' ') + "?");
  });
  keys.type("13\r").type(" ");
  EXPECT_EQ(printFrequentAbsentees(con, *cls, abortKey), AfterChoice::kMenu);
  EXPECT_EQ(screen.text(10, 20, 17), "ONE MOMENT PLEASE");

  const std::vector<std::string> first13(dates.begin(), dates.begin() + 13);
  std::string expected =
      kCrLf + "THE FOLLOWING STUDENTS HAVE  13 OR MORE ABSENCES DURING CLASS  3" + kCrLf + kCrLf;
  // The line number has a blank on both sides, as in "LINE # 1 =>", while the totals and the class
  // number have one only in front.
  expected += "LINE # 1 =>     " + fields(ann) + kCrLf + kCrLf + "ABSENCES: " + kCrLf;
  expected += dateRows(std::vector<std::string>(dates.begin(), dates.begin() + 14));
  expected += "TOTAL => 14" + kCrLf + kCrLf + "TARDINESS: " + kCrLf;
  expected += dateRows({dates[14], dates[15]}) + "TOTAL => 2" + kCrLf + kCrLf + kCrLf;
  expected += "LINE # 2 =>     " + fields(bob) + kCrLf + kCrLf + "ABSENCES: " + kCrLf;
  expected += dateRows(first13) + "TOTAL => 13" + kCrLf + kCrLf + "TARDINESS: " + kCrLf;
  expected += "TOTAL => 0" + kCrLf + kCrLf + kCrLf + "\x0c";
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes) << "\n" << visible(expected);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL class 3 frequent absentees"});
  // The 14th date starts a second line at column 1; a full line is ended once.
  EXPECT_NE(printed.bytes.find(" 9/13" + kCrLf + " 9/14" + kCrLf + "TOTAL => 14"),
            std::string::npos);
  EXPECT_NE(printed.bytes.find(" 9/13" + kCrLf + "TOTAL => 13"), std::string::npos);
}

// The answer "many" counts as 0, so even ann, who has no marks, is listed. Her two lists have no
// rows and show just their totals.
TEST_F(AttendanceReportsTest, AMinimumThatIsNoNumberListsEveryStudent) {
  fixture::Class c;
  c.lastSlot = 3;
  c.days = {" 9 5", "1026"};
  fixture::Student ann = student("ADAMS,ANN", 2, "");
  fixture::Student bob = student("BAKER,BOB", 3, "TA");
  c.roster = {ann, bob};
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  char abortKey = 'X';
  keys.type("many\r").type(" ");
  printFrequentAbsentees(con, *cls, abortKey);
  std::string expected =
      kCrLf + "THE FOLLOWING STUDENTS HAVE  0 OR MORE ABSENCES DURING CLASS  3" + kCrLf + kCrLf;
  expected += "LINE # 1 =>     " + fields(ann) + kCrLf + kCrLf + "ABSENCES: " + kCrLf;
  expected += "TOTAL => 0" + kCrLf + kCrLf + "TARDINESS: " + kCrLf + "TOTAL => 0" + kCrLf;
  expected += kCrLf + kCrLf;
  expected += "LINE # 2 =>     " + fields(bob) + kCrLf + kCrLf + "ABSENCES: " + kCrLf;
  // The 26th: a day of two digits keeps both; the 5th drops its blank.
  expected += "10/26" + kCrLf + "TOTAL => 1" + kCrLf + kCrLf + "TARDINESS: " + kCrLf;
  expected += " 9/5" + kCrLf + "TOTAL => 1" + kCrLf + kCrLf + kCrLf + "\x0c";
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes) << "\n" << visible(expected);
}

// Class 3 has 9/26 as its second day and class 2 does not have it at all. In class 3 ADAMS and
// COLE are absent that day, while BAKER is tardy then and absent on 9/5, so a lookup of the wrong
// day or mark would bring him in.
class AbsentOnDayTest : public AttendanceReportsTest {
 protected:
  void SetUp() override {
    AttendanceReportsTest::SetUp();
    three.number = 3;
    three.lastSlot = 4;
    three.days = {" 9 5", " 926"};
    ann = student("ADAMS,ANN", 2, " A");
    three.roster = {ann, student("BAKER,BOB", 3, "AT"), student("COLE,CAL", 4, "")};
    cal = three.roster[2];
    cal.marks = " A";
    three.roster[2] = cal;
    fixture::writeClass(three);
    two.number = 2;
    two.lastSlot = 2;
    two.days = {" 9 5"};
    two.roster = {student("EVANS,EVE", 2, "A")};
    fixture::writeClass(two);
  }

  // Expected once for a whole printout, before the first class. The month keeps its blank, "
  // 9/26", and the text of 43 characters is padded to 44.
  std::string heading() {
    return "\x8d\r" + kEsc + "5" + "\0"s +
           padded("THE FOLLOWING STUDENTS WERE ABSENT ON  9/26", 44) + kCrLf;
  }
  std::string classHeading() {
    return std::string(38, ' ') + kCrLf + "  #       NAME                   CLASS" + kCrLf +
           std::string(38, ' ') + kCrLf;
  }

  fixture::Class three, two;
  fixture::Student ann, cal;
};

// 9 is out of range, so it sounds one beep and ends the list. Class 2 after it prints nothing, not
// even a heading, yet the page is still ejected.
TEST_F(AbsentOnDayTest, AClassNumberOutsideOneToSevenEndsTheList) {
  char abortKey = 'X';
  keys.then([&] {
    EXPECT_EQ(screen.text(3, 13, 57), "ATTENDANCE REPORT .... THOSE ABSENT DURING A SELECTED DAY");
    EXPECT_EQ(screen.text(20, 24, 33), "(or just ENTER to return to menu)");
    EXPECT_EQ(screen.rowText(10), std::string(19, ' ') + "DATE (eg. 9/26) ?");
  });
  keys.type("9/26\r");
  keys.then([&] {
    EXPECT_EQ(
        screen.rowText(10),
        std::string(12, ' ') + "ENTER THE NUMBER OF EACH CLASS SEPARATED BY A SLASH (or space)");
    EXPECT_EQ(screen.rowText(13), std::string(25, ' ') + "FOR EXAMPLE    3/4/5 7");
    EXPECT_EQ(screen.rowText(14), std::string(22, ' ') + "(or just enter to continue)");
    EXPECT_EQ(screen.rowText(17), std::string(35, ' ') + "?");
  });
  keys.type("3/9/2\r").type(" ");
  EXPECT_EQ(printAbsentOnDay(con, abortKey), AfterChoice::kMenu);
  EXPECT_EQ(keys.beeps, 1);
  EXPECT_EQ(screen.text(10, 20, 17), "ONE MOMENT PLEASE");
  // Two blanks stand before the class number: one joins it to the fields and one belongs to the
  // number itself.
  std::string expected = heading() + classHeading() + fields(ann) + "  3" + kCrLf + fields(cal) +
                         "  3" + kCrLf + "\x0c";
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes) << "\n" << visible(expected);
}

// Here the classes are separated by a blank instead of a slash. The codes and the date heading are
// not repeated for class 2, only the class heading is.
TEST_F(AbsentOnDayTest, AClassWithoutTheDateSaysSoUnderItsHeading) {
  char abortKey = 'X';
  keys.type("9/26\r").type("3 2\r").type(" ");
  printAbsentOnDay(con, abortKey);
  std::string expected = heading() + classHeading() + fields(ann) + "  3" + kCrLf + fields(cal) +
                         "  3" + kCrLf + classHeading() + "NO MATCHING DATE ENTERED THIS CLASS" +
                         kCrLf + "\x0c";
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes) << "\n" << visible(expected);
}

// 9/26 is now day 1 in class 2 instead of day 2. EVANS is absent on both of her days but must be
// listed once, for the date asked.
TEST_F(AbsentOnDayTest, TheDayIsLookedUpInEachClassAndAnEmptyClassPrintsOnlyItsHeading) {
  two.days = {" 926", "1010"};
  two.roster[0].marks = "AA";
  fixture::writeClass(two);
  writeClassCounts(realFileSystem(), 5, 0, 0);
  char abortKey = 'X';
  keys.type("9/26\r").type("2/5\r").type(" ");
  printAbsentOnDay(con, abortKey);
  std::string expected =
      heading() + classHeading() + fields(two.roster[0]) + "  2" + kCrLf + classHeading() + "\x0c";
  EXPECT_EQ(printed.bytes, expected) << visible(printed.bytes) << "\n" << visible(expected);
  EXPECT_EQ(printed.titles, std::vector<std::string>{"QUORVEL absent on 9/26"});
  // A class with no students is passed over before its files are opened, so no attendance file
  // appears for it.
  EXPECT_FALSE(fileExists("atten5.GDS"));
}

// Seven days are on file but ADAMS has eight marks. The last "A" lies past the days, so her
// absences come to 5 and not 6.
class StudentHistoryTest : public AttendanceReportsTest {
 protected:
  void SetUp() override {
    AttendanceReportsTest::SetUp();
    c.lastSlot = 4;
    c.days = {" 9 5", " 926", "10 3", "1017", "11 2", "11 9", " 110"};
    c.roster = {student("ADAMS,ANN", 2, "A ATAAAA"), student("BAKER,BOB", 3, ""),
                student("COLE,CAL", 4, "T")};
    fixture::writeClass(c);
  }
  fixture::Class c;
};

// Five zones fill a row. After the fifth date the cursor is already on row 8, so ending the line
// leaves that row blank and puts the total on row 9. With fewer dates the total would stand one
// row higher.
TEST_F(StudentHistoryTest, APageListsTheDatesOfAbsenceAndTardinessByZones) {
  std::optional<AttendanceClass> cls = open(3);
  keys.then([&] {
    EXPECT_EQ(screen.rowText(1), "TOTAL # OF STUDENTS =>  3");
    EXPECT_EQ(screen.rowText(11), "         or ENTER to return to the ATTENDANCE MENU");
    EXPECT_EQ(screen.rowText(10), "         STUDENT LINE #?");
  });
  keys.type("1\r").then([&] {
    EXPECT_EQ(screen.rowText(1), "TOTAL # OF STUDENTS =>  3");
    EXPECT_EQ(screen.rowText(2), "");
    EXPECT_EQ(screen.rowText(3), "line #=> 1  " + fields(c.roster[0]) + " CLASS  3");
    EXPECT_EQ(screen.rowText(5), "ABSENT ON THE FOLLOWING DAYS:");
    EXPECT_EQ(screen.rowText(7), " 9/ 5" + std::string(9, ' ') + "10/ 3" + std::string(9, ' ') +
                                     "11/ 2" + std::string(9, ' ') + "11/ 9" + std::string(9, ' ') +
                                     " 1/10");
    EXPECT_EQ(screen.rowText(8), "");
    EXPECT_EQ(screen.rowText(9), std::string(49, ' ') + "TOTAL ABSENCE =>  5");
    EXPECT_EQ(screen.rowText(10), "TARDY ON THE FOLLOWING DAYS:");
    EXPECT_EQ(screen.rowText(12), "10/17");
    EXPECT_EQ(screen.rowText(13), std::string(49, ' ') + "TOTAL TARDY =>  1");
    EXPECT_EQ(screen.rowText(22),
              "USE \"PrtSc\" KEY TO PRINT SCREEN. HIT ANY KEY TO JUMP TO A PARTICULAR STUDENT");
    EXPECT_EQ(screen.rowText(23),
              "   or use the up or down arrow keys to change to another student");
  });
  keys.type("x").type("\r");
  showStudentHistory(con, *cls);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_TRUE(keys.tones.empty());
}

TEST_F(StudentHistoryTest, TheArrowsPageThroughTheClassAndWrapWithATone) {
  std::optional<AttendanceClass> cls = open(3);
  // n and name are captured by value because the check runs long after showsLine has returned and
  // its parameters are gone.
  auto showsLine = [&](int n, const char* name) {
    return [&, n, name] {
      EXPECT_EQ(screen.text(3, 1, 21), "line #=> " + std::to_string(n) + "  10000000" +
                                           std::to_string(c.roster[n - 1].slot))
          << name;
      EXPECT_EQ(screen.text(3, 23, 9), name);
    };
  };
  keys.type("3\r").then(showsLine(3, "COLE,CAL "));
  keys.type(Key{0, scan::kDown}).then(showsLine(1, "ADAMS,ANN"));
  keys.then([&] { EXPECT_EQ(keys.tones, (std::vector<Tone>{{400, 0.5}})); });
  keys.type(Key{0, scan::kUp}).then(showsLine(3, "COLE,CAL "));
  keys.then([&] {
    EXPECT_EQ(keys.tones, (std::vector<Tone>{{400, 0.5}, {500, 0.5}}));
    // The previous page's longer lists are gone.
    EXPECT_EQ(screen.rowText(7), "");
    EXPECT_EQ(screen.rowText(11), " 9/ 5");
    EXPECT_EQ(screen.rowText(12), std::string(49, ' ') + "TOTAL TARDY =>  1");
    EXPECT_EQ(screen.rowText(13), "");
  });
  keys.type(Key{0, scan::kUp}).then(showsLine(2, "BAKER,BOB"));
  keys.type(Key{0, scan::kRight}).then(showsLine(2, "BAKER,BOB"));
  keys.type("q").type("7\r").then(showsLine(1, "ADAMS,ANN"));
  keys.then([&] { EXPECT_EQ(keys.tones.back(), (Tone{400, 0.5})); });
  keys.type(" ").type("0\r");
  showStudentHistory(con, *cls);
  EXPECT_TRUE(keys.scriptDone());
  EXPECT_EQ(keys.tones.size(), 3u);
}

// 100 dates at five to a row need 20 rows from row 7 on, more than the screen has below it. The
// total must still appear exactly once and the prompts must keep their rows.
TEST_F(StudentHistoryTest, ALongListKeepsTheLayoutAndCountsEveryDay) {
  c.days.clear();
  for (int i = 0; i < 100; ++i) c.days.push_back(i < 50 ? " 9 5" : "10 3");
  c.roster[0].marks = std::string(100, 'A');
  fixture::writeClass(c);
  std::optional<AttendanceClass> cls = open(3);
  keys.type("1\r").then([&] {
    int totals = 0;
    // Looks through all 25 rows, because what is being tested is that the total appears once and
    // not which row it is on.
    for (int row = 1; row <= 25; ++row) {
      if (screen.rowText(row) == std::string(49, ' ') + "TOTAL ABSENCE =>  100") ++totals;
    }
    EXPECT_EQ(totals, 1);
    EXPECT_EQ(screen.text(22, 1, 11), "USE \"PrtSc\"");
    EXPECT_EQ(screen.text(23, 4, 10), "or use the");
  });
  keys.type(" ").type("\r");
  showStudentHistory(con, *cls);
  EXPECT_TRUE(keys.scriptDone());
}

TEST_F(StudentHistoryTest, KeysTypedAheadOnAPageAreDiscarded) {
  std::optional<AttendanceClass> cls = open(3);
  keys.type("2\r").typeAhead("z").type(Key{0, scan::kDown}).then([&] {
    EXPECT_EQ(screen.text(3, 23, 9), "COLE,CAL ");
  });
  keys.type("a").type("\r");
  showStudentHistory(con, *cls);
  EXPECT_TRUE(keys.scriptDone());
}

}  // namespace
}  // namespace quorvel
