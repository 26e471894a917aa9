// QUORVEL: the record book of a teacher's classes. Builds the console on the
// real terminal and runs the program in the current directory.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "console/console.h"
#include "console/printer_port.h"
#include "console/terminal_backend.h"
#include "exchange/class_export.h"
#include "exchange/roster_import.h"
#include "roru/main_menu.h"

int main(int argc, char** argv) {
  if (argc > 1) {  // the operations that exchange a class with other programs
    const std::string operation = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (operation == "--import-roster") return quorvel::runImportRoster(args, std::cout, std::cerr);
    if (operation == "--export") return quorvel::runExport(args, std::cout, std::cerr);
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
    return 1;
  }
  return status;
}
