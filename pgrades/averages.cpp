#include "pgrades/averages.h"

#include <cmath>

#include "console/failure.h"
#include "console/numbers.h"
#include "pgrades/grade_file.h"
#include "records/fields.h"

namespace quorvel {
namespace {

size_t fieldWidth(int period) {
  return period == 4 ? GradeRecord::kSemesterWidth : GradeRecord::kResultWidth;
}

}  // namespace

void storeAverage(float s, float sw, GradeRecord& record, int period) {
  const size_t offset = GradeRecord::resultOffset(period);
  if (sw == 0) {
    setBlank(record.bytes, offset, fieldWidth(period));
    return;
  }
  double q = static_cast<double>(s) / static_cast<double>(sw) + kHalfUp;
  if (!(q > -32769 && q < 32768)) throw Failure("arithmetic fault: an average out of range");
  putInt16(record.bytes, offset, fieldWidth(period), static_cast<int>(std::floor(q)));
}

void computeAverage(GradeRecord& record, int period, int count) {
  const size_t offset = GradeRecord::resultOffset(period);
  if (count <= 0) {
    setBlank(record.bytes, offset, GradeRecord::kResultWidth);
    return;
  }
  if (count == 1) {
    putInt16(record.bytes, offset, GradeRecord::kResultWidth,
             parseEntry(entryArea(record, period), 1).value);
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
