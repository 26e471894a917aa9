// The command-line operations stopped at each of their file-system calls in
// turn (a killed program) and failed at each with ENOSPC and EIO: the data
// files pass the checker and are each as before or as after (the import's
// class as before or as after as a whole), an export is absent or whole,
// and nothing outside the output and the data folder's own files is left.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "checker/checker.h"
#include "checker/sample_classes_test_fixture.h"
#include "exchange/class_export.h"
#include "exchange/roster_import.h"
#include "records/fields.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

class CommandFaultsTest : public DataDirTest {};

struct Command {
  const char* what;
  std::function<int(FileSystem&)> run;
  const char* output;    // the file it writes beside the data, "" for none
  bool damaged = false;  // started on a folder with damage the repair mends
};

int checkCommand(FileSystem& fs, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return runCheckCommand(fs, args, out, err);
}

std::vector<Command> commands() {
  return {
      {"--check --repair", [](FileSystem& fs) { return checkCommand(fs, {"--repair"}); }, "", true},
      {"--export csv",
       [](FileSystem& fs) {
         std::ostringstream o, e;
         return runExport(fs, {"3", "-o", "out.csv"}, o, e);
       },
       "out.csv"},
      {"--export xlsx",
       [](FileSystem& fs) {
         std::ostringstream o, e;
         return runExport(fs, {"3", "-o", "out.xlsx"}, o, e);
       },
       "out.xlsx"},
      {"--import-roster",
       [](FileSystem& fs) {
         std::ostringstream o, e;
         return runImportRoster(fs, {"3", "list.csv"}, o, e);
       },
       ""},
  };
}

// The names class 3 holds, line by line, as many as COUNT.GDS counts.
std::vector<std::string> class3(const Files& files) {
  const auto at = [&](const char* name) {
    auto it = files.find(name);
    return it == files.end() ? std::string() : it->second;
  };
  const std::string counts = at("COUNT.GDS");
  const int count = counts.size() >= 18 ? int16At(counts.substr(12, 2), 0) : 0;
  const std::string roster = at("CLASS3.GDS");
  std::vector<std::string> names;
  for (int line = 0; line < count && (line + 1) * 50 <= static_cast<int>(roster.size()); ++line) {
    names.push_back(roster.substr(static_cast<size_t>(line) * 50 + 9, 16));
  }
  return names;
}

TEST_F(CommandFaultsTest, AStopOrAFaultAtAnyCallLeavesEveryFileOldOrNew) {
  Files built = buildSampleClasses();
  built["list.csv"] = "Last Name,First Name\r\nNew,Ann\r\nNew,Bob\r\n";
  long points = 0;
  for (const Command& c : commands()) {
    Files start = built;
    // A grade record completed by half: the repair completes it.
    if (c.damaged) start["GRADE3.GDS"] += "xy";
    restore(start);
    FaultFileSystem counting;
    ASSERT_EQ(c.run(counting), 0) << c.what;
    const long calls = counting.calls();
    const Files after = snapshot();
    for (long n = 1; n <= calls; ++n) {
      for (int error : {0, ENOSPC, EIO}) {
        restore(start);
        FaultFileSystem faults;
        if (error == 0) {
          faults.crashAt(n);
        } else {
          faults.failAt(n, error);
        }
        c.run(faults);
        ++points;
        const std::string where = std::string(c.what) + (error == 0 ? " stopped" : " failed") +
                                  " at call " + std::to_string(n) + " (" + faults.faultedCall() +
                                  ")";
        const Files now = snapshot();
        for (const auto& [name, bytes] : now) {
          if (name == c.output && name.ends_with(".xlsx")) {
            // A workbook carries the time it was made: whole is a zip that
            // ends in the end of its directory.
            const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
            EXPECT_TRUE(end != std::string::npos && end + 22 == bytes.size()) << where;
          } else if (name == c.output) {
            EXPECT_EQ(bytes, after.at(name)) << where << ": " << name << " not whole";
          } else if (name.ends_with(".GDS") && name != "COUNT.GDS") {
            const bool old = start.count(name) != 0 && start.at(name) == bytes;
            const bool fresh = after.count(name) != 0 && after.at(name) == bytes;
            EXPECT_TRUE(old || fresh) << where << ": " << name;
          }
        }
        EXPECT_TRUE(class3(now) == class3(start) || class3(now) == class3(after)) << where;
        for (const Finding& f : checkDataFiles(realFileSystem())) {
          const std::string text = findingText(f);
          const bool allowed = text.find(": an interrupted replacement of ") != std::string::npos ||
                               (c.damaged && text.find("a partial record") != std::string::npos);
          EXPECT_TRUE(allowed) << where << ": " << text;
        }
      }
    }
  }
  std::printf("command fault table: 4 commands, %ld stops and faults\n", points);
}

}  // namespace
}  // namespace quorvel
