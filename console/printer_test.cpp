#include "console/printer.h"

#include <gtest/gtest.h>

#include "console/headless.h"

namespace quorvel {
namespace {

class PrinterTest : public ::testing::Test {
 protected:
  HeadlessConsole h;
  Printer& printer = h.con.printer;
  Screen& screen = h.con.screen;
};

TEST_F(PrinterTest, LinesEndWithCarriageReturnAndLineFeed) {
  printer.write("AB");
  printer.writeNumber(-3);
  printer.writeLine("C");
  EXPECT_EQ(h.printer.bytes, "AB-3 C\r\n");
  EXPECT_EQ(printer.column(), 0);
}

TEST_F(PrinterTest, ALineLongerThanTheWidthIsBroken) {
  printer.setWidth(10);
  printer.writeLine(std::string(10, 'a'));
  printer.writeLine(std::string(23, 'b'));
  EXPECT_EQ(h.printer.bytes, std::string(10, 'a') + "\r\n" + std::string(10, 'b') + "\r\n" +
                                 std::string(10, 'b') + "\r\n" + "bbb\r\n");
}

TEST_F(PrinterTest, ControlBytesDoNotMoveTheColumn) {
  printer.write(
      "\x1b"
      "E"
      "ab\x0f");
  EXPECT_EQ(printer.column(), 3);  // "E" and "a", "b"
  printer.tab(6);
  printer.write("x\r");
  EXPECT_EQ(printer.column(), 0);
  printer.write("abcdef");
  printer.tab(3);  // past it: a new line first
  printer.spaces(-2);
  printer.spaces(2);
  printer.flush();
  EXPECT_EQ(h.printer.bytes,
            "\x1b"
            "Eab\x0f"
            "  x\rabcdef\r\n    ");
}

TEST_F(PrinterTest, NotReadyThenAnyKeyRetriesTheSameBytes) {
  h.printer.failNext(PrinterStatus::kNotReady, 1, 3);
  h.terminal.typeAhead("z").type("r");  // the main form discards "z"
  printer.writeLine("HELLO WORLD");
  EXPECT_EQ(h.printer.bytes, "HELLO WORLD\r\n");
  EXPECT_EQ(h.con.abortKey, 'R');
  EXPECT_EQ(screen.rowText(10), "                 ONE MOMENT PLEASE");
  EXPECT_EQ(h.terminal.beeps, 1);
  // The dialogue was on the screen at its beep, and the message while the
  // bytes were sent again.
  EXPECT_TRUE(h.terminal.sawAt(Shown::At::kBeep, 1, ""));
  EXPECT_TRUE(h.terminal.sawAt(Shown::At::kShow, 10, "ONE MOMENT PLEASE"));
}

// S stops the printout: nothing written to it after the S is sent, and no
// dialogue comes up for it, though the printer stays broken; the next
// printout is sent again.
TEST_F(PrinterTest, OutOfPaperThenSStopsThePrintout) {
  h.printer.failNext(PrinterStatus::kOutOfPaper, 100);
  h.terminal.type("s");
  {
    PrintJob job(printer);
    printer.writeLine("LOST LINE");
    EXPECT_TRUE(printer.stopped());
    printer.writeLine("NEXT");
    printer.write("\f");
    EXPECT_FALSE(printer.probe());
  }
  EXPECT_EQ(h.printer.bytes, "");
  EXPECT_EQ(h.printer.sends, 1);
  EXPECT_EQ(h.printer.discarded, 1);
  EXPECT_EQ(h.terminal.beeps, 1);
  EXPECT_EQ(h.con.abortKey, 'S');
  EXPECT_FALSE(printer.stopped());
  EXPECT_EQ(screen.rowText(10),
            " PRINTER INDICATES OUT OF PAPER CONDITION....STRIKE ANY KEY WHEN READY");
  EXPECT_EQ(screen.rowText(11), std::string(23, ' ') + "OR \"S\" TO ABORT PRINT");
}

TEST_F(PrinterTest, AnExtendedKeyAtTheDialogueRetriesAndLeavesNothingBehind) {
  h.printer.failNext(PrinterStatus::kNotReady);
  h.terminal.type(Key{0, scan::kDelete}).type("k");  // Delete's scan code is "S"
  printer.writeLine("X");
  EXPECT_EQ(h.printer.bytes, "X\r\n");
  EXPECT_EQ(h.con.keyboard.waitOneKey(), 'k');
}

TEST_F(PrinterTest, AFaultThatPersistsBringsTheDialogueBack) {
  h.printer.failNext(PrinterStatus::kNotReady, 2);
  h.terminal.type("a").type("b");
  printer.writeLine("X");
  EXPECT_EQ(h.printer.bytes, "X\r\n");
  EXPECT_EQ(h.terminal.beeps, 2);
  EXPECT_EQ(h.printer.sends, 3);
}

TEST_F(PrinterTest, EachFormHasItsPlacesAndItsAbortKey) {
  struct Case {
    FaultForm form;
    PrinterStatus status;
    int row10Column;
    int blanks;
    bool discards;
  } cases[] = {
      {FaultForm::kMainModule, PrinterStatus::kNotReady, 18, 28, true},
      {FaultForm::kMainModule, PrinterStatus::kOutOfPaper, 2, 23, true},
      {FaultForm::kAttendance, PrinterStatus::kNotReady, 5, 15, false},
      {FaultForm::kAttendance, PrinterStatus::kOutOfPaper, 2, 23, false},
      {FaultForm::kGrades, PrinterStatus::kNotReady, 5, 15, false},
      {FaultForm::kGrades, PrinterStatus::kOutOfPaper, 2, 23, false},
  };
  for (const Case& c : cases) {
    HeadlessConsole k;
    char ownKey = 'X';
    PrintSection section(k.con.printer, c.form, &ownKey);
    const char* line =
        c.status == PrinterStatus::kNotReady
            ? "CHECK PRINTER....... STRIKE ANY KEY WHEN READY"
            : "PRINTER INDICATES OUT OF PAPER CONDITION....STRIKE ANY KEY WHEN READY";
    auto checkDialogue = [&] {
      EXPECT_EQ(k.con.screen.rowText(10), std::string(c.row10Column - 1, ' ') + line);
      EXPECT_EQ(k.con.screen.rowText(11), std::string(c.blanks, ' ') + "OR \"S\" TO ABORT PRINT");
    };
    k.printer.failNext(c.status);
    // The main form discards the "s" typed ahead and waits for "q"; the
    // others take the "s" at once.
    k.terminal.typeAhead("s").then(checkDialogue).type("q");
    k.con.printer.writeLine("x");
    if (!c.discards) checkDialogue();
    EXPECT_EQ(ownKey, c.discards ? 'Q' : 'S');
    EXPECT_EQ(k.printer.bytes, c.discards ? "x\r\n" : "");
    EXPECT_EQ(k.con.abortKey, 'X');
  }
}

// A line written in pieces goes to the port in one send when it ends, so
// that one answer in the fault dialogue applies to the whole line.
TEST_F(PrinterTest, TheUnitOfPrintingIsTheLine) {
  printer.write("CLASS ");
  printer.writeNumber(1);
  printer.write("      MARKING PERIOD");
  printer.writeNumber(2);
  EXPECT_EQ(h.printer.sends, 0);
  printer.writeLine();
  EXPECT_EQ(h.printer.sends, 1);
  EXPECT_EQ(h.printer.bytes, "CLASS  1       MARKING PERIOD 2 \r\n");

  printer.write("\r\f");  // a form feed ends a line too
  EXPECT_EQ(h.printer.sends, 2);

  // A write of several lines sends each alone.
  printer.setWidth(4);
  printer.write("aaaabbbb\r\ncc");
  EXPECT_EQ(h.printer.sends, 4);
  EXPECT_EQ(h.printer.bytes.substr(h.printer.bytes.size() - 14), "\r\faaaa\r\nbbbb\r\n");
  // The probe: a blank and a backspace sent now, without a line end.
  EXPECT_TRUE(printer.probe());
  EXPECT_EQ(h.printer.bytes.substr(h.printer.bytes.size() - 4), "cc \b");
}

// A printer that took part of a line before the S has the paper in the
// middle of it: the next printout begins with a line end, so that it does not
// print over that line. Where each printout is a document of its own there is
// nothing to end.
TEST_F(PrinterTest, APartLineLeftByTheStopIsEndedBeforeTheNextPrintout) {
  struct SeparatePort : CapturePort {
    bool continuousPaper() const override { return false; }
  };
  for (bool continuous : {true, false}) {
    HeadlessTerminal terminal;
    CapturePort raw;
    SeparatePort separate;
    CapturePort& port = continuous ? raw : separate;
    Console con(terminal, port);
    port.failNext(PrinterStatus::kReady, 1, 100);
    port.failNext(PrinterStatus::kNotReady, 1, 5);
    terminal.type("S");
    {
      PrintJob job(con.printer);
      con.printer.writeLine("FIRST");
      con.printer.writeLine("...record of each item");
      con.printer.writeLine("Blank grades do not count at all.");
    }
    {
      PrintJob job(con.printer);
      con.printer.writeLine("NEXT");
    }
    EXPECT_EQ(port.jobs, (std::vector<std::string>{"FIRST\r\n...re",
                                                   continuous ? "\r\nNEXT\r\n" : "NEXT\r\n"}))
        << continuous;
  }
  // A stop after whole lines owes none.
  h.printer.failNext(PrinterStatus::kNotReady);
  h.terminal.type("s");
  {
    PrintJob job(printer);
    printer.writeLine("LOST");
  }
  {
    PrintJob job(printer);
    printer.writeLine("NEXT");
  }
  EXPECT_EQ(h.printer.jobs, (std::vector<std::string>{"NEXT\r\n"}));
}

// The check point of the printing loops: a stopped printout, or S typed.
TEST_F(PrinterTest, APrintingLoopStopsOnAStoppedPrintoutOrATypedS) {
  EXPECT_FALSE(h.con.stopPrinting());
  h.terminal.typeAhead("x");
  EXPECT_FALSE(h.con.stopPrinting());
  h.terminal.typeAhead("s");
  EXPECT_TRUE(h.con.stopPrinting());
  h.printer.failNext(PrinterStatus::kNotReady);
  h.terminal.type("S").typeAhead("x");
  PrintJob job(printer);
  printer.writeLine("X");
  EXPECT_TRUE(h.con.stopPrinting());
  EXPECT_EQ(h.con.keyboard.poll(), "x");  // not polled for
}

TEST_F(PrinterTest, APrintSectionEndsItsPrintoutAndRestoresTheForm) {
  char gradesKey = 'X';
  {
    PrintSection section(printer, FaultForm::kGrades, &gradesKey);
    EXPECT_EQ(printer.form(), FaultForm::kGrades);
    printer.writeLine("one");
  }
  EXPECT_EQ(printer.form(), FaultForm::kMainModule);
  EXPECT_EQ(printer.abortKey(), &h.con.abortKey);
  {
    PrintJob job(printer);
    printer.writeLine("two");
  }
  EXPECT_EQ(h.printer.jobs, (std::vector<std::string>{"one\r\n", "two\r\n"}));
  // A printout that set a width leaves the next one the default.
  {
    PrintJob job(printer);
    printer.setWidth(132);
    printer.write(std::string(120, '-'));
  }
  EXPECT_EQ(printer.width(), 80);
  EXPECT_EQ(printer.column(), 0);
  EXPECT_EQ(h.printer.jobs.back(), std::string(120, '-'));  // an unfinished line is sent at the end
}

TEST_F(PrinterTest, AWholePrintoutNotSentRaisesTheDialogueAtItsEnd) {
  // Any key sends it again; a second failure brings the dialogue back.
  h.printer.failSubmit(PrinterStatus::kNotReady, 2);
  h.terminal.type("a").type("b");
  {
    PrintJob job(printer);
    printer.writeLine("one");
  }
  EXPECT_EQ(h.printer.submits, 3);
  EXPECT_EQ(h.printer.discarded, 0);
  EXPECT_EQ(h.terminal.beeps, 2);
  EXPECT_EQ(h.con.abortKey, 'B');
  // "S" drops it.
  h.printer.failSubmit(PrinterStatus::kOutOfPaper);
  h.terminal.type("s");
  char gradesKey = 'X';
  {
    PrintSection section(printer, FaultForm::kGrades, &gradesKey);
    printer.writeLine("two");
  }
  EXPECT_EQ(screen.rowText(10),
            " PRINTER INDICATES OUT OF PAPER CONDITION....STRIKE ANY KEY WHEN READY");
  EXPECT_EQ(gradesKey, 'S');
  EXPECT_EQ(h.printer.discarded, 1);
  EXPECT_TRUE(h.terminal.scriptDone());
}

class PrintScreenTest : public PrinterTest {
 protected:
  static constexpr Key kCtrlP{16, 0};
  void SetUp() override {
    screen.writeAt(1, 1, "TOP\x01LINE");
    screen.writeAt(25, 70, "BOTTOM");
    screen.locate(12, 34);
  }
  std::string screenRows() {
    std::string rows = "TOP LINE\r\n";
    for (int i = 2; i < 25; ++i) rows += "\r\n";
    return rows + std::string(69, ' ') + "BOTTOM\r\n";
  }
};

TEST_F(PrintScreenTest, CtrlPOrPrintPrintsTheScreenAndIsNotPassedOn) {
  h.terminal.type(kCtrlP).type(Key{0, scan::kPrintScreen}).type("y");
  EXPECT_EQ(h.con.keyboard.waitOneKey(), 'y');
  ASSERT_EQ(h.printer.jobs.size(), 2u);
  EXPECT_EQ(h.printer.jobs[0], screenRows());
  EXPECT_EQ(h.printer.jobs[1], screenRows());
  // A poll takes it too.
  h.terminal.typeAhead(kCtrlP);
  EXPECT_EQ(h.con.keyboard.poll(), "");
  EXPECT_EQ(h.printer.jobs.size(), 3u);
}

TEST_F(PrintScreenTest, APrintoutInProgressIsNotDisturbed) {
  h.terminal.typeAhead(kCtrlP);
  {
    PrintJob job(printer);
    printer.setWidth(132);
    printer.writeLine("REPORT");
    EXPECT_EQ(h.con.keyboard.poll(), "");
    printer.writeLine("END");
    EXPECT_EQ(printer.width(), 132);
  }
  EXPECT_EQ(h.printer.jobs, (std::vector<std::string>{"REPORT\r\nEND\r\n", screenRows()}));
}

// A printout's name reaches its port as its title when it ends, and only
// that printout's: a screen printed before it began, or while it was made,
// is titled as a screen.
TEST_F(PrintScreenTest, EachPrintoutEndsWithItsOwnTitle) {
  {
    PrintJob job(printer);
    printer.nameJob("class 3 grade sheet");
    h.terminal.typeAhead(kCtrlP);
    EXPECT_EQ(h.con.keyboard.poll(), "");  // before the first byte
    printer.writeLine("GRADES");
    h.terminal.typeAhead(kCtrlP);
    EXPECT_EQ(h.con.keyboard.poll(), "");  // while it is made
  }
  {
    PrintJob job(printer);
    printer.writeLine("UNNAMED");
  }
  {
    PrintJob job(printer);
    printer.nameJob("class 4 class sheet");
  }  // abandoned before its first byte: the next printout is not named so
  {
    PrintJob job(printer);
    printer.writeLine("UNNAMED TOO");
  }
  EXPECT_EQ(h.printer.jobs, (std::vector<std::string>{screenRows(), "GRADES\r\n", screenRows(),
                                                      "UNNAMED\r\n", "UNNAMED TOO\r\n"}));
  EXPECT_EQ(h.printer.titles,
            (std::vector<std::string>{"QUORVEL screen", "QUORVEL class 3 grade sheet",
                                      "QUORVEL screen", "", ""}));
}

TEST_F(PrintScreenTest, TheScreenSurvivesAFaultAndSStopsOnlyThePrintScreen) {
  const Screen before = screen;
  h.printer.failNext(PrinterStatus::kNotReady);
  h.terminal.type(kCtrlP).type("s").type("n");
  EXPECT_EQ(h.con.keyboard.waitOneKey(), 'n');
  EXPECT_EQ(h.terminal.beeps, 1);
  EXPECT_EQ(screen.rowText(1), before.rowText(1));
  EXPECT_EQ(screen.cursorRow(), 12);
  EXPECT_EQ(screen.cursorColumn(), 34);
  EXPECT_EQ(h.printer.bytes, "");
  EXPECT_EQ(h.con.abortKey, 'X');
  // Asked for again in the dialogue: the dialogue's screen, printed after.
  h.printer.failNext(PrinterStatus::kNotReady);
  h.terminal.type(kCtrlP).typeAhead(kCtrlP).type("r").type("n");
  EXPECT_EQ(h.con.keyboard.waitOneKey(), 'n');
  ASSERT_EQ(h.printer.jobs.size(), 2u);
  EXPECT_EQ(h.printer.jobs[0], screenRows());
  EXPECT_NE(h.printer.jobs[1].find("\r\n                 CHECK PRINTER"), std::string::npos);
  EXPECT_EQ(screen.rowText(1), before.rowText(1));
}

// At a dialogue answered with S the screen asked for there goes with the
// printout: one S is back, though the printer stays broken.
TEST_F(PrintScreenTest, OneSAtTheDialogueGetsBackThoughPrintWasAskedForInIt) {
  h.printer.failNext(PrinterStatus::kNotReady, 100);
  h.terminal.type("1").typeAhead(kCtrlP).type("s");
  {
    PrintJob job(printer);
    printer.writeLine("REPORT");
    printer.writeLine("MORE");
  }
  EXPECT_TRUE(h.terminal.scriptDone());
  EXPECT_EQ(h.terminal.beeps, 2);  // the "1" retried once
  EXPECT_EQ(h.printer.bytes, "");
  EXPECT_EQ(h.printer.discarded, 1);
}

}  // namespace
}  // namespace quorvel
