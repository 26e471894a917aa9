/*
 * Joins keyboard, printer and screen, so Print Screen prints the current screen.
 */
#include "console/console.h"

namespace quorvel {

Console::Console(Terminal& terminal, PrinterPort& port)
    : keyboard(terminal, screen), printer(*this, port), terminal_(terminal) {
  printer.arm(FaultForm::kMainModule, &abortKey);
  keyboard.onPrintScreen([this] { printer.printScreen(screen); });
}

bool Console::stopPrinting() {
  // Tested first, so a stopped printout takes no waiting key.
  if (printer.stopped()) return true;
  const std::string key = keyboard.poll();
  return key == "S" || key == "s";
}

}  // namespace quorvel
