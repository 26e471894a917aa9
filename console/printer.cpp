/*
 * Turns text into printed lines, sends them to a port and runs the fault dialogue when the port is
 * not ready. Written bytes gather in a buffer until a line end, then go out through one delivery
 * loop that retries or stops on the key typed. Ending the job sends the rest, submits or discards
 * the printout and resets the line state. A print screen requested during a printout waits in a
 * queue, which the outermost job end empties.
 */
#include "console/printer.h"

#include <exception>

#include "base/upper_case.h"
#include "console/console.h"
#include "console/numbers.h"
#include "console/screen.h"

namespace quorvel {

void Printer::write(std::string_view text) {
  if (text.empty()) return;
  jobOpen_ = true;
  if (stopped_) return;
  std::string& bytes = held_;
  const size_t fresh = bytes.size();  // what came before holds no line end
  for (size_t i = 0; i < text.size();) {
    // Without the unsigned cast, bytes from 128 up would be negative where char is signed and
    // would count as control bytes.
    if (static_cast<uint8_t>(text[i]) < 32) {
      if (text[i] == '\r') column_ = 0;
      bytes += text[i++];
      continue;
    }
    // The break waits for the next printable byte, so a line of exactly 80 characters followed by
    // CR LF gives no empty line.
    if (column_ >= width_) {
      bytes += "\r\n";
      column_ = 0;
    }
    // This byte and those after it that still fit on the line go in one append.
    size_t end = i + 1;
    // With width 80 and 78 columns used, the run stops at two bytes, and the next pass breaks the
    // line.
    while (end < text.size() && static_cast<uint8_t>(text[end]) >= 32 &&
           column_ + static_cast<int>(end - i) < width_) {
      ++end;
    }
    bytes.append(text, i, end - i);
    column_ += static_cast<int>(end - i);
    i = end;
  }
  size_t sent = 0;
  for (size_t end = fresh; end < held_.size(); ++end) {
    if (held_[end] != '\n' && held_[end] != '\f') continue;
    if (!deliver(std::string_view(held_).substr(sent, end + 1 - sent))) {
      held_.clear();
      return;
    }
    sent = end + 1;
  }
  // Keeps just the unfinished line, which is what lets the next call scan from its fresh bytes.
  held_.erase(0, sent);
}

void Printer::flush() {
  if (!held_.empty()) deliver(held_);
  held_.clear();
}

bool Printer::probe() {
  write(" \b");
  flush();
  return !stopped_;
}

void Printer::writeLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  write(line);
}

void Printer::writeNumber(double value) { write(writtenNumber(value)); }

void Printer::tab(int column) {
  std::string bytes;
  // tab(10) with 9 columns printed adds nothing; with 10 printed it ends the line and adds 9
  // blanks.
  if (column_ > column - 1) {
    bytes += "\r\n";
    // Reset here because the blank count below is computed before write() sees the carriage
    // return.
    column_ = 0;
  }
  bytes.append(column - 1 - column_ > 0 ? column - 1 - column_ : 0, ' ');
  write(bytes);
}

void Printer::spaces(int count) {
  if (count > 0) write(std::string(count, ' '));
}

void Printer::nextZone() {
  // A start of 0 means no further zone on this line.
  int start = nextZoneColumn(column_ + 1, width_);
  if (start == 0) {
    writeLine();
  } else {
    tab(start);
  }
}

bool Printer::deliver(std::string_view bytes) {
  if (bytes.empty()) return true;
  jobOpen_ = true;
  if (stopped_) return false;
  // Declared at function level because bytes may point into it throughout the loop.
  std::string owed;
  if (lineEndOwed_) {  // a line the last printout left unfinished on the paper
    owed = "\r\n";
    owed += bytes;
    bytes = owed;
    lineEndOwed_ = false;
  }
  // A print screen asked for while busy_ is set is queued, so it cannot start a job inside this
  // one. Only the outermost caller clears the flag.
  const bool outer = !busy_;
  busy_ = true;
  while (!bytes.empty()) {
    console_.show();  // the message written for the printout is seen while it prints
    size_t accepted = 0;
    PrinterStatus status = port_.send(bytes, accepted);
    if (accepted > bytes.size()) accepted = bytes.size();
    // Judged by the last byte taken: if "ABC\r\n" stops after ABC and S is typed, the next
    // printout on continuous paper starts with a line end.
    if (accepted > 0) midLine_ = bytes[accepted - 1] != '\n' && bytes[accepted - 1] != '\f';
    bytes.remove_prefix(accepted);
    if (status == PrinterStatus::kReady) continue;
    if (faultDialogue(status) == 'S') {
      stopped_ = true;
      lineEndOwed_ = midLine_ && port_.continuousPaper();
      break;
    }
  }
  if (outer) busy_ = false;
  return !stopped_;
}

