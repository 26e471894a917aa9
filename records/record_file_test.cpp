/*
 * Checks record files, their replacement, the field encoders and the deletion of a class's files,
 * mostly against real files that are then read back. Failure cases put a file system wrapper in
 * between, which fails or stops at a chosen call, so the expected results depend on the number and
 * order of the calls made. Two tests walk the fault through a replacement call by call and check
 * what is left on disk after each. Expected messages are compared in full, so a change of wording
 * breaks them too.
 */
#include "records/record_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "base/failure.h"
#include "records/data_files.h"
#include "records/fields.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

// The tests use bare file names, and one compares the whole folder listing with a single file, so
// they depend on the fixture giving each test a clean current folder.
class RecordFileTest : public DataDirTest {};

TEST_F(RecordFileTest, AMissingFileIsCreatedEmptyForItsOwnerOnly) {
  RecordFile file(realFileSystem(), "CLASS3.GDS", 50);
  EXPECT_EQ(file.recordCount(), 0);
  struct stat st;
  ASSERT_EQ(stat("CLASS3.GDS", &st), 0);
  // Masking with 0777 drops the file type bits, which st_mode holds as well.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RecordFileTest, RecordsPastTheEndReadAsZeroBytes) {
  for (size_t length : {50u, 128u, 640u}) {
    RecordFile file(realFileSystem(), "F" + std::to_string(length) + ".GDS", length);
    // Each record gets its own letter, 'b' for record 1 up to 'e' for record 4, so a wrong offset
    // would show as a wrong letter.
    for (int n = 1; n <= 4; ++n) file.write(n, std::string(length, static_cast<char>('a' + n)));
    EXPECT_EQ(file.read(5), std::string(length, '\0'));
    EXPECT_EQ(file.read(4), std::string(length, 'e'));
  }
  // The tail of a partly present record reads as zeros.
  writeFileBytes("PART.GDS", "abc");
  RecordFile part(realFileSystem(), "PART.GDS", 6);
  // The length 6 is passed because the literal holds zero bytes, at the first of which a plain
  // conversion to std::string would stop.
  EXPECT_EQ(part.read(1), std::string("abc\0\0\0", 6));
}

TEST_F(RecordFileTest, WritesGoToTheFileAtOnceAndExtendIt) {
  RecordFile file(realFileSystem(), "COUNT.GDS", 6);
  file.write(3, "abcdef");
  // Record 3 starts at (3 - 1) x 6 = 12, and the two records skipped before it read as zero bytes.
  // The file is still open and unsynced here, which shows that nothing waits in a buffer.
  EXPECT_EQ(fileBytes("COUNT.GDS"), std::string(12, '\0') + "abcdef");
  file.write(1, "123456");
  EXPECT_EQ(fileBytes("COUNT.GDS").substr(0, 6), "123456");
}

// What is no regular file is refused at once, named, and left as it is: a
// FIFO is not waited on, a link not followed (nor a dangling one created).
TEST_F(RecordFileTest, AFileThatCannotBeOpenedIsAFailureNamingIt) {
  std::filesystem::create_directory("GRADE1.GDS");
  ASSERT_EQ(::mkfifo("atten1.GDS", 0600), 0);
  writeFileBytes("victim", "old");
  ASSERT_EQ(::symlink("victim", "CLASS1.GDS"), 0);
  ASSERT_EQ(::symlink("none", "NOTES1.GDS"), 0);
  for (const auto& [name, message] : std::vector<std::pair<std::string, std::string>>{
           {"GRADE1.GDS", "GRADE1.GDS: cannot open: Is a directory"},
           {"atten1.GDS", "atten1.GDS: not a regular file (a FIFO)"},
           {"CLASS1.GDS", "CLASS1.GDS: not a regular file (a symbolic link)"},
           {"NOTES1.GDS", "NOTES1.GDS: not a regular file (a symbolic link)"}}) {
    try {
      RecordFile file(realFileSystem(), name, 640);
      // ADD_FAILURE does not return from the test, so the remaining names are still tried.
      ADD_FAILURE() << "opened " << name;
    } catch (const Failure& f) {
      EXPECT_EQ(f.what(), message);
    }
  }
  EXPECT_EQ(fileBytes("victim"), "old");
  EXPECT_FALSE(fileExists("none"));
}

