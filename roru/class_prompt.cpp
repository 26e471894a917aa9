#include "roru/class_prompt.h"

#include <string>

#include "base/failure.h"
#include "console/numbers.h"
#include "records/record_file.h"

namespace quorvel {

ClassChoice chooseClass(Console& con, std::string_view title) {
  Screen& screen = con.screen;
  screen.locate(3, 40 - static_cast<int>(roundHalfEven(static_cast<double>(title.size()) / 2)));
  screen.write(title);
  screen.writeAt(20, 24, "(or just ENTER to return to menu)");
  screen.setColor(7);
  for (;;) {
    screen.locate(11, 25);
    double number = roundHalfEven(numericValue(con.keyboard.readItem("CLASS (1-7)  ? ", false)));
    if (number >= 0 && number <= 7) {
      int n = static_cast<int>(number);
      return ClassChoice{n, static_cast<char>('0' + n)};
    }
    con.beep();
    screen.clear();
  }
}

void reportClassEmpty(Console& con, double seconds) {
  con.screen.clear();
  con.screen.writeAt(10, 10, "CLASS IS EMPTY");
  con.pause(seconds);
}

}  // namespace quorvel
