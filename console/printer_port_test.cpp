#include "console/printer_port.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/headless.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class PrinterPortTest : public DataDirTest {};

TEST_F(PrinterPortTest, EachPrintoutIsANewFileInPrintouts) {
  auto port = openPrinterPort(nullptr);
  HeadlessTerminal terminal;
  Console con(terminal, *port);
  con.printer.writeLine("first");
  con.printer.endJob();
  con.printer.endJob();  // an empty printout leaves no file
  con.printer.write("second");
  con.printer.endJob();
  EXPECT_EQ(fileBytes("printouts/printout-000001.prn"), "first\r\n");
  EXPECT_EQ(fileBytes("printouts/printout-000002.prn"), "second");
  EXPECT_FALSE(fileExists("printouts/printout-000003.prn"));
  EXPECT_FALSE(port->continuousPaper());  // each printout a file of its own
  // A later run numbers on from the highest printout there.
  EXPECT_EQ(nextPrintoutName("printouts"), "printouts/printout-000003.prn");
}

TEST_F(PrinterPortTest, AFolderSettingKeepsPrintoutsThere) {
  fs::create_directory("spool");
  DestinationPort port("spool", false);
  size_t accepted = 0;
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kReady);
  EXPECT_EQ(accepted, 3u);
  port.endJob();
  EXPECT_EQ(fileBytes("spool/printout-000001.prn"), "abc");
  EXPECT_FALSE(port.continuousPaper());
}

TEST_F(PrinterPortTest, AFileSettingAppends) {
  writeFileBytes("lp.txt", "old:");
  auto port = openPrinterPort("lp.txt");
  size_t accepted = 0;
  port->send("new", accepted);
  port->endJob();
  port->send("+more", accepted);
  port->endJob();
  EXPECT_EQ(fileBytes("lp.txt"), "old:new+more");
  EXPECT_TRUE(port->continuousPaper());  // one printout runs on into the next
}

// A destination that fails (a full disk) is "not ready"; once the path leads
// to a writable file again, the retry prints the failed line: nothing lost,
// nothing doubled.
TEST_F(PrinterPortTest, AFailingDestinationIsNotReadyUntilMended) {
  fs::create_symlink("/dev/full", "printer");
  auto port = openPrinterPort("printer");
  HeadlessTerminal terminal;
  Console con(terminal, *port);
  terminal
      .then([] {
        fs::remove("printer");
        writeFileBytes("paper.txt", "");
        fs::create_symlink("paper.txt", "printer");
      })
      .type("r");
  con.printer.writeLine("before");
  EXPECT_EQ(terminal.beeps, 1);
  con.printer.writeLine("after");
  con.printer.endJob();
  EXPECT_EQ(fileBytes("paper.txt"), "before\r\nafter\r\n");
  EXPECT_EQ(con.abortKey, 'R');
}

TEST_F(PrinterPortTest, AMissingFolderOfAFileSettingIsNotReady) {
  DestinationPort port("no/such/folder/lp.txt", false);
  size_t accepted = 9;
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kNotReady);
  EXPECT_EQ(accepted, 0u);
  fs::create_directories("no/such/folder");
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kReady);
  EXPECT_EQ(fileBytes("no/such/folder/lp.txt"), "abc");
}

}  // namespace
}  // namespace quorvel
