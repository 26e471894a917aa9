// A printer that never works: each printout, stopped with one S at the
// printer-fault dialogue, sends nothing more and leaves the teacher at the
// menu the printout was started from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "roru/main_menu.h"
#include "tests/progress_report_fixtures.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// A raw printer that takes nothing after its first `good` sends (a file on
// a disk that fills up, a pipe whose reader has gone): every later send fails.
class FailingPrinter : public CapturePort {
 public:
  explicit FailingPrinter(int good) : good_(good) {}
  PrinterStatus send(std::string_view sent, size_t& accepted) override {
    if (sends < good_) return CapturePort::send(sent, accepted);
    ++sends;
    ++failed;
    accepted = 0;
    return PrinterStatus::kNotReady;
  }
  int failed = 0;

 private:
  int good_;
};

class StoppedPrintoutsTest : public DataDirTest {
 protected:
  // Class 3: seven students with marks, descriptions and attendance.
  void SetUp() override {
    DataDirTest::SetUp();
    reports::ReportClass c;
    c.headings = {{"9/21", 'T', 10, "CHAPTER 1 TEST"}, {"10/5", 'Q', 5, "QUIZ"}};
    c.days = {"9/5", "9/6", "9/7"};
    for (int i = 1; i <= 7; ++i) {
      reports::ReportPupil p;
      p.name = "PUPIL0" + std::to_string(i);
      p.marks = {80 + i, 70};
      p.average = 78;
      p.attendance = "AT ";
      c.pupils.push_back(p);
    }
    reports::writeReportClass(c);
    reports::writeCentralHigh();
  }
};

// Keys typed (ENTER written "~") from the main menu up to the printout; the
// printer takes `good` sends and then none. One S at the dialogue, and the
// teacher is at the menu the row names.
TEST_F(StoppedPrintoutsTest, EachPrintoutIsBackAtItsMenuAfterOneS) {
  struct Row {
    const char* printout;
    const char* keys;
    int good;
    int row, column;
    const char* menu;
  } rows[] = {
      {"class sheet", "43~1~1~x", 1, 3, 35, "MAIN MENU"},
      {"grade sheet", "713~3nNP", 1, 3, 20, "*****GRADES***  MENU B"},
      {"progress reports of 7", "83~N~1~ART~1/2~99999~N~x", 1, 10, 2, "(1) PRINT ANOTHER COPY"},
      {"test statistics", "6N~4 6~~1~~ ", 1, 3, 35, "MAIN MENU"},
      {"attendance grid", "923~x", 1, 3, 35, "MAIN MENU"},
      {"calendar", "C1995~ ", 3, 11, 32, "ANOTHER YEAR?"},
      {"seating chart", "S3~7~2~ ", 3, 3, 35, "MAIN MENU"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.printout);
    HeadlessTerminal terminal;
    FailingPrinter port(r.good);
    Console con(terminal, port, realFileSystem());
    for (const char* k = r.keys; *k; ++k) terminal.type(std::string(1, *k == '~' ? '\r' : *k));
    terminal
        .then([&] { EXPECT_NE(con.screen.rowText(10).find("CHECK PRINTER"), std::string::npos); })
        .type("S");
    EXPECT_THROW(runMainMenu(con), ScriptExhausted);
    EXPECT_EQ(con.screen.text(r.row, r.column, static_cast<int>(std::string(r.menu).size())),
              r.menu);
    EXPECT_EQ(terminal.beeps, 1);  // one dialogue, one press
    EXPECT_EQ(port.failed, 1);     // nothing offered after the S
  }
}

}  // namespace
}  // namespace quorvel
