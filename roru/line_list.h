// Line-number lists such as "3/12/26 15": the students picked by their roster
// lines.
#pragma once

#include <string_view>
#include <vector>

#include "console/console.h"

namespace quorvel {

// The most numbers a list keeps; later ones are dropped.
inline constexpr size_t kMaxListedLines = 50;

// The line numbers of `text` in the order typed. Any character but a digit
// separates numbers (3-12 is 3 and 12, not a range); trailing non-digits are
// ignored. A 0, or a separator with no digits before it, ends the list:
// beep, "BAD DATA" with a line break, two more beeps; the numbers before it
// are kept.
std::vector<int> parseLineList(Console& con, std::string_view text);

}  // namespace quorvel
