// The line printer: line width, print column and the printer-fault dialogue.
// Bytes go to a PrinterPort (printer_port.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

class Console;
class Screen;

enum class PrinterStatus { kReady, kNotReady, kOutOfPaper };

// How the titles of printouts begin, in a print queue and in their PDFs.
inline constexpr std::string_view kJobTitlePrefix = "QUORVEL ";

// Where printed bytes go. Abstract so it can be mocked out for tests.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // Sends `bytes`; `accepted` tells how many of them were taken. Anything
  // but kReady means the rest was not, and a later send starts again there.
  virtual PrinterStatus send(std::string_view bytes, size_t& accepted) = 0;
  // The title of the printout about to end (called before each endJob; empty
  // when it was not named). Ports that hand whole printouts to a print queue
  // or make PDFs of them title them so; others print no title.
  virtual void nameJob(std::string_view /*title*/) {}
  // The printout is complete: the next byte starts a new one.
  virtual void endJob() = 0;
  // A port that sends whole printouts sends the one just ended (after
  // endJob). Anything but kReady means it was not sent and is kept, to be
  // sent whole by the next submitJob or dropped by discardJob.
  virtual PrinterStatus submitJob() { return PrinterStatus::kReady; }
  virtual void discardJob() {}
  // Whether one printout follows another on the same paper (a printer, a
  // file), so that a line left unfinished would run into the next printout;
  // false where each printout is a document of its own.
  virtual bool continuousPaper() const { return true; }
};

// The form of the printer-fault dialogue: each printing subsystem has its own.
enum class FaultForm { kMainModule, kAttendance, kGrades };

class Printer {
 public:
  Printer(Console& console, PrinterPort& port) : console_(console), port_(port) {}

  // The line width; a longer line is broken into lines of that width.
  void setWidth(int columns) { width_ = columns; }
  int width() const { return width_; }
  // How many columns of the current line have been printed (0 at its start).
  int column() const { return column_; }

  // The unit of printing is the printed line: bytes are held until the line
  // they belong to ends (a line feed or a form feed) and then go to the port
  // in one send. When the printer fails during it, the fault dialogue runs;
  // any key retries the bytes not yet taken, "S" stops the printout: it
  // leaves "S" in the armed abort key, and everything written to the
  // printout from then on is dropped, without a dialogue, until it ends
  // (stopped()). A printer that had taken part of the line gets a line end
  // before the next printout.
  // Bytes of 32 and above advance the column, a carriage return sets it back
  // to 0, other control bytes leave it.
  void write(std::string_view text);
  // write, then a carriage return and a line feed.
  void writeLine(std::string_view text = {});
  // Sends what is held of the unfinished line now, in one send.
  void flush();
  // The printer probe: a blank and a backspace, sent now without a line end.
  // False when the teacher stopped the printout at the fault dialogue.
  bool probe();
  // The printout in progress was stopped with "S" at the fault dialogue.
  bool stopped() const { return stopped_; }
  void writeNumber(double value);
  // Blanks up to column `column` (1-based), first ending the line when the
  // printer is already past it.
  void tab(int column);
  // `count` blanks (none when negative).
  void spaces(int count);
  // Moves to the next 14-column print zone of the line width.
  void nextZone();
  // Names the printout in progress, or the next one when none is: what it is
  // and for which class, for example "class 3 grade sheet", which its port
  // gets as the title "QUORVEL class 3 grade sheet" at its end. No printed
  // byte changes.
  void nameJob(std::string_view name);
  // Sends what is held of an unfinished line (while an exception ends the
  // operation, in one try without the dialogue), then ends the printout (see
  // PrinterPort::endJob) and has the port send it:
  // when that fails the fault dialogue runs, any key sends the printout again,
  // "S" drops it. A stopped printout is dropped by the port without a try.
  // The next printout starts at column 0 with the default width of 80
  // columns.
  void endJob();

  // Print screen: the 25 rows of `screen` as a printout of its own, bytes
  // below 32 printed as blanks. A printout in progress is not disturbed: the
  // rows are kept and printed when it ends. The screen is left as it was,
  // even when the fault dialogue came up meanwhile; "S" there stops only this
  // printout.
  void printScreen(const Screen& screen);

  // The dialogue form in force and the abort key it sets.
  void arm(FaultForm form, char* abortKey) {
    form_ = form;
    abortKey_ = abortKey;
  }
  FaultForm form() const { return form_; }
  char* abortKey() const { return abortKey_; }

 private:
  // Sends `bytes` through the fault dialogue; false when "S" abandoned them.
  bool deliver(std::string_view bytes);
  // The fault dialogue for `status`, its key left in the armed abort key.
  // "S" also drops the screens asked for while it was up.
  char faultDialogue(PrinterStatus status);
  void printRows(const std::string& rows);

  Console& console_;
  PrinterPort& port_;
  static constexpr int kDefaultWidth = 80;
  int width_ = kDefaultWidth;
  int column_ = 0;
  std::string held_;  // the bytes of the line not yet ended
  FaultForm form_ = FaultForm::kMainModule;
  char* abortKey_ = nullptr;
  std::string title_;                 // of the printout in progress or next
  bool jobOpen_ = false;              // bytes were written since the last endJob
  bool stopped_ = false;              // "S" at the fault dialogue: drop the rest
  bool midLine_ = false;              // the last byte the port took ends no line
  bool lineEndOwed_ = false;          // the next printout begins with a line end
  bool busy_ = false;                 // sending, in the fault dialogue, or printing a screen
  std::vector<std::string> screens_;  // print screens waiting for the printout to end
};

// Arms a dialogue form for the life of the scope and restores the previous
// one afterwards; the printout in progress ends with the scope.
class PrintSection {
 public:
  PrintSection(Printer& printer, FaultForm form, char* abortKey);
  ~PrintSection() noexcept(false);  // the fault dialogue may run
  PrintSection(const PrintSection&) = delete;
  PrintSection& operator=(const PrintSection&) = delete;

 private:
  Printer& printer_;
  FaultForm form_;
  char* abortKey_;
};

// Ends the printout when the scope ends, however it ends: one printing
// operation is one printout.
class PrintJob {
 public:
  explicit PrintJob(Printer& printer) : printer_(printer) {}
  ~PrintJob() noexcept(false) { printer_.endJob(); }  // the fault dialogue may run
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

 private:
  Printer& printer_;
};

// The printer-fault dialogue in `form` for `status`; returns the key typed,
// folded to upper case. On any key but "S" it leaves "ONE MOMENT PLEASE".
char printerFaultDialogue(Console& console, FaultForm form, PrinterStatus status);

}  // namespace quorvel
