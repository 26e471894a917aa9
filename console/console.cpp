#include "console/console.h"

namespace quorvel {

Console::Console(Terminal& terminal, PrinterPort& port, FileSystem& fs)
    : keyboard(terminal, screen), printer(*this, port), files(fs), terminal_(terminal) {
  printer.arm(FaultForm::kMainModule, &abortKey);
  keyboard.onPrintScreen([this] { printer.printScreen(screen); });
}

}  // namespace quorvel
