// Dates of the school year: a month and a day typed as month "/" day, with
// no year. The school year runs from August to July.
#pragma once

#include <string>

#include "console/console.h"

namespace quorvel {

// Checks a typed date. An empty text becomes "99/99" in the caller's
// variable. The text splits at its last "/" that is neither first nor last;
// the date is valid when the numeric value of the part before is 1 to 12 and
// of the part after 1 to 31 (fractions in range pass; there is no month
// length). An invalid date is met with "INVALID DATE" at the cursor (no line
// end) and a beep.
enum class DateCheck { kValid, kInvalid };
DateCheck checkDate(Console& con, std::string& text);

// Asks for a date at row 10, column 20: "DATE (eg. 9/26) ? ". An invalid date
// beeps again, clears the screen and asks again. Returns true with `month`
// and `day` the texts before and after the first "/", as typed; false when
// only ENTER was pressed (`month` is then empty and `day` left as it was).
bool askAttendanceDate(Console& con, std::string& month, std::string& day);

// A month or day text of exactly one character gets a blank in front of it;
// any other is kept: "9" -> " 9", "26" -> "26", "09" -> "09".
std::string twoCharacterForm(const std::string& text);

// The order of a date in the school year: (m + 12) x 100 + d for months up
// to 7, m x 100 + d otherwise, m and d being the numeric values of the texts.
float schoolYearKey(const std::string& month, const std::string& day);

}  // namespace quorvel
