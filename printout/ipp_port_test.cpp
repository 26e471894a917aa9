#include "printout/ipp_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "console/headless.h"
#include "printout/ports.h"
#include "tests/test_support.h"

extern char** environ;

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

bool unixSocketAnswers(const char* path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

bool loopbackPortAnswers(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// A loopback port nobody listens on now.
int freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    address.sin_port = 0;
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

template <typename Ready>
bool waitUntil(Ready ready, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ready();
}

// Starts `argv` with its output in `log`; 0 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  pid = 0;
}

bool installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

// The system D-Bus and avahi-daemon that ippeveprinter needs for DNS-SD:
// started, on loopback only, when none runs, and stopped at the end.
class DnsSd {
 public:
  static constexpr const char* kBus = "/run/dbus/system_bus_socket";
  static constexpr const char* kAvahi = "/run/avahi-daemon/socket";

  // Empty when DNS-SD is available, else why not.
  std::string start(const std::string& folder) {
    if (!installed("ippeveprinter")) return "ippeveprinter (cups-ipp-utils) is not installed";
    const bool root = ::geteuid() == 0;
    if (!unixSocketAnswers(kBus)) {
      if (!root || !installed("dbus-daemon")) return "no system D-Bus, and it cannot be started";
      fs::create_directories("/run/dbus");
      fs::remove("/run/dbus/pid");  // left by a bus that is gone
      fs::remove(kBus);
      bus_ = spawn({"dbus-daemon", "--system", "--nofork", "--nopidfile"}, folder + "/dbus.log");
      if (!bus_ || !waitUntil([] { return unixSocketAnswers(kBus); }, 10)) {
        return "the system D-Bus did not start";
      }
    }
    if (!unixSocketAnswers(kAvahi)) {
      if (!root || !installed("avahi-daemon")) return "no avahi-daemon, and it cannot be started";
      const std::string config = folder + "/avahi-daemon.conf";
      writeFileBytes(config,
                     "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                     "[wide-area]\nenable-wide-area=no\n"
                     "[publish]\npublish-hinfo=no\npublish-workstation=no\npublish-addresses=no\n"
                     "[reflector]\nenable-reflector=no\n");
      avahi_ = spawn({"avahi-daemon", "-f", config, "--no-drop-root", "--no-chroot"},
                     folder + "/avahi.log");
      if (!avahi_ || !waitUntil([] { return unixSocketAnswers(kAvahi); }, 10)) {
        return "avahi-daemon did not start: " + fileBytes(folder + "/avahi.log");
      }
    }
    return "";
  }

  ~DnsSd() {
    stop(avahi_);
    if (bus_) {
      stop(bus_);
      fs::remove(kBus);
    }
  }

 private:
  pid_t bus_ = 0;
  pid_t avahi_ = 0;
};

// ippeveprinter on a free loopback port, keeping every PDF it is sent in a
// spool folder of its own for each start. It prints each job for
// `printSeconds` (a command of its folder), answering busy meanwhile.
class LoopbackPrinter {
 public:
  explicit LoopbackPrinter(std::string folder, int printSeconds = 1)
      : folder_(std::move(folder)), port_(freeLoopbackPort()) {
    const std::string command = folder_ + "/print-job";
    writeFileBytes(command, "#!/bin/sh\nsleep " + std::to_string(printSeconds) + "\n");
    fs::permissions(command, fs::perms::owner_all);
  }
  ~LoopbackPrinter() { stopPrinter(); }

  std::string uri() const { return "ipp://localhost:" + std::to_string(port_) + "/ipp/print"; }

  bool start() {
    spool_ = folder_ + "/spool" + std::to_string(++starts_);
    fs::create_directories(spool_);
    pid_ =
        spawn({"ippeveprinter", "-n", "localhost", "-p", std::to_string(port_), "-d", spool_, "-k",
               "-c", folder_ + "/print-job", "-f", "application/pdf", "QUORVEL test printer"},
              folder_ + "/ippeveprinter.log");
    return pid_ && waitUntil([&] { return loopbackPortAnswers(port_); }, 10);
  }
  void stopPrinter() { stop(pid_); }

  // The documents the printer received since its last start.
  std::vector<fs::path> received() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(spool_)) {
      if (entry.path().extension() == ".pdf") files.push_back(entry.path());
    }
    return files;
  }
  // Waits for `count` documents (a job is written as it arrives).
  bool receivedCount(size_t count) const {
    return waitUntil([&] { return received().size() >= count; }, 5) && received().size() == count;
  }
  std::string log() const { return fileBytes(folder_ + "/ippeveprinter.log"); }

 private:
  std::string folder_;
  int port_;
  int starts_ = 0;
  std::string spool_;
  pid_t pid_ = 0;
};

class IppPrinterTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    const std::string why = dnsSd_.start(dataDir());
    if (!why.empty()) GTEST_SKIP() << why;
    printer_ = std::make_unique<LoopbackPrinter>(dataDir());
    ASSERT_TRUE(printer_->start()) << printer_->log();
  }
  void TearDown() override {
    printer_.reset();
    DataDirTest::TearDown();
  }

  void printSheet(Console& con, const std::string& title, const std::string& name = "") {
    PrintJob job(con.printer);
    if (!name.empty()) con.printer.nameJob(name);
    con.printer.writeLine(title);
    con.printer.writeLine("\x0f\xc9\xcd\xcd\xbb");
    con.printer.writeLine("\xc8\xcd\xcd\xbc\x12\x0c");
  }

  void expectOneDocument(const IppPort& port) {
    ASSERT_TRUE(printer_->receivedCount(1)) << printer_->log();
    const fs::path file = printer_->received().front();
    // The file is written as the job arrives: wait for all of it.
    waitUntil([&] { return fs::file_size(file) >= port.lastDocument().size(); }, 5);
    const std::string received = fileBytes(file.string());
    EXPECT_TRUE(received == port.lastDocument())
        << file << ": " << received.size() << " bytes, sent " << port.lastDocument().size();
    EXPECT_EQ(port.lastDocument().substr(0, 5), "%PDF-");
  }

  DnsSd dnsSd_;
  std::unique_ptr<LoopbackPrinter> printer_;
};

const char* const kNotReady = "                 CHECK PRINTER....... STRIKE ANY KEY WHEN READY";

TEST_F(IppPrinterTest, EachPrintoutArrivesOnceAsItsPdfAlsoAfterTheDialogue) {
  IppPort port(IppPort::kPrinter, printer_->uri());
  HeadlessTerminal keys;
  Console con(keys, port, realFileSystem());
  printSheet(con, "CLASS  3       MARKING PERIOD 1");
  expectOneDocument(port);
  // The job's title, as the printer spells it in the name of its file.
  EXPECT_NE(printer_->received().front().filename().string().find("quorvel_class_3"),
            std::string::npos)
      << printer_->received().front();

  // Stopped before the printout: the dialogue at its first line; the printer
  // comes back, a key, and the printout is sent once.
  printer_->stopPrinter();
  keys.then([&] {
        EXPECT_EQ(con.screen.rowText(10), kNotReady);
        ASSERT_TRUE(printer_->start()) << printer_->log();
      })
      .type("r");
  printSheet(con, "SECOND", "class 3 grade sheet");
  EXPECT_TRUE(keys.scriptDone());
  expectOneDocument(port);
  // Named by the program: its name is the job's title and the PDF's.
  EXPECT_NE(port.lastDocument().find("QUORVEL class 3 grade sheet"), std::string::npos);
  EXPECT_NE(printer_->received().front().filename().string().find("quorvel_class_3_grade_sheet"),
            std::string::npos)
      << printer_->received().front();

  // Stopped while the printout was being made: the dialogue at its end.
  keys.then([&] {
        EXPECT_EQ(con.screen.rowText(10), kNotReady);
        ASSERT_TRUE(printer_->start()) << printer_->log();
      })
      .type("r");
  {
    PrintJob job(con.printer);
    con.printer.writeLine("THIRD");
    printer_->stopPrinter();
    con.printer.writeLine("STILL THIRD");
  }
  EXPECT_TRUE(keys.scriptDone());
  expectOneDocument(port);
  EXPECT_EQ(keys.beeps, 2);

  // S abandons a printout the printer did not take.
  printer_->stopPrinter();
  keys.type("s");
  {
    PrintJob job(con.printer);
    con.printer.writeLine("LOST");
  }
  EXPECT_EQ(con.abortKey, 'S');
  ASSERT_TRUE(printer_->start());
  con.abortKey = 'X';
  printSheet(con, "FOURTH");
  expectOneDocument(port);

  // The printer answers busy while it prints a job: two printouts back to
  // back and a print screen right after wait for it, without a dialogue.
  // (One test for all: the printer's DNS-SD daemons are the machine's.)
  const int beeps = keys.beeps;
  printSheet(con, "FIFTH");
  printSheet(con, "SIXTH");
  keys.typeAhead(Key{16, 0});
  EXPECT_EQ(con.keyboard.poll(), "");
  EXPECT_EQ(keys.beeps, beeps);
  EXPECT_TRUE(printer_->receivedCount(4)) << printer_->log();
}

// A small IPP printer on loopback, in a thread of the test: it answers
// Get-Printer-Attributes (idle, accepting), Print-Job (keeps the job's name
// and document) and Get-Jobs (the names kept), and can be told to answer
// server-error-busy until a moment of the test's virtual clock, or to keep a
// job and close the connection without an answer.
class FakeIppPrinter {
 public:
  struct Job {
    std::string name, document;
  };

  FakeIppPrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool listening =
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener_, 8) == 0 &&
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    port_ = listening ? ntohs(address.sin_port) : 0;  // port 0: every request fails
    thread_ = std::thread([this] { serve(); });
  }
  ~FakeIppPrinter() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }

  std::string uri() const { return "ipp://127.0.0.1:" + std::to_string(port_) + "/ipp/print"; }

  // The virtual clock, advanced by the port's pauses.
  void pause(double seconds) { now_ = now_ + seconds; }
  double now() const { return now_; }

  std::atomic<double> busyUntil{0};   // Print-Job answered busy before this
  std::atomic<int> repliesToDrop{0};  // Print-Jobs kept without an answer
  std::atomic<int> busyAnswers{0};

  std::vector<Job> jobs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_;
  }

 private:
  static void put16(std::string& out, int v) {
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
  }
  static void attribute(std::string& out, int tag, const std::string& name,
                        const std::string& value) {
    out += static_cast<char>(tag);
    put16(out, static_cast<int>(name.size()));
    out += name;
    put16(out, static_cast<int>(value.size()));
    out += value;
  }
  static std::string integer(int v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    return out;
  }

  void serve() {
    while (!stopping_) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      handle(fd);
      ::close(fd);
    }
  }

  // One HTTP request, one answer (or none).
  void handle(int fd) {
    std::string in;
    char buffer[65536];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      in.append(buffer, static_cast<size_t>(n));
    }
    const std::string headers = upper(in.substr(0, headerEnd));
    size_t length = 0;
    if (size_t at = headers.find("CONTENT-LENGTH:"); at != std::string::npos) {
      length = std::stoul(headers.substr(at + 15));
    }
    if (headers.find("EXPECT: 100-CONTINUE") != std::string::npos) {
      const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
      if (::write(fd, goOn.data(), goOn.size()) < 0) return;
    }
    std::string body = in.substr(headerEnd + 4);
    while (body.size() < length) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return;
      body.append(buffer, static_cast<size_t>(n));
    }
    if (body.size() < 9) return;
    const int operation = (static_cast<uint8_t>(body[2]) << 8) | static_cast<uint8_t>(body[3]);
    const std::string requestId = body.substr(4, 4);
    // The attributes, up to the end tag; the document after it.
    std::string jobName;
    size_t at = 8;
    while (at < body.size() && body[at] != 0x03) {
      const int tag = static_cast<uint8_t>(body[at++]);
      if (tag < 0x10) continue;
      const size_t nameLength =
          (static_cast<uint8_t>(body[at]) << 8) | static_cast<uint8_t>(body[at + 1]);
      const std::string name = body.substr(at + 2, nameLength);
      at += 2 + nameLength;
      const size_t valueLength =
          (static_cast<uint8_t>(body[at]) << 8) | static_cast<uint8_t>(body[at + 1]);
      if (name == "job-name") jobName = body.substr(at + 2, valueLength);
      at += 2 + valueLength;
    }
    const std::string document = at < body.size() ? body.substr(at + 1) : "";

    int status = 0;
    std::string groups;
    if (operation == 0x0002) {  // Print-Job
      if (now_ < busyUntil) {
        status = 0x0507;
        ++busyAnswers;
      } else {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          jobs_.push_back({jobName, document});
        }
        if (repliesToDrop > 0) {
          --repliesToDrop;
          return;  // kept, and the connection closed without an answer
        }
        groups += '\x02';
        attribute(groups, 0x21, "job-id", integer(static_cast<int>(jobs().size())));
        attribute(groups, 0x23, "job-state", integer(3));
      }
    } else if (operation == 0x000a) {  // Get-Jobs
      const std::vector<Job> held = jobs();
      for (size_t i = 0; i < held.size(); ++i) {
        groups += '\x02';
        attribute(groups, 0x21, "job-id", integer(static_cast<int>(i) + 1));
        attribute(groups, 0x42, "job-name", held[i].name);
      }
    } else if (operation == 0x000b) {  // Get-Printer-Attributes
      groups += '\x04';
      attribute(groups, 0x23, "printer-state", integer(3));
      attribute(groups, 0x44, "printer-state-reasons", "none");
      attribute(groups, 0x22, "printer-is-accepting-jobs", std::string(1, '\x01'));
    } else {
      status = 0x0501;  // operation not supported
    }
    std::string ipp = "\x02\x00"s;
    put16(ipp, status);
    ipp += requestId;
    ipp += '\x01';
    attribute(ipp, 0x47, "attributes-charset", "utf-8");
    attribute(ipp, 0x48, "attributes-natural-language", "en");
    ipp += groups;
    ipp += '\x03';
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
        std::to_string(ipp.size()) + "\r\nConnection: close\r\n\r\n" + ipp;
    if (::write(fd, answer.data(), answer.size()) < 0) return;
  }

  static std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<double> now_{0};
  std::mutex mutex_;
  std::vector<Job> jobs_;
  std::thread thread_;
};

