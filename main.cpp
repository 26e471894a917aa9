// QUORVEL: the record book of a teacher's classes. Builds the console on the
// real terminal and runs the program in the current directory.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "base/failure.h"
#include "checker/checker.h"
#include "console/console.h"
#include "console/printer_port.h"
#include "console/terminal_backend.h"
#include "records/file_system.h"
#include "roru/main_menu.h"

int main(int argc, char** argv) {
  quorvel::ignoreFileSizeSignal();
  if (argc > 1 && std::string(argv[1]) == "--check") {
    return quorvel::runCheckCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  }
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
    const std::string hint = quorvel::damageHint(error);
    if (!hint.empty()) std::fprintf(stderr, "quorvel: %s\n", hint.c_str());
    return 1;
  }
  return status;
}
