/*
 * Runs the question for a class and the checks that follow it, for operations on one class.
 * openClass chains the tone and cleared screen, the title and question, and the reading of the
 * counters; either half ends the chain with an empty optional. Callers therefore see a class only
 * when it was chosen and has students.
 */
#include "roru/class_prompt.h"

#include <string>

#include "base/failure.h"
#include "console/numbers.h"
#include "records/record_file.h"

namespace quorvel {

ClassChoice chooseClass(Console& con, std::string_view title) {
  Screen& screen = con.screen;
  // 16 characters start at column 40 - 8 = 32; 19 give 9.5, rounded to 10, so column 30.
  screen.locate(3, 40 - static_cast<int>(roundHalfEven(static_cast<double>(title.size()) / 2)));
  screen.write(title);
  screen.writeAt(20, 24, "(or just ENTER to return to menu)");
  screen.setColor(7);
  for (;;) {
    screen.locate(11, 25);
    // An answer without a number counts as 0 and so goes back, just like ENTER.
    double number = roundHalfEven(numericValue(con.keyboard.readItem("CLASS (1-7)  ? ", false)));
    if (number >= 0 && number <= 7) {
      int n = static_cast<int>(number);
      return ClassChoice{n, static_cast<char>('0' + n)};
    }
    con.beep();
    // This also removes the title and the hint, which are written once, before the loop.
    screen.clear();
  }
}

void reportClassEmpty(Console& con, double seconds) {
  con.screen.clear();
  con.screen.writeAt(10, 10, "CLASS IS EMPTY");
  con.pause(seconds);
}

std::optional<ClassChoice> beginClassOperation(Console& con, std::string_view title, int color) {
  con.tone(200, 4.5);
  con.screen.setColor(7, 0, 0);
  con.screen.clear();
  con.screen.setColor(color);
  const ClassChoice choice = chooseClass(con, title);
  if (choice.number == 0) return std::nullopt;
  return choice;
}

std::optional<ClassCounts> countsUnlessEmpty(Console& con, int classNumber, double pauseSeconds) {
  // readClassCounts refuses a count below 0 or above the roster's limit, so
  // a count of 0 is the only empty class.
  const ClassCounts counts = readClassCounts(con.files, classNumber);
  if (counts.studentCount == 0) {
    reportClassEmpty(con, pauseSeconds);
    return std::nullopt;
  }
  return counts;
}

std::optional<OpenedClass> openClass(Console& con, std::string_view title, int color,
                                     double pauseSeconds) {
  const std::optional<ClassChoice> choice = beginClassOperation(con, title, color);
  if (!choice) return std::nullopt;
  const std::optional<ClassCounts> counts = countsUnlessEmpty(con, choice->number, pauseSeconds);
  if (!counts) return std::nullopt;
  return OpenedClass{*choice, *counts};
}

}  // namespace quorvel
