// Every data file of class 3 as the fuzzer makes it, opened and used by the
// operations that read it, each run headless with a fixed script of keys;
// then the checker and its repair. Input: for COUNT.GDS, CLASS3.GDS,
// GRADE3.GDS, NOTES3.GDS and atten3.GDS in turn a 2-byte little-endian
// length and that many bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "checker/checker.h"
#include "console/headless.h"
#include "pattend/attendance_menu.h"
#include "pgrades/grade_menus.h"
#include "roru/class_sheet.h"
#include "roru/progress_reports.h"
#include "roru/sorting.h"
#include "roru/student_data.h"
#include "roru/student_deletion.h"
#include "roru/student_entry.h"
#include "seatc2/seating_chart.h"

namespace {

// The input's pieces follow this order, so moving a name changes which file the bytes of an
// existing seed land in.
const char* const kFiles[] = {"COUNT.GDS", "CLASS3.GDS", "GRADE3.GDS", "NOTES3.GDS", "atten3.GDS"};

// Any input gives five files: a missing length counts as 0 and one past the end is cut to what is
// left. The bytes 05 00 41 42 make COUNT.GDS hold "AB" and leave the other four empty.
void writeFiles(std::string_view input) {
  for (const char* name : kFiles) {
    size_t length = 0;
    if (input.size() >= 2) {
      // Through uint8_t, because a plain char may be signed and a byte from 0x80 up would widen to
      // a huge length. The bytes 2C 01 give 44 + 256 = 300.
      length = static_cast<uint8_t>(input[0]) |
               (static_cast<size_t>(static_cast<uint8_t>(input[1])) << 8);
      input.remove_prefix(2);
    }
    length = std::min(length, input.size());
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(length));
    input.remove_prefix(length);
  }
  // A file left here by one operation would otherwise be found by the next, and the result would
  // depend on more than the input.
  for (const char* leftover : {"CLASS3.GDS.new", "GRADE3.GDS.new", "atten3.GDS.new"}) {
    ::unlink(leftover);
  }
  // The school information as a teacher typed it once.
  std::ofstream info("INFO.GDS", std::ios::binary | std::ios::trunc);
  info << std::string(155, 'S');
}

struct Use {
  const char* keys;
  std::function<void(quorvel::Console&)> run;
};

// Built on the first call and kept. Adjacent literals join into one script. Damaged data may make
// an operation ask for more than its script holds; that ends in ScriptExhausted, which the caller
// accepts.
const std::vector<Use>& uses() {
  static const std::vector<Use> all = {
      {"3\r1\r1\r\r", quorvel::printClassSheet},
      {"3\r1\rx\r", quorvel::modifyStudents},
      {"3\r1\r\r", quorvel::sortClass},
      {"3\r4\r1\r\r", quorvel::sortClass},
      {"3\r1/2\rNY", quorvel::deleteStudents},
      {"3\r"
       "1\rA\rB\r\r\r\r*\r",
       quorvel::addStudents},
      {"13\r4\r\r"
       "X",
       quorvel::runGradeSection},
      {"13\r3 "
       "X",
       quorvel::runGradeSection},
      {"23\r1"
       "9/30\rT\r3\r\r1\rN\r"
       "50\r60\r70\r"
       "X",
       quorvel::runGradeSection},
      {"43\r1\r1\r1\r2\r1\r"
       "X",
       quorvel::runGradeSection},
      {"1"
       "3\r"
       "9/20\r"
       "1 2\r"
       "YY"
       "\r"
       "0",
       quorvel::runAttendanceMenu},
      {"3"
       "3\r"
       "1\r"
       "\r"
       "0",
       quorvel::runAttendanceMenu},
      {"4"
       "3\r"
       " "
       "0",
       quorvel::runAttendanceMenu},
      {"7"
       "3\r"
       "9/10\r"
       "0",
       quorvel::runAttendanceMenu},
      {"3\r5\r5\r ", quorvel::runSeatingChart},
      {"13\r5"
       "1\r"
       "1\r"
       "1\r4\r95\r"
       "X\r"
       "X",
       quorvel::runGradeSection},
      {"13\r5"
       "1\r"
       "2\r"
       "-1\r1\r"
       "X\r"
       "X",
       quorvel::runGradeSection},
      {"13\r5"
       "2\r"
       "-1\r2\r"
       "\r"
       "X",
       quorvel::runGradeSection},
      {"13\r5"
       "2\r"
       "1\r10/5\rT\r10\r"
       "\r"
       "X",
       quorvel::runGradeSection},
      {"13\r6"
       "1\r"
       " "
       "X",
       quorvel::runGradeSection},
      {"13\r6"
       "2\r"
       " "
       "A NEW TEXT\r"
       "q"
       "X",
       quorvel::runGradeSection},
      {"3\rN\r1\r"
       "ALGEBRA\r10/9/90\r*\r1/2\rN\rx",
       quorvel::runProgressReports},
  };
  return all;
}

// The folder the files are written in, removed at exit.
std::string& scratchFolder() {
  // mkdtemp overwrites the X's in place, so later calls return the real folder name.
  static std::string dir = "/tmp/quorvel-fuzz-XXXXXX";
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string& dir = scratchFolder();
  // The data files are written under relative names, so going on without the new folder would
  // overwrite files in the current directory.
  if (mkdtemp(dir.data()) == nullptr || chdir(dir.c_str()) != 0) std::abort();
  // The string was constructed by the call above, before this handler is registered, so at exit
  // the handler runs first and still finds it alive.
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const Use& use : uses()) {
    // Operations change the files, so each starts again from the input's bytes, with a fresh
    // console that holds no keys of the one before.
    writeFiles(input);
    quorvel::HeadlessConsole h;
    h.terminal.type(use.keys);
    try {
      use.run(h.con);
    } catch (const quorvel::Failure&) {  // a damaged file, reported
    } catch (const quorvel::ScriptExhausted&) {
    }
  }
  writeFiles(input);
  // Outside the try: a Failure from this check stops the fuzzer, while the repair may refuse with
  // one. The second check reads what the repair left and is skipped when it throws.
  quorvel::checkDataFiles(quorvel::realFileSystem());
  try {
    quorvel::repairDataFiles(quorvel::realFileSystem());
    quorvel::checkDataFiles(quorvel::realFileSystem());
  } catch (const quorvel::Failure&) {
  }
  return 0;
}
