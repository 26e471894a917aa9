/*
 * Takes, lists and restores backups in the fixture's data directory, first through the functions
 * and then through the two commands. The class files hold short text instead of valid records,
 * since only their bytes are compared. The restore tests compare snapshots from class3() taken
 * before and after a call.
 */
#include "records/backups.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class BackupsTest : public DataDirTest {
 protected:
  // A class 3 of a few bytes in each of its files, and counters for classes
  // 1 to 3.
  void writeClass3(const std::string& tag) {
    writeFileBytes("CLASS3.GDS", "roster " + tag);
    writeFileBytes("GRADE3.GDS", "grades " + tag);
    writeFileBytes("atten3.GDS", "attendance " + tag);
    // Records are 6 bytes, so the 12 filler bytes are classes 1 and 2, and "count" with one letter
    // of the tag is exactly record 3.
    writeFileBytes("COUNT.GDS", std::string(12, '\1') + "count" + tag.substr(0, 1));
  }
  // An absent file gives "none" and an empty one "=", so a comparison also notices a file that
  // appeared or vanished.
  std::string class3() {
    std::string all;
    for (const char* name : {"CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS", "atten3.GDS", "COUNT.GDS"}) {
      all += std::string(name) + (fileExists(name) ? "=" + fileBytes(name) : " none") + "\n";
    }
    return all;
  }
};

TEST_F(BackupsTest, ARestoreGivesBackEveryFileOfTheClassAsItWas) {
  writeClass3("old");
  const std::string before = class3();
  const std::string name = backupClass('3', "new-class");
  EXPECT_EQ(name.substr(0, 7), "class3-");
  EXPECT_EQ(name.substr(name.size() - 10), "-new-class");
  // What the operation did: other bytes, a file more, a file less.
  writeClass3("new, longer");
  // writeClass3 makes no NOTES3.GDS, so the backup marks it as absent and the restore has to
  // delete this one, while atten3.GDS has to be created again.
  writeFileBytes("NOTES3.GDS", "descriptions");
  std::remove("atten3.GDS");
  const std::string changed = class3();
  const std::string kept = restoreBackup(name);
  EXPECT_EQ(class3(), before);
  // The state it replaced was copied first, and comes back as well.
  EXPECT_EQ(kept.substr(kept.size() - 8), "-restore");
  restoreBackup(kept);
  EXPECT_EQ(class3(), changed);
}

TEST_F(BackupsTest, TheFolderIsTheOwnersAndTheNewestThirtyOfAClassAreKept) {
  writeClass3("x");
  writeFileBytes("CLASS5.GDS", "class 5");
  const std::string ofClass5 = backupClass('5', "sort");
  std::vector<std::string> taken;
  taken.reserve(kBackupsKept + 2);
  // Copies taken this fast can share a second and differ only in N, yet the list must keep the
  // order taken: as plain text, 10 would sort before 2.
  for (int i = 0; i < kBackupsKept + 2; ++i) taken.push_back(backupClass('3', "delete-day"));
  struct stat st;
  ASSERT_EQ(::stat(kBackupFolder, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // 32 were taken and 30 are kept, so the first two go. The copy of class 5 does not count towards
  // the limit of class 3.
  std::vector<std::string> expected(taken.begin() + 2, taken.end());
  expected.insert(expected.begin(), ofClass5);
  std::vector<std::string> listed = listBackups();
  // Class 5's was taken first; the two oldest of class 3 are gone.
  EXPECT_EQ(listed, expected);
}

TEST_F(BackupsTest, AClassWithNoFilesIsNotCopied) {
  EXPECT_EQ(backupClass('4', "new-class"), "");
  EXPECT_FALSE(fileExists(kBackupFolder));
  EXPECT_TRUE(listBackups().empty());
}

TEST_F(BackupsTest, WhatIsNoWholeBackupIsRefusedAndChangesNothing) {
  writeClass3("now");
  const std::string name = backupClass('3', "sort");
  const std::string now = class3();
  // A well-formed name that does not exist, a path that leads from backups/ to a real file, and a
  // name of no valid form.
  for (const std::string bad : {"class3-20261225-101010-nothing", "../CLASS3.GDS", "x"}) {
    EXPECT_THROW(restoreBackup(bad), Failure) << bad;
  }
  const std::string path = std::string(kBackupFolder) + "/" + name;
  // Another class's copy under this name, then a copy cut short.
  const std::string whole = fileBytes(path);
  writeFileBytes(path, whole.substr(0, 16) + "5" + whole.substr(17));
  EXPECT_THROW(restoreBackup(name), Failure);
  // 17 bytes of header and 5 of flag and length leave 8 of the 10 bytes of "roster now".
  writeFileBytes(path, whole.substr(0, 30));
  try {
    restoreBackup(name);
    ADD_FAILURE() << "a cut backup was restored";
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("damaged file backups/" + name), std::string::npos)
        << f.what();
  }
  EXPECT_EQ(class3(), now);
}

TEST_F(BackupsTest, TheCommandsListAndRestore) {
  std::ostringstream out, err;
  EXPECT_EQ(runBackupsCommand({}, out, err), 0);
  EXPECT_EQ(out.str(), "no backups\n");
  writeClass3("a");
  const std::string name = backupClass('3', "delete-students");
  writeClass3("b");
  out.str("");
  EXPECT_EQ(runBackupsCommand({dataDir()}, out, err), 0);
  // The stamp follows the 7 characters of "class3-"; the only backup taken has no N after it.
  const std::string stamp = name.substr(7, 15);
  EXPECT_EQ(out.str(), name + "  class 3, " + stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" +
                           stamp.substr(6, 2) + " " + stamp.substr(9, 2) + ":" +
                           stamp.substr(11, 2) + ":" + stamp.substr(13, 2) +
                           ", before delete students\n");
  out.str("");
  EXPECT_EQ(runRestoreCommand({name, dataDir()}, out, err), 0) << err.str();
  EXPECT_EQ(out.str().substr(0, 9 + name.size()), "restored " + name);
  EXPECT_EQ(fileBytes("CLASS3.GDS"), "roster a");
  err.str("");
  EXPECT_EQ(runRestoreCommand({"class3-20261225-101010-nothing"}, out, err), 1);
  EXPECT_EQ(err.str(), "quorvel: class3-20261225-101010-nothing: no such backup\n");
  EXPECT_EQ(runRestoreCommand({}, out, err), 2);
  EXPECT_EQ(runBackupsCommand({"--all"}, out, err), 2);
}

}  // namespace
}  // namespace quorvel