class FakePrinterTest : public ::testing::Test {
 protected:
  FakeIppPrinter printer;
  IppPort port{IppPort::kPrinter, printer.uri()};
  HeadlessTerminal keys;
  Console con{keys, port, realFileSystem()};
  void SetUp() override {
    port.setPause([this](double seconds) { printer.pause(seconds); });
  }
  void print(const std::string& line) {
    PrintJob job(con.printer);
    con.printer.nameJob("class 3 grade sheet");
    con.printer.writeLine(line);
  }
};

// The printer keeps the job but its answer is lost: its job list shows the
// job, which is not sent again. Each job has a name of its own.
TEST_F(FakePrinterTest, AJobWhoseAnswerIsLostIsNotSentTwice) {
  printer.repliesToDrop = 1;
  print("FIRST");
  print("SECOND");
  EXPECT_EQ(keys.beeps, 0);
  const std::vector<FakeIppPrinter::Job> jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_TRUE(jobs[0].name.starts_with("QUORVEL class 3 grade sheet ")) << jobs[0].name;
  EXPECT_NE(jobs[0].name, jobs[1].name);
  EXPECT_EQ(jobs[1].name, port.lastJobName());
  EXPECT_EQ(jobs[1].document, port.lastDocument());
}

// A printer busy for 20 seconds is waited for, without a dialogue; one busy
// for longer than two minutes is a fault, and a key then sends the job.
TEST_F(FakePrinterTest, ABusyPrinterIsWaitedForUpToTwoMinutes) {
  printer.busyUntil = 20;
  print("FIRST");
  EXPECT_EQ(keys.beeps, 0);
  EXPECT_EQ(printer.jobs().size(), 1u);
  EXPECT_GE(printer.now(), 20);
  EXPECT_LT(printer.now(), 40);  // asked again soon after it was free
  EXPECT_GT(printer.busyAnswers, 3);

  printer.busyUntil = printer.now() + 1000;
  keys.then([&] {
        EXPECT_EQ(con.screen.rowText(10), kNotReady);
        printer.busyUntil = 0;
      })
      .type("r");
  const double start = printer.now();
  print("SECOND");
  EXPECT_EQ(keys.beeps, 1);
  EXPECT_NEAR(printer.now() - start, IppPort::kBusySeconds, 15);
  EXPECT_EQ(printer.jobs().size(), 2u);
}

TEST(PrinterStateTest, WhatAnIppPrinterReportsBecomesTheDialogue) {
  const PrinterStatus ready = PrinterStatus::kReady, notReady = PrinterStatus::kNotReady,
                      paper = PrinterStatus::kOutOfPaper;
  struct Case {
    int state;
    bool accepting;
    std::vector<std::string> reasons;
    PrinterStatus expected;
  } cases[] = {
      {3, true, {"none"}, ready},
      {4, true, {"toner-low-warning", "media-empty-report"}, ready},
      {5, true, {"paused"}, notReady},
      {3, false, {}, notReady},
      {3, true, {"media-empty-error"}, paper},
      {4, true, {"media-needed"}, paper},
      {5, false, {"other-error", "media-empty"}, paper},
      {3, true, {"media-low-warning", "media-needed-warning"}, ready},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statusOfPrinter(c.state, c.accepting, c.reasons), c.expected)
        << c.state << " " << c.accepting << " " << (c.reasons.empty() ? "" : c.reasons.back());
  }
}

// Neither needs a printer: a port nobody listens on, a CUPS queue that does
// not exist. The dialogue comes up within seconds, and S leaves.
TEST(UnreachablePrinterTest, TheDialogueComesUpAndSLeaves) {
  for (const std::string& setting :
       {"ipp://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/ipp/print",
        std::string("cups:QUORVEL-NO-SUCH-QUEUE")}) {
    auto port = openPrintoutPort(realFileSystem(), setting.c_str());
    HeadlessConsole h;
    Console con(h.terminal, *port, realFileSystem());
    h.terminal.then([&] { EXPECT_EQ(con.screen.rowText(10), kNotReady) << setting; }).type("s");
    const auto start = Clock::now();
    {
      PrintJob job(con.printer);
      con.printer.writeLine("CLASS 1");
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << setting;
    EXPECT_EQ(con.abortKey, 'S') << setting;
    EXPECT_TRUE(h.terminal.scriptDone()) << setting;
  }
}

}  // namespace
}  // namespace quorvel
