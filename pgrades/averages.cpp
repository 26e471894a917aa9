/*
 * Turns a period's entries into the average held in its result field. Weighted sums pass through
 * storeAverage, which handles zero weight, rounding and the 16-bit range; computeAverage goes
 * around it for no entries or a single one.
 */
#include "pgrades/averages.h"

#include <cmath>

#include "base/failure.h"
#include "console/numbers.h"
#include "pgrades/grade_file.h"

namespace quorvel {
void storeAverage(float s, float sw, GradeRecord& record, int period) {
  if (sw == 0) {
    setResult(record, period, std::nullopt);
    return;
  }
  const double average = floorRound(static_cast<double>(s) / static_cast<double>(sw));
  // Written as a negation so that NaN, which fails both comparisons, throws before the cast.
  if (!(average >= -32768 && average <= 32767)) {
    throw Failure("arithmetic fault: an average out of range");
  }
  setResult(record, period, static_cast<int>(average));
}

void computeAverage(GradeRecord& record, int period, int count) {
  if (count <= 0) {
    setResult(record, period, std::nullopt);
    return;
  }
  if (count == 1) {
    setResult(record, period, parseEntry(entryArea(record, period), 1).value);
    return;
  }
  float s = 0;
  float sw = 0;
  for (int slot = 1; slot <= count; ++slot) {
    ParsedEntry entry = parseEntry(entryArea(record, period), slot);
    sw = sw + entry.weight;
    s = s + entry.weight * static_cast<float>(entry.value);
  }
  storeAverage(s, sw, record, period);
}

}  // namespace quorvel
