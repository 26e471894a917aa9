#include "console/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "console/headless.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

class PrinterPortTest : public DataDirTest {};

TEST_F(PrinterPortTest, EachPrintoutIsANewFileInPrintouts) {
  auto port = openPrinterPort(realFileSystem(), nullptr);
  HeadlessTerminal terminal;
  Console con(terminal, *port, realFileSystem());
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
  EXPECT_EQ(nextPrintoutName(realFileSystem(), "printouts"), "printouts/printout-000003.prn");
}

TEST_F(PrinterPortTest, AFolderSettingKeepsPrintoutsThere) {
  fs::create_directory("spool");
  DestinationPort port(realFileSystem(), "spool", false);
  size_t accepted = 0;
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kReady);
  EXPECT_EQ(accepted, 3u);
  port.endJob();
  EXPECT_EQ(port.submitJob(), PrinterStatus::kReady);
  EXPECT_EQ(fileBytes("spool/printout-000001.prn"), "abc");
  EXPECT_FALSE(port.continuousPaper());
}

TEST_F(PrinterPortTest, AFileSettingAppends) {
  writeFileBytes("lp.txt", "old:");
  auto port = openPrinterPort(realFileSystem(), "lp.txt");
  size_t accepted = 0;
  port->send("new", accepted);
  port->endJob();
  EXPECT_EQ(port->submitJob(), PrinterStatus::kReady);
  port->send("+more", accepted);
  port->endJob();
  EXPECT_EQ(port->submitJob(), PrinterStatus::kReady);
  EXPECT_EQ(fileBytes("lp.txt"), "old:new+more");
  EXPECT_TRUE(port->continuousPaper());  // one printout runs on into the next
}

// A destination that fails (a full disk) is "not ready"; once the path leads
// to a writable file again, the retry prints the failed line: nothing lost,
// nothing doubled.
TEST_F(PrinterPortTest, AFailingDestinationIsNotReadyUntilMended) {
  fs::create_symlink("/dev/full", "printer");
  auto port = openPrinterPort(realFileSystem(), "printer");
  HeadlessTerminal terminal;
  Console con(terminal, *port, realFileSystem());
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
  DestinationPort port(realFileSystem(), "no/such/folder/lp.txt", false);
  size_t accepted = 9;
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kNotReady);
  EXPECT_EQ(accepted, 0u);
  fs::create_directories("no/such/folder");
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kReady);
  port.endJob();
  EXPECT_EQ(port.submitJob(), PrinterStatus::kReady);
  EXPECT_EQ(fileBytes("no/such/folder/lp.txt"), "abc");
}

// A file system that counts the writes and fails the next ones on request
// (a full disk that is then cleared).
class CountedWrites : public FileSystemWrapper {
 public:
  CountedWrites() : FileSystemWrapper(realFileSystem()) {}
  ssize_t write(int fd, const void* buffer, size_t count) override {
    if (failing > 0) {
      --failing;
      errno = ENOSPC;
      return -1;
    }
    ++writes;
    return FileSystemWrapper::write(fd, buffer, count);
  }
  int writes = 0;
  int failing = 0;
};

// The lines of a printout to a file go in a few large writes, every byte in
// its order; a printer device or a FIFO still gets each line as it comes.
TEST_F(PrinterPortTest, AFileGetsAPrintoutInBatchesOfLines) {
  CountedWrites files;
  auto port = openPrinterPort(files, "lp.txt");
  HeadlessTerminal terminal;
  Console con(terminal, *port, files);
  std::string expected;
  for (int n = 0; n < 3000; ++n) {  // 3000 lines of 60 bytes: 180,000 bytes
    const std::string line =
        std::string(52, static_cast<char>('a' + n % 26)) + std::to_string(10000000 + n);
    con.printer.writeLine(line);
    expected += line + "\r\n";
  }
  EXPECT_LE(files.writes, 3) << "the file holds two batches before the printout ends";
  con.printer.endJob();
  EXPECT_EQ(fileBytes("lp.txt"), expected);
  EXPECT_EQ(files.writes, 3);
  EXPECT_EQ(terminal.beeps, 0);
}

// A disk that fills while a batch or the end of a printout is written is a
// printer not ready, with its dialogue; the key that retries after the disk
// was cleared writes the rest: nothing lost, nothing doubled. S at the
// dialogue drops only what could not be written.
TEST_F(PrinterPortTest, AFullDiskAtABatchOrTheEndIsNotReadyUntilCleared) {
  CountedWrites files;
  auto port = openPrinterPort(files, "lp.txt");
  HeadlessTerminal terminal;
  Console con(terminal, *port, files);
  const std::string line(78, 'x');
  std::string expected;
  terminal.then([&] { files.failing = 0; }).type("r");
  for (size_t sent = 0; sent <= DestinationPort::kFileBatch; sent += 80) {
    con.printer.writeLine(line);
    expected += line + "\r\n";
  }
  files.failing = 1000;
  con.printer.writeLine("AFTER THE BATCH");  // the batch is due: the disk is full
  expected += "AFTER THE BATCH\r\n";
  EXPECT_EQ(terminal.beeps, 1);
  terminal.then([&] { files.failing = 0; }).type("r");
  files.failing = 1000;
  con.printer.endJob();  // the end: the disk is full again
  EXPECT_EQ(terminal.beeps, 2);
  EXPECT_EQ(fileBytes("lp.txt"), expected);

  files.failing = 1000;
  terminal.type("S");
  con.printer.writeLine("DROPPED");
  con.printer.endJob();
  EXPECT_EQ(terminal.beeps, 3);
  EXPECT_EQ(fileBytes("lp.txt"), expected);
}

// A printer that is a named pipe: with no program reading it the port is
// not ready at once (it does not wait in the open); when its reader goes
// away in the middle of a printout the write is not ready too (EPIPE, not
// a signal that ends the program); with a reader again the bytes go on.
TEST_F(PrinterPortTest, ANamedPipeWithoutAReaderIsAPrinterNotReady) {
  ignoreFileSignals();  // as the program does at its start
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  DestinationPort port(realFileSystem(), "pipe", false);
  size_t accepted = 9;
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kNotReady);
  EXPECT_EQ(accepted, 0u);
  int reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(port.send("abc", accepted), PrinterStatus::kReady);
  EXPECT_EQ(accepted, 3u);
  char got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  ::close(reader);  // the reader goes away mid-printout
  EXPECT_EQ(port.send("def", accepted), PrinterStatus::kNotReady);
  EXPECT_EQ(accepted, 0u);
  reader = ::open("pipe", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(port.send("def", accepted), PrinterStatus::kReady);
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_EQ(std::string(got, 3), "def");
  ::close(reader);
  port.endJob();
  EXPECT_EQ(fs::symlink_status("pipe").type(), fs::file_type::fifo);
}

}  // namespace
}  // namespace quorvel
