/*
 * Prints or retypes the descriptions of one marking period's grade columns. The title line's
 * headings hold only record numbers into the notes file, so a text is reached in two steps: the
 * heading gives the number, the number gives the record. The menu checks the headings of the
 * period before it hands over to the printed list or to the editor loop. The editor reads the
 * title line anew on each pass, so a record number just given to a heading counts on the next one.
 */
#include "pgrades/grade_descriptions.h"

#include <optional>

#include "base/failure.h"
#include "console/numbers.h"
#include "pgrades/grade_editor.h"
#include "pgrades/grade_entry.h"
#include "records/fields.h"

namespace quorvel {
namespace {

constexpr char kFormFeed = 12;

// The description number of heading `k`, or nothing when it has none (0 or
// two blanks). A number that cannot name a description record (1 is the
// counter) throws Failure.
std::optional<int> descriptionNumber(GradeState& state, const GradeRecord& title, int k) {
  const ParsedEntry heading = parseEntry(entryAt(title, state.period, k));
  if (heading.valueBlank || heading.value == 0) return std::nullopt;
  const int number = heading.value;
  // Zero has already left above, so this catches 1 and the negative numbers.
  if (number < 2) {
    failDamaged(state.files->grades.name(),
                "heading " + std::to_string(k) + " of period " + std::to_string(state.period) +
                    " points at description record " + std::to_string(number));
  }
  return number;
}

// A heading without a number reads as a full line of blanks, so the editor can show it like any
// other text.
std::string descriptionText(GradeState& state, std::optional<int> number) {
  if (!number) return std::string(NoteRecord::kTextWidth, ' ');
  return readDescription(state.files->notes, *number);
}

void printDescriptions(Console& con, GradeState& state, const GradeRecord& title) {
  Screen& screen = con.screen;
  screen.clear();
  con.keyboard.flush();
  screen.writeAt(10, 8, "SET PRINTER THEN TOUCH ANY KEY... or use ENTER to return to MENU B.");
  // ENTER leaves before the PrintJob exists, so no empty job is opened.
  if (con.keyboard.waitOneKey() == '\r') return;
  screen.clear();
  screen.writeAt(10, 31, "ONE MOMENT PLEASE");

  Printer& printer = con.printer;
  PrintJob job(printer);
  printer.nameJob("class " + std::string(1, state.classDigit) + " grade descriptions");
  printer.writeLine();
  printer.writeLine();
  printer.write("                THE GRADES FOR CLASS " + std::string(1, state.classDigit) +
                " DURING MARKING PERIOD");
  printer.writeNumber(state.period);
  printer.writeLine();
  printer.writeLine("                      ARE FOR THE FOLLOWING REQUIREMENTS:");
  printer.writeLine();
  printer.writeLine();
  // The abort key is tested before each heading, so an S given during the header lines or an item
  // ends the list there. Skipped headings don't renumber the rest: with 1 and 2 empty, the list
  // starts at ( 3).
  for (int k = 1; k <= state.columnCount && state.abortKey != 'S'; ++k) {
    std::optional<int> number = descriptionNumber(state, title, k);
    if (!number) continue;
    printer.writeLine("        (" + rightJustified2(k) + ")  " + descriptionText(state, number));
    printer.writeLine();
  }
  if (state.abortKey != 'S') printer.write(std::string(1, kFormFeed));
}

// Stores `text` as the description of heading `q`; a heading without one
// gets the next description record.
void storeDescription(GradeState& state, int q, const std::string& text) {
  GradeRecord title = readTitleLine(state);
  std::optional<int> number = descriptionNumber(state, title, q);
  const bool fresh = !number;
  if (fresh) {
    // Empty text uses up no record for a heading that has none. Where a description exists, empty
    // text goes on and is stored over it.
    if (text.empty()) return;
    number = nextDescriptionNumber(state);
    GradeEntry heading = entryAt(title, state.period, q);
    setEntryValue(heading, number);
    setEntryAt(title, state.period, q, heading);
  }
  // The text, then the counter, then the heading that names it: a stop
  // leaves no heading naming a description that is not there.
  NoteRecord note;
  // The record is read first so that its bytes after the text keep their values.
  note.bytes = state.files->notes.read(*number);
  setNoteText(note, text);
  state.files->notes.write(*number, note.bytes);
  if (fresh) countDescription(state, *number);
  // Both notes writes must be out before the title line is written; without the sync, the order of
  // calls need not be the order on disk.
  state.files->notes.sync();
  writeTitleLine(state, title);
}

// The description of column `q` and the editor's keys.
void showDescription(Screen& screen, GradeState& state, int q) {
  const GradeRecord title = readTitleLine(state);
  const std::string text = descriptionText(state, descriptionNumber(state, title, q));
  screen.setColor(3, 0, 0);
  screen.tab(5);
  screen.write("THE CURRENT DESCRIPTION OF GRADE #");
  screen.writeNumber(q);
  screen.writeLine("IS           ");
  screen.setColor(7, 1);
  // Paging doesn't clear the screen, so the blanks wipe the previous text and colour the whole
  // field.
  screen.writeAt(5, 5, std::string(60, ' '));
  screen.writeAt(5, 5, text);
  screen.setColor(3, 0);
  screen.writeLine();
  screen.writeLine();
  screen.writeLine();
  screen.tab(5);
  screen.writeLine("TOUCH THE SPACEBAR TO CHANGE THIS DESCRIPTION");
  screen.tab(5);
  screen.writeLine("or the up or down arrow to move to the next description");
  screen.writeLine();
  screen.writeLine("          OR ANY OTHER KEY TO END THIS SESSION.");
}

void editDescriptions(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  Keyboard& keyboard = con.keyboard;
  int q = 1;
  screen.clear();
  for (;;) {
    const int columns = state.columnCount;
    screen.locate(3, 2);
    // An arrow can take q one past either end. With three columns, up from 1 gives 0 and lands on
    // 3 with the 500 tone; down from 3 gives 4 and lands on 1 with the 400 tone.
    if (q <= 0) {
      con.tone(500, 0.25);
      q = columns;
    } else if (q > columns) {
      con.tone(400, 0.25);
      q = 1;
    }
    showDescription(screen, state, q);
    keyboard.flush();
    const Key key = keyboard.nextKey();
    if (key == Key{0, scan::kUp} || key == Key{0, scan::kDown}) {
      q += key.scan == scan::kDown ? 1 : -1;
      continue;
    }
    if (key != Key{' ', 0}) {
      keyboard.flush();
      screen.setColor(3, 0);
      return;
    }
    screen.setColor(3, 0);
    screen.writeAt(15, 5, "CHANGE #");
    screen.writeNumber(q);
    screen.write(" TO...");
    con.tone(1000, 0.1);
    screen.writeLine();
    screen.setColor(0, 7);
    screen.writeAt(17, 5, std::string(62, ' '));
    screen.locate(17, 5);
    const std::string typed = keyboard.readLine("? ");
    screen.setColor(3, 0);
    storeDescription(state, q, typed);
    // Takes away the change prompt and typed line on rows 15 and 17, which the next
    // showDescription would leave standing.
    screen.clear();
  }
}

}  // namespace

void descriptionsMenu(Console& con, GradeState& state) {
  Screen& screen = con.screen;
  screen.clear();
  screen.writeAt(10, 10, "DO YOU WANT TO  (1) PRINT OUT YOUR COMMENTS or,");
  screen.writeAt(12, 10, "                (2) EDIT AN EXISTING COMMENT");
  screen.locate(14, 10);
  // The value as typed: 1.4 is no selection.
  const double selection = numericValue(askTyped(con, std::string(28, ' ')));
  if (selection != 1 && selection != 2) return;
  const GradeRecord title = readTitleLine(state);
  if (state.columnCount == 0) {
    screen.clear();
    screen.writeAt(10, 33, "NO GRADES YET");
    con.pause(3);
    return;
  }
  // Run only for the Failure it may throw. A bad heading 3 thus stops the menu before headings 1
  // and 2 are printed or edited.
  for (int k = 1; k <= state.columnCount; ++k) descriptionNumber(state, title, k);
  if (selection == 1) {
    printDescriptions(con, state, title);
  } else {
    editDescriptions(con, state);
  }
}

}  // namespace quorvel
