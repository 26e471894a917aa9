// QUORVEL: the record book of a teacher's classes. Builds the console on the
// real terminal and runs the program in the current directory.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/printer_port.h"
#include "console/terminal_backend.h"
#include "records/file_system.h"
#include "roru/main_menu.h"

int main() {
  quorvel::ignoreFileSizeSignal();
  std::string error;
  int status = 1;
  try {
    auto port = quorvel::openPrinterPort(std::getenv("QUORVEL_PRINTER"));
    quorvel::TerminalBackend terminal;
    quorvel::Console con(terminal, *port);
    status = quorvel::runProgram(con);
  } catch (const std::exception& e) {  // the terminal is restored by now
    error = e.what();
  }
  if (!error.empty()) {
    std::fprintf(stderr, "quorvel: %s\n", error.c_str());
    return 1;
  }
  return status;
}
