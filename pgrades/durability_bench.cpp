// What the syncs that make an operation survive a power cut cost: entering a
// column of marks for a class of 50 and recording a day, each with the
// syncs (argument 1) and, as the baseline in the same run, with every sync
// left out (argument 0). The files are put back and synced before each
// iteration, outside the time measured.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "console/headless.h"
#include "pattend/attendance_file.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "records/file_system.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

constexpr int kClass = 4;
constexpr int kStudents = 50;

// The real file system with every sync left out.
class WithoutSyncs : public FileSystemWrapper {
 public:
  WithoutSyncs() : FileSystemWrapper(realFileSystem()) {}
  int fsync(int) override { return 0; }
};

// A data folder of its own with class 4 of 50 students, no marks, no days,
// removed with it.
class SyncClass {
 public:
  SyncClass(const SyncClass&) = delete;
  SyncClass& operator=(const SyncClass&) = delete;

  ~SyncClass() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  // Puts the files back as they were made, on the disk.
  void restore() const {
    for (const auto& [name, bytes] : files_) {
      writeFileBytes(name, bytes);
      const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
      }
    }
  }

  SyncClass() {
    dir_ =
        std::filesystem::temp_directory_path() / ("quorvel-bench-sync-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    fixture::writeClass(kClass, fixture::generatedNames(kStudents));
    {
      RecordFile attendance(attendanceFileName(fixture::digitOf(kClass)), kAttendanceRecordLength);
      prepareAttendanceFile(attendance, kStudents + 1);
    }
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      files_[name] = fileBytes(name);
    }
  }

 private:
  std::map<std::string, std::string> files_;
  std::filesystem::path dir_;
};

void runSynced(benchmark::State& state, const std::string& keys, void (*operation)(Console& con)) {
  const SyncClass data;
  WithoutSyncs withoutSyncs;
  FileSystem& fs = state.range(0) == 1 ? realFileSystem() : withoutSyncs;
  for (auto _ : state) {
    state.PauseTiming();
    data.restore();
    HeadlessConsole h;
    h.terminal.type(keys);
    state.ResumeTiming();
    UseFileSystem use(fs);
    operation(h.con);
  }
  state.SetLabel(state.range(0) == 1 ? "with syncs" : "without syncs (baseline)");
}

void BM_EnterAColumnFor50(benchmark::State& state) {
  std::string keys =
      "14\r1"
      "9/21\rT\r10\rFIRST TEST\r1\rN\r";
  for (int line = 1; line <= kStudents; ++line) keys += std::to_string(50 + line) + "\r";
  runSynced(state, keys + "X", runGradeSection);
}
BENCHMARK(BM_EnterAColumnFor50)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RecordADay(benchmark::State& state) {
  runSynced(state,
            "1"
            "4\r"
            "9/26\r"
            "3 7 12\r"
            "YYY"
            "\r"
            "0",
            runAttendanceMenu);
}
BENCHMARK(BM_RecordADay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
