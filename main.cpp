// QUORVEL: the record book of a teacher's classes. Without arguments: builds
// the console on the real terminal and runs the program in the current
// directory. With arguments: one of the commands below.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "checker/checker.h"
#include "console/console.h"
#include "console/terminal_backend.h"
#include "exchange/class_export.h"
#include "exchange/marks_import.h"
#include "exchange/roster_import.h"
#include "printout/ports.h"
#include "printout/render_command.h"
#include "records/backups.h"
#include "records/file_system.h"
#include "roru/main_menu.h"

namespace {

int help();
int version();

// One command-line form: its option, its operands, what it does. An
// operand count of -1 takes any operands; the command checks them itself.
struct Command {
  const char* option;
  const char* operands;
  const char* what;
  int operandCount;  // -1: any number
  int (*run)(char** operands);
};

// The operands up to the end of argv (which ends in a null pointer).
std::vector<std::string> operandList(char** operands) {
  std::vector<std::string> list;
  for (; *operands != nullptr; ++operands) list.emplace_back(*operands);
  return list;
}

const Command kCommands[] = {
    {"--render", "IN.prn OUT.pdf", "turn a saved raw printout into a PDF", 2,
     [](char** a) { return quorvel::renderCommand(a[0], a[1]); }},
    {"--import-roster", "CLASS FILE.csv [FOLDER] [--dry-run] [OPTIONS]",
     "add the students of a CSV class list to a class", -1,
     [](char** a) { return quorvel::runImportRoster(operandList(a), std::cout, std::cerr); }},
    {"--import-marks",
     "CLASS PERIOD FILE.csv --column HEADER --date M/D --type X --weight W [FOLDER] [OPTIONS]",
     "add a column of marks from a CSV file (a gradebook, a quiz) to a marking period", -1,
     [](char** a) { return quorvel::runImportMarks(operandList(a), std::cout, std::cerr); }},
    {"--export", "CLASS [--format csv|xlsx] [-o FILE] [FOLDER]",
     "write a class's marks and attendance for a spreadsheet", -1,
     [](char** a) { return quorvel::runExport(operandList(a), std::cout, std::cerr); }},
    {"--check", "[--repair] [FOLDER]",
     "check the data files (--repair: mend what the other files determine)", -1,
     [](char** a) { return quorvel::runCheckCommand(operandList(a), std::cout, std::cerr); }},
    {"--backups", "[FOLDER]", "list the copies of classes taken before big changes", -1,
     [](char** a) { return quorvel::runBackupsCommand(operandList(a), std::cout, std::cerr); }},
    {"--restore", "NAME [FOLDER]", "put a class back as a copy holds it", -1,
     [](char** a) { return quorvel::runRestoreCommand(operandList(a), std::cout, std::cerr); }},
    {"--help", "", "show this help", 0, [](char**) { return help(); }},
    {"--version", "", "show the version", 0, [](char**) { return version(); }},
};

void usage(std::FILE* out) {
  std::fprintf(out, "usage: quorvel\n");
  for (const Command& c : kCommands)
    std::fprintf(out, "       quorvel %s%s%s\n", c.option, *c.operands ? " " : "", c.operands);
}

int help() {
  usage(stdout);
  std::printf("\nWithout arguments QUORVEL runs the record book in the current directory.\n\n");
  for (const Command& c : kCommands) {
    const std::string form = std::string(c.option) + " " + c.operands;
    if (form.size() > 26) {  // a long form gets a line of its own
      std::printf("  %s\n  %-26s %s\n", form.c_str(), "", c.what);
    } else {
      std::printf("  %-26s %s\n", form.c_str(), c.what);
    }
  }
  std::printf(
      "\nQUORVEL_PRINTER chooses where printouts go: unset, printouts/ (each as\n"
      "printout-NNNNNN.prn and .pdf); a folder: the same there; ipp://HOST/... or\n"
      "ipps://...: that printer; cups:NAME, or cups: for the default: that CUPS\n"
      "queue; a printer device or another file: the raw bytes.\n");
  return 0;
}

int version() {
  std::printf("quorvel %s\n", QUORVEL_VERSION);
  return 0;
}

int runCommand(int argc, char** argv) {
  for (const Command& c : kCommands) {
    if (std::strcmp(argv[1], c.option) == 0 && (c.operandCount < 0 || argc - 2 == c.operandCount)) {
      return c.run(argv + 2);
    }
  }
  std::fprintf(stderr, "quorvel: unknown option or wrong operands: %s\n", argv[1]);
  usage(stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  quorvel::ignoreFileSizeSignal();
  if (argc > 1) return runCommand(argc, argv);
  // The record book needs a terminal it can draw on and read keys from;
  // without one it says so at once rather than run blind.
  if (const std::string problem = quorvel::terminalProblem(); !problem.empty()) {
    std::fprintf(stderr, "quorvel: %s\n", problem.c_str());
    return 2;
  }
  std::string error;
  int status = 1;
  try {
    auto port = quorvel::openPrintoutPort(std::getenv("QUORVEL_PRINTER"));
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
