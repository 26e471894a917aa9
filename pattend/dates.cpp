/*
 * Checks, splits, pads and orders dates typed as month and day. askAttendanceDate keeps asking
 * until checkDate accepts the text or ENTER alone ends it. It hands back the texts unpadded, so
 * padding and ordering are separate calls.
 */
#include "pattend/dates.h"

#include "console/numbers.h"

namespace quorvel {

DateCheck checkDate(Console& con, std::string& text) {
  if (text.empty()) text = "99/99";
  // Both stay 0, and so fail the range test, when no slash has text on both sides.
  double month = 0;
  double day = 0;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '/') {
      month = numericValue(std::string_view(text).substr(0, i));
      day = numericValue(std::string_view(text).substr(i + 1));
    }
  }
  if (month >= 1 && month <= 12 && day >= 1 && day <= 31) return DateCheck::kValid;
  con.screen.write("INVALID DATE");
  con.beep();
  return DateCheck::kInvalid;
}

bool askAttendanceDate(Console& con, std::string& month, std::string& day) {
  for (;;) {
    con.screen.locate(10, 20);
    std::string line = con.keyboard.readItem("DATE (eg. 9/26) ", true);
    if (line.empty()) {
      month.clear();
      return false;
    }
    std::string copy = line;
    if (checkDate(con, copy) == DateCheck::kValid) {
      // A date that passed has a slash, so find cannot return npos here.
      size_t slash = line.find('/');
      month = line.substr(0, slash);
      day = line.substr(slash + 1);
      return true;
    }
    // Together with the beep in checkDate this makes two per bad date.
    con.beep();
    con.screen.clear();
  }
}

std::string twoCharacterForm(const std::string& text) {
  return text.size() == 1 ? " " + text : text;
}

float schoolYearKey(const std::string& month, const std::string& day) {
  float m = static_cast<float>(numericValue(month));
  float d = static_cast<float>(numericValue(day));
  return m <= 7 ? (m + 12) * 100 + d : m * 100 + d;
}

}  // namespace quorvel