char Printer::faultDialogue(PrinterStatus status) {
  const size_t screens = screens_.size();
  const char key = printerFaultDialogue(console_, form_, status);
  if (abortKey_) *abortKey_ = key;
  // Goes back to the queue length from before the dialogue, so screens requested earlier stay
  // queued.
  if (key == 'S') screens_.resize(screens);
  return key;
}

void Printer::nameJob(std::string_view name) {
  title_ = kJobTitlePrefix;
  title_ += name;
}

void Printer::endJob() {
  // While an exception ends the operation there is no dialogue: one try.
  const bool unwinding = std::uncaught_exceptions() > 0;
  if (!held_.empty() && !unwinding) deliver(held_);
  if (!held_.empty() && unwinding && !stopped_) {
    size_t accepted = 0;
    port_.send(held_, accepted);
  }
  held_.clear();
  // The port must have the title before its endJob.
  port_.nameJob(title_);
  title_.clear();
  port_.endJob();
  width_ = kDefaultWidth;
  column_ = 0;
  jobOpen_ = false;
  const bool outer = !busy_;
  busy_ = true;
  // A stopped printout starts as not ready, which skips the retry loop and leads to discardJob
  // below.
  PrinterStatus status = stopped_ ? PrinterStatus::kNotReady : port_.submitJob();
  while (status != PrinterStatus::kReady && !unwinding && !stopped_) {
    if (faultDialogue(status) == 'S') break;
    status = port_.submitJob();
  }
  // Cleared after the loop that tests it, so that the next printout begins unstopped.
  stopped_ = false;
  if (status != PrinterStatus::kReady) port_.discardJob();
  // A nested call, from printRows, leaves the queue to the outer call.
  if (!outer) return;
  while (!screens_.empty()) {
    std::string rows = std::move(screens_.front());
    screens_.erase(screens_.begin());
    printRows(rows);
  }
  busy_ = false;
}

void Printer::printScreen(const Screen& screen) {
  std::string rows;
  for (int row = 1; row <= Screen::kRows; ++row) {
    // The rows become text now, so later changes to the screen don't affect a queued copy.
    for (char c : screen.rowText(row)) rows += static_cast<uint8_t>(c) < 32 ? ' ' : c;
    rows += "\r\n";
  }
  if (busy_ || jobOpen_) {
    screens_.push_back(std::move(rows));
    return;
  }
  busy_ = true;
  printRows(rows);
  while (!screens_.empty()) {  // asked for again during a fault dialogue
    rows = std::move(screens_.front());
    screens_.erase(screens_.begin());
    printRows(rows);
  }
  busy_ = false;
}

// REQUIRES: busy_, no printout in progress.
void Printer::printRows(const std::string& rows) {
  // The fault dialogue draws on the console's screen, so a copy is put back at the end.
  const Screen saved = console_.screen;
  const int width = width_;
  char* const armedKey = abortKey_;
  std::string title = std::move(title_);  // a printout named but not yet begun
  nameJob("screen");
  char key = 'X';
  // A local key takes the answer, so S here does not set the caller's abort key.
  abortKey_ = &key;
  for (size_t start = 0; start < rows.size() && !stopped_;) {
    const size_t end = rows.find('\n', start) + 1;
    // Goes straight to deliver(), so the line width in force cannot break the rows.
    deliver(std::string_view(rows).substr(start, end - start));
    start = end;
  }
  endJob();
  width_ = width;
  title_ = std::move(title);
  abortKey_ = armedKey;
  console_.screen = saved;
}

PrintSection::PrintSection(Printer& printer, FaultForm form, char* abortKey)
    : printer_(printer), form_(printer.form()), abortKey_(printer.abortKey()) {
  printer_.arm(form, abortKey);
}

PrintSection::~PrintSection() noexcept(false) {
  // Ends the job before restoring, so a fault at the end still uses this section's form and abort
  // key.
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
  // The main form drops keys typed ahead, so that a stale key does not answer it; the other forms
  // accept one.
  if (main) con.keyboard.flush();
  char key = upperCase(con.keyboard.waitOneKey());
  if (key != 'S') {
    screen.clear();
    screen.writeAt(10, 18, "ONE MOMENT PLEASE");
  }
  return key;
}

}  // namespace quorvel
