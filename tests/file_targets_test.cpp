// What the command-line operations make of the files they are given to
// write: a device or a FIFO stays what it is and gets the bytes as a stream,
// a link is refused and what it names keeps its bytes, a planted temporary
// name is neither written through nor destroyed, an output that is the
// input is refused, and every new file is for its owner only whatever the
// umask. Data files that are no regular file are named at once, without
// waiting on a FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSample = QUORVEL_SOURCE_DIR "/printout/samples/class_sheet.prn";

class FileTargetsTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    ASSERT_EQ(::mkdir("data", 0700), 0);
    writeFileBytes("list.csv", "Last Name,First Name\r\nSmith,Ann\r\nJones,Bob\r\n");
    ASSERT_EQ(run("--import-roster 1 list.csv data"), 0) << fileBytes("err.txt");
    fs::copy_file(kSample, "in.prn");
  }

  // Runs the program with `args` under `umask`; returns its exit status,
  // 124 when it had to be stopped after a minute.
  int run(const std::string& args, mode_t umask = 022) {
    const std::string command = "umask " + std::to_string(umask / 64) +
                                std::to_string(umask / 8 % 8) + std::to_string(umask % 8) +
                                "; exec timeout 60 " + QUORVEL_BINARY + " " + args +
                                " > out.txt 2> err.txt < /dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

mode_t typeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

mode_t permissionsOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Reads the FIFO `path` to its end in a thread, as a program that prints.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path)
      : path_(path), thread_([this, path] {
          const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
          char buffer[4096];
          for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
            bytes_ += static_cast<size_t>(n);
          }
          if (fd >= 0) ::close(fd);
        }) {}
  // Waits for the writer to close; the bytes read.
  size_t finish() {
    // A writer that never came: one that closes at once lets the reader go.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    thread_.join();
    return bytes_;
  }

 private:
  std::string path_;
  size_t bytes_ = 0;
  std::thread thread_;
};

// Each output command, given the name to write.
struct Writer {
  const char* what;
  std::function<std::string(const std::string&)> args;
};

const Writer kWriters[] = {
    {"--render", [](const std::string& out) { return "--render in.prn " + out; }},
    {"--export csv", [](const std::string& out) { return "--export 1 -o " + out + " data"; }},
    {"--export xlsx",
     [](const std::string& out) { return "--export 1 --format xlsx -o " + out + " data"; }},
};

