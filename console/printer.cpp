#include "console/printer.h"

#include "base/upper_case.h"
#include "console/console.h"
#include "console/numbers.h"
#include "console/screen.h"

namespace quorvel {

void Printer::write(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (byte >= 32) {
      if (column_ >= width_) {
        bytes += "\r\n";
        column_ = 0;
      }
      ++column_;
    } else if (byte == '\r') {
      column_ = 0;
    }
    bytes += c;
  }
  deliver(bytes);
}

void Printer::writeLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  write(line);
}

void Printer::writeNumber(double value) { write(writtenNumber(value)); }

void Printer::tab(int column) {
  std::string bytes;
  if (column_ > column - 1) {
    bytes += "\r\n";
    column_ = 0;
  }
  bytes.append(column - 1 - column_ > 0 ? column - 1 - column_ : 0, ' ');
  write(bytes);
}

void Printer::spaces(int count) {
  if (count > 0) write(std::string(count, ' '));
}

void Printer::nextZone() {
  int start = nextZoneColumn(column_ + 1, width_);
  if (start == 0) {
    writeLine();
  } else {
    tab(start);
  }
}

void Printer::deliver(std::string_view bytes) {
  while (!bytes.empty()) {
    size_t accepted = 0;
    PrinterStatus status = port_.send(bytes, accepted);
    bytes.remove_prefix(accepted < bytes.size() ? accepted : bytes.size());
    if (status == PrinterStatus::kReady) continue;
    char key = printerFaultDialogue(console_, form_, status);
    if (abortKey_) *abortKey_ = key;
    if (key == 'S') return;
  }
}

PrintSection::PrintSection(Printer& printer, FaultForm form, char* abortKey)
    : printer_(printer), form_(printer.form()), abortKey_(printer.abortKey()) {
  printer_.arm(form, abortKey);
}

PrintSection::~PrintSection() {
  printer_.endJob();
  printer_.arm(form_, abortKey_);
}

char printerFaultDialogue(Console& con, FaultForm form, PrinterStatus status) {
  const bool main = form == FaultForm::kMainModule;
  const bool paper = status == PrinterStatus::kOutOfPaper;
  Screen& screen = con.screen;
  screen.clear();
  screen.locate(10, paper ? 2 : (main ? 18 : 5));
  con.beep();
  screen.writeLine(paper ? "PRINTER INDICATES OUT OF PAPER CONDITION....STRIKE ANY KEY WHEN READY"
                         : "CHECK PRINTER....... STRIKE ANY KEY WHEN READY");
  screen.write(std::string(paper ? 23 : (main ? 28 : 15), ' '));
  screen.writeLine("OR \"S\" TO ABORT PRINT");
  if (main) con.keyboard.flush();
  char key = upperCase(con.keyboard.waitOneKey());
  if (key != 'S') {
    screen.clear();
    screen.writeAt(10, 18, "ONE MOMENT PLEASE");
  }
  return key;
}

}  // namespace quorvel
