#include "roru/line_list.h"

#include <algorithm>
#include <string>

namespace quorvel {
namespace {

void reportBadData(Console& con) {
  con.beep();
  con.screen.writeLine("BAD DATA");
  con.beep();
  con.beep();
}

// The value of a run of digits, held where it cannot overflow: any run too
// long for a line number is simply a number no line has.
int digitsValue(const std::string& digits) {
  long value = 0;
  for (char c : digits) value = std::min(value * 10 + (c - '0'), 100000L);
  return static_cast<int>(value);
}

}  // namespace

std::vector<int> parseLineList(Console& con, std::string_view text) {
  std::vector<int> list;
  while (!text.empty() && (text.back() < '0' || text.back() > '9')) text.remove_suffix(1);
  std::string digits;
  auto append = [&](int value) {
    if (list.size() < kMaxListedLines) list.push_back(value);
  };
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
      continue;
    }
    int value = digitsValue(digits);
    if (digits.empty() || value == 0) {
      reportBadData(con);
      return list;
    }
    append(value);
    digits.clear();
  }
  if (!digits.empty()) {
    if (digitsValue(digits) == 0) {
      reportBadData(con);
    } else {
      append(digitsValue(digits));
    }
  }
  return list;
}

}  // namespace quorvel