TEST_F(RecordFileTest, ReplacingAFileIsAllOrNothing) {
  writeFileBytes("CLASS2.GDS", "old-old-");
  // The new content is longer than the old, 12 bytes against 8, and shares no record with it, so a
  // mixture of the two could not pass.
  replaceRecordFile(realFileSystem(), "CLASS2.GDS", 4, {"new1", "new2", "new3"});
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "new1new2new3");
  // When the new file cannot be written, the old one stays whole.
  FaultFileSystem full;
  full.failPath("CLASS2.GDS.new", ENOSPC);
  EXPECT_THROW(replaceRecordFile(full, "CLASS2.GDS", 4, {"lost"}), Failure);
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "new1new2new3");
}

TEST_F(RecordFileTest, AReplacedFileKeepsItsModeAndGroup) {
  writeFileBytes("CLASS2.GDS", "old-");
  ASSERT_EQ(chmod("CLASS2.GDS", 0644), 0);
  // A group of ours other than the file's own, when we have one.
  struct stat before;
  ASSERT_EQ(stat("CLASS2.GDS", &before), 0);
  // Called with 0, getgroups only returns the number of groups. The extra element keeps the vector
  // from being empty, and the second call's result then cuts it to the groups really filled in.
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr)) + 1);
  groups.resize(static_cast<size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
  gid_t group = before.st_gid;
  for (gid_t g : groups) {
    // An owner of -1 leaves the owner as it is. If no group can be given, `group` stays the file's
    // own and the test still runs, though it then shows less.
    if (g != before.st_gid && chown("CLASS2.GDS", static_cast<uid_t>(-1), g) == 0) {
      group = g;
      break;
    }
  }
  replaceRecordFile(realFileSystem(), "CLASS2.GDS", 4, {"new1"});
  struct stat after;
  ASSERT_EQ(stat("CLASS2.GDS", &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0644u);
  EXPECT_EQ(after.st_gid, group);
  EXPECT_EQ(fileBytes("CLASS2.GDS"), "new1");
}

// Records the calls made, in order.
class CallLog : public FileSystemWrapper {
 public:
  CallLog() : FileSystemWrapper(realFileSystem()) {}
  // Each override notes the call and then passes it on, so the replacement really happens while it
  // is logged.
  int open(const char* path, int flags, mode_t mode) override {
    log += std::string("open ") + withoutSuffix(path) + ";";
    return FileSystemWrapper::open(path, flags, mode);
  }
  int fsync(int fd) override {
    log += "fsync;";
    return FileSystemWrapper::fsync(fd);
  }
  int rename(const char* from, const char* to) override {
    log += std::string("rename ") + withoutSuffix(from) + " " + to + ";";
    return FileSystemWrapper::rename(from, to);
  }
  std::string log;

 private:
  // A temporary's name with its unique part as XXXXXX.
  static std::string withoutSuffix(std::string name) {
    const size_t at = name.find(".new-");
    // The 5 is the length of ".new-": that marker stays, and what follows it, different on each
    // run, becomes a fixed text that can be compared.
    if (at != std::string::npos) name.replace(at + 5, std::string::npos, "XXXXXX");
    return name;
  }
};

TEST_F(RecordFileTest, AReplacementIsSyncedAndSoIsItsFolderAfterTheRename) {
  CallLog calls;
  // The first fsync must come before the rename, or a power cut could leave the new name on
  // unwritten data. The folder opened afterwards is "." because the name has no slash.
  replaceRecordFile(calls, "CLASS2.GDS", 4, {"new1"});
  EXPECT_EQ(
      calls.log,
      "open CLASS2.GDS.new-XXXXXX;fsync;rename CLASS2.GDS.new-XXXXXX CLASS2.GDS;open .;fsync;");
}

TEST_F(RecordFileTest, DiskFaultsAreFailuresNamingTheFileAndTheCause) {
  struct Case {
    int error;
    const char* cause;
  };
  for (Case c : {Case{ENOSPC, "disk full"}, Case{EIO, "input/output error"},
                 Case{EFBIG, "file too large"}}) {
    // A fresh wrapper for each case starts the call count again, so that the third call is the
    // write each time.
    FaultFileSystem faults;
    RecordFile file(faults, "COUNT.GDS", 6);  // calls 1 and 2
    faults.failAt(3, c.error);
    try {
      file.write(1, "abcdef");
      FAIL() << "the write went through";
    } catch (const Failure& f) {
      EXPECT_EQ(std::string(f.what()), std::string("COUNT.GDS: cannot write: ") + c.cause);
    }
  }
}

TEST_F(RecordFileTest, AWritePastTheFileSizeLimitIsAFailureNotASignal) {
  // The size limit and the ignored signals belong to the process, so a child takes them on and the
  // test program itself keeps its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the limit raises SIGXFSZ, which by default ends the process; only when it is
    // ignored does the call return EFBIG.
    ignoreFileSignals();
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      RecordFile file(realFileSystem(), "GRADE1.GDS", 640);
      // Record 2 covers bytes 640 to 1279 and so crosses the limit of 1024. The system can store
      // the first 384 bytes, and the failure then comes from the attempt to write the rest.
      file.write(2, std::string(640, 'x'));
    } catch (const Failure& f) {
      // The exit status carries the result to the parent: 0 for the right message, 2 for another
      // one, 3 when nothing was thrown. _exit skips the exit handlers copied from the parent.
      _exit(std::string(f.what()) == "GRADE1.GDS: cannot write: file too large" ? 0 : 2);
    }
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Must hold before the exit status is read, which has a meaning only for a child that exited by
  // itself.
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(RecordFileTest, AFailedCloseIsAFailedWrite) {
  FaultFileSystem faults;
  RecordFile file(faults, "COUNT.GDS", 6);
  file.write(1, "abcdef");
  // Opening takes calls 1 and 2 and the write is call 3, so call 4 is the first one made by
  // close(): the fsync of the unsynced bytes.
  faults.failAt(4, EIO);
  try {
    file.close();
    FAIL() << "the close went through";
  } catch (const Failure& f) {
    EXPECT_EQ(std::string(f.what()), "COUNT.GDS: cannot write: input/output error");
  }
}

TEST_F(RecordFileTest, AFailureAtAnyCallOfAReplacementLeavesTheOldFileOrTheNew) {
  // The loop has no bound of its own: it ends in the first round where `n` lies beyond the last
  // call and the fault never strikes. A new call in the replacement is thus covered without a
  // change here.
  for (long n = 1;; ++n) {
    // Put back in each round, since the round before may have replaced it.
    writeFileBytes("CLASS1.GDS", "old-");
    FaultFileSystem faults;
    faults.failAt(n, EIO);
    bool failed = false;
    try {
      replaceRecordFile(faults, "CLASS1.GDS", 4, {"new1", "new2"});
    } catch (const Failure&) {
      failed = true;
    }
    if (!faults.failed()) break;  // past the last call
    std::string left = fileBytes("CLASS1.GDS");
    const bool renamed = left == "new1new2";
    EXPECT_TRUE(renamed || left == "old-") << n << " " << faults.faultedCall();
    // Before the rename a failure leaves no temporary behind; after it only
    // the folder's sync can fail, and is reported.
    EXPECT_EQ(filesOfFolder(), (std::vector<std::string>{"CLASS1.GDS"}))
        << n << " " << faults.faultedCall();
    // Only the group's change may fail unreported before the rename, and
    // after it the close of the folder (opened for reading only).
    const std::string call = faults.faultedCall();
    // No exception although a call failed: this is allowed only for the calls whose result is
    // deliberately ignored.
    if (!failed) {
      EXPECT_TRUE(call == "fchown" || (renamed && call == "close")) << n << " " << call;
    } else if (renamed) {
      EXPECT_TRUE(call == "open" || call == "fsync") << n << " " << call;
    }
  }
}

TEST_F(RecordFileTest, AStopAtAnyCallOfAReplacementLeavesTheOldOrTheNewFile) {
  long calls = 0;
  {
    FaultFileSystem count;
    writeFileBytes("CLASS1.GDS", "old-");
    replaceRecordFile(count, "CLASS1.GDS", 4, {"new1", "new2"});
    // A run without faults gives the number of calls, which bounds the loop below.
    calls = count.calls();
  }
  for (long n = 1; n <= calls; ++n) {
    writeFileBytes("CLASS1.GDS", "old-");
    FaultFileSystem faults;
    faults.crashAt(n);
    try {
      replaceRecordFile(faults, "CLASS1.GDS", 4, {"new1", "new2"});
    } catch (const Failure&) {  // the program stops here
    }
    EXPECT_TRUE(faults.crashed()) << n;
    // Only the file itself is checked, not the folder: a program that stops cannot remove its
    // temporary.
    std::string left = fileBytes("CLASS1.GDS");
    EXPECT_TRUE(left == "old-" || left == "new1new2") << n << ": " << left;
  }
}

TEST(Fields, EncodeLeftJustifiedLittleEndian) {
  std::string r(12, '\0');
  // A field of width 3 holds the two bytes of the number, low byte first, and a blank (0x20).
  putInt16(r, 0, 3, 1);
  EXPECT_EQ(r.substr(0, 3), std::string("\x01\x00\x20", 3));
  putInt16(r, 3, 3, -1);
  EXPECT_EQ(r.substr(3, 3), "\xff\xff\x20");
  EXPECT_EQ(int16At(r, 3), -1);
  putInt16(r, 6, 2, 8224);
  // 8224 is 0x2020, the same two bytes as two blanks, so a blank field and this number cannot be
  // told apart.
  EXPECT_TRUE(isBlankInt16(r, 6));
  EXPECT_EQ(kBlankInt16, 8224);
  setText(r, 0, 4, "AB");
  EXPECT_EQ(r.substr(0, 4), "AB  ");
  setText(r, 0, 4, "ABCDEF");
  EXPECT_EQ(r.substr(0, 4), "ABCD");
  setTextRight(r, 4, 4, "7");
  EXPECT_EQ(textAt(r, 4, 4), "   7");
  putReal32(r, 6, 6, 1.0f);
  // 1.0f is 0x3f800000, stored from its lowest byte as 00 00 80 3f; two blanks fill the width of
  // 6.
  EXPECT_EQ(r.substr(6, 6), std::string("\x00\x00\x80\x3f  ", 6));
  EXPECT_EQ(real32At(r, 6), 1.0f);
  setText(r, 0, 6, "X");
  EXPECT_EQ(trimmedTextAt(r, 0, 6), "X");
}

TEST_F(RecordFileTest, DeletingAClassRemovesOnlyItsFiles) {
  // The list mixes near misses with real matches: another class, another extension, a longer name,
  // and a lower-case name that must go as well.
  const char* files[] = {"CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS",  "atten3.GDS",
                         "ABCD3.GDS",  "CLASS4.GDS", "GRADE4.GDS",  "COUNT.GDS",
                         "INFO.GDS",   "CLASS3.TXT", "XCLASS3.GDS", "class3.gds"};
  for (const char* f : files) writeFileBytes(f, "x");
  deleteClassFiles(realFileSystem(), '3');
  for (const char* gone :
       {"CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS", "atten3.GDS", "ABCD3.GDS", "class3.gds"}) {
    EXPECT_FALSE(fileExists(gone)) << gone;
  }
  for (const char* kept :
       {"CLASS4.GDS", "GRADE4.GDS", "COUNT.GDS", "INFO.GDS", "CLASS3.TXT", "XCLASS3.GDS"}) {
    EXPECT_TRUE(fileExists(kept)) << kept;
  }
  deleteClassFiles(realFileSystem(), '3');  // nothing left to delete is no failure
  EXPECT_EQ(classFileName('3'), "CLASS3.GDS");
  EXPECT_EQ(attendanceFileName('5'), "atten5.GDS");
}

}  // namespace
}  // namespace quorvel