TEST_F(FileTargetsTest, ADeviceOrAFifoGetsTheBytesAndStaysWhatItIs) {
  for (const Writer& w : kWriters) {
    ASSERT_EQ(::mknod("null", S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
    EXPECT_EQ(run(w.args("null")), 0) << w.what << fileBytes("err.txt");
    EXPECT_EQ(typeOf("null"), static_cast<mode_t>(S_IFCHR)) << w.what;
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    FifoReader reader("pipe");
    EXPECT_EQ(run(w.args("pipe")), 0) << w.what << fileBytes("err.txt");
    EXPECT_GT(reader.finish(), 50u) << w.what;
    EXPECT_EQ(typeOf("pipe"), static_cast<mode_t>(S_IFIFO)) << w.what;
    for (const char* name : {"null", "pipe", "null-attendance", "pipe-attendance"}) {
      std::remove(name);
    }
  }
}

TEST_F(FileTargetsTest, AFifoThatNoOneReadsFailsAtOnce) {
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  EXPECT_EQ(run("--render in.prn pipe"), 1);
  EXPECT_EQ(fileBytes("err.txt"), "quorvel: pipe: cannot write: no one is reading it\n");
  EXPECT_EQ(typeOf("pipe"), static_cast<mode_t>(S_IFIFO));
}

TEST_F(FileTargetsTest, LinksAndPlantedTemporariesAreNeverWrittenThrough) {
  for (const Writer& w : kWriters) {
    writeFileBytes("victim", "old bytes");
    // The output itself a link: refused.
    ASSERT_EQ(::symlink("victim", "out"), 0);
    EXPECT_EQ(run(w.args("out")), 1) << w.what;
    EXPECT_NE(fileBytes("err.txt").find(
                  "out: cannot replace: it is a symbolic link (name the file it points to)"),
              std::string::npos)
        << w.what << fileBytes("err.txt");
    EXPECT_EQ(typeOf("out"), static_cast<mode_t>(S_IFLNK)) << w.what;
    std::remove("out");
    // out.new planted as a link, out.new-attendance... as a file: written
    // around, both kept as they were.
    ASSERT_EQ(::symlink("victim", "out.new"), 0);
    writeFileBytes("out-attendance.new", "someone's file");
    EXPECT_EQ(run(w.args("out")), 0) << w.what << fileBytes("err.txt");
    EXPECT_EQ(typeOf("out"), static_cast<mode_t>(S_IFREG)) << w.what;
    EXPECT_EQ(fileBytes("victim"), "old bytes") << w.what;
    EXPECT_EQ(typeOf("out.new"), static_cast<mode_t>(S_IFLNK)) << w.what;
    EXPECT_EQ(fileBytes("out-attendance.new"), "someone's file") << w.what;
    for (const char* name : {"out", "out.new", "out-attendance", "out-attendance.new"}) {
      std::remove(name);
    }
  }
}

TEST_F(FileTargetsTest, AnOutputThatIsTheInputIsRefused) {
  const std::string before = fileBytes("in.prn");
  EXPECT_EQ(run("--render in.prn in.prn"), 1);
  EXPECT_EQ(fileBytes("err.txt"),
            "quorvel: in.prn: will not write the PDF over the printout it is made of\n");
  ASSERT_EQ(::symlink("in.prn", "same.prn"), 0);
  EXPECT_EQ(run("--render same.prn in.prn"), 1);
  EXPECT_EQ(fileBytes("in.prn"), before);
  const std::string roster = fileBytes("data/CLASS1.GDS");
  EXPECT_EQ(run("--export 1 -o data/CLASS1.GDS data"), 1);
  EXPECT_EQ(fileBytes("data/CLASS1.GDS"), roster);
}

TEST_F(FileTargetsTest, NewFilesAreForTheirOwnerOnlyWhateverTheUmask) {
  for (mode_t umask : {mode_t{022}, mode_t{0}}) {
    ASSERT_EQ(run("--render in.prn sheet.pdf", umask), 0) << fileBytes("err.txt");
    ASSERT_EQ(run("--export 1 -o marks.csv data", umask), 0) << fileBytes("err.txt");
    ASSERT_EQ(run("--export 1 -o marks.xlsx data", umask), 0) << fileBytes("err.txt");
    writeFileBytes("data/COUNT.GDS", fileBytes("data/COUNT.GDS") + "xy");  // a partial record
    ASSERT_EQ(run("--check --repair data", umask), 0) << fileBytes("out.txt");
    for (const char* name : {"sheet.pdf", "marks.csv", "marks-attendance.csv", "marks.xlsx",
                             "data/COUNT.GDS.bak", "data/COUNT.GDS"}) {
      EXPECT_EQ(permissionsOf(name), 0600u) << name << " under umask " << umask;
    }
    for (const char* name :
         {"sheet.pdf", "marks.csv", "marks-attendance.csv", "marks.xlsx", "data/COUNT.GDS.bak"}) {
      std::remove(name);
    }
  }
}

// A planted COUNT.GDS.bak link or CLASS1.GDS.new link in the data folder:
// the import and the repair write around them or refuse, and what they name
// keeps its bytes.
TEST_F(FileTargetsTest, TheImportAndTheRepairWriteThroughNoLinkInTheDataFolder) {
  writeFileBytes("victim", "old bytes");
  ASSERT_EQ(::symlink("../victim", "data/CLASS1.GDS.new"), 0);
  ASSERT_EQ(::symlink("../victim", "data/GRADE1.GDS.new-abcdef"), 0);
  writeFileBytes("more.csv", "Last Name,First Name\r\nBrown,Cy\r\n");
  EXPECT_EQ(run("--import-roster 1 more.csv data"), 0) << fileBytes("err.txt");
  EXPECT_EQ(fileBytes("victim"), "old bytes");
  EXPECT_EQ(typeOf("data/GRADE1.GDS.new-abcdef"), static_cast<mode_t>(S_IFLNK));
  std::remove("data/GRADE1.GDS.new-abcdef");

  writeFileBytes("data/COUNT.GDS", fileBytes("data/COUNT.GDS") + "xy");
  ASSERT_EQ(::symlink("../victim", "data/COUNT.GDS.bak"), 0);
  EXPECT_EQ(run("--check --repair data"), 1);
  EXPECT_NE(fileBytes("err.txt").find("COUNT.GDS.bak: cannot replace: it is a symbolic link"),
            std::string::npos)
      << fileBytes("err.txt");
  EXPECT_EQ(fileBytes("victim"), "old bytes");
}

// A FIFO in place of each data file: every operation names it at once.
TEST_F(FileTargetsTest, AFifoInPlaceOfADataFileIsNamedAtOnce) {
  for (const char* name : {"COUNT.GDS", "CLASS1.GDS", "GRADE1.GDS", "atten1.GDS", "NOTES1.GDS"}) {
    const std::string path = std::string("data/") + name;
    const std::string bytes = fileBytes(path);
    std::remove(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const std::string named = std::string(name) + ": ";
    writeFileBytes("more.csv", "Last Name,First Name\r\nBrown,Cy\r\n");
    for (const std::string args : {"--check data", "--check --repair data",
                                   "--export 1 -o x.csv data", "--import-roster 1 more.csv data"}) {
      EXPECT_EQ(run(args), 1) << name << " " << args;
      EXPECT_NE(fileBytes("err.txt").find(named + "not a regular file (a FIFO)"), std::string::npos)
          << name << " " << args << ": " << fileBytes("err.txt");
    }
    std::remove(path.c_str());
    if (!bytes.empty()) writeFileBytes(path, bytes);
  }
}

}  // namespace
}  // namespace quorvel
