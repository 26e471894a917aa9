// The entry parse and the averages over any grade record.
#include <cstdint>
#include <string>

#include "base/failure.h"
#include "fuzz/fuzz_support.h"
#include "pgrades/averages.h"
#include "pgrades/grade_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0 chooses the entry count, so there must be one.
  if (size == 0) return 0;
  quorvel::GradeRecord record;
  // The remaining bytes overlay the start of the record. Replaced and replacing lengths are equal,
  // so the record keeps its size.
  record.bytes.replace(0, std::min(size - 1, record.bytes.size()),
                       reinterpret_cast<const char*>(data) + 1,
                       std::min(size - 1, record.bytes.size()));
  // Gives 0 to 25, matching the 25 entries read below: a byte of 27 gives 1.
  const int count = data[0] % 26;
  for (int period = 1; period <= 2; ++period) {
    for (int k = 1; k <= 25; ++k) {
      quorvel::ParsedEntry e = quorvel::parseEntry(quorvel::entryArea(record, period), k);
      quorvel::fuzz::require(e.month.size() <= 2 && e.day.size() <= 2, "entry parse widths");
      quorvel::dateKey(quorvel::entryAt(record, period, k).bytes.substr(0, 5));
    }
    quorvel::dateOrderSlot(record, period, count, 900);
    try {
      // Averaging works on a copy, so period 2 still starts from the fuzzed record.
      quorvel::GradeRecord copy = record;
      quorvel::computeAverage(copy, period, count);
      quorvel::fuzz::require(copy.bytes.size() == record.bytes.size(), "record size");
    } catch (const quorvel::Failure&) {  // an arithmetic fault, reported
    }
  }
  return 0;
}
