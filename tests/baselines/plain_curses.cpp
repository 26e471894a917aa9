// The baseline of the start-up benchmarks: a plain ncursesw program in C++
// that shows a screen of text (the lines of the file named by its argument,
// in white on blue as the program's screens are) and waits for a key.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <clocale>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> lines;
  if (argc > 1) {
    std::ifstream in(argv[1]);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  keypad(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    bkgd(COLOR_PAIR(1));
  }
  for (size_t row = 0; row < lines.size(); ++row)
    mvaddstr(static_cast<int>(row), 0, lines[row].c_str());
  refresh();
  getch();
  endwin();
  return 0;
}
