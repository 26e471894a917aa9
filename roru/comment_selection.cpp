/*
 * Runs the comment screen for one student, from the first drawing to the key that ends it.
 * selectComments draws the heading, entries and instructions; its inner loop then moves the
 * highlight until the space bar picks an entry, and its outer loop stores the pick in the next
 * comment place or lets typeOwnComment fill that place. Entries go by their 1-based number
 * throughout. Screen colour and cursor are shared state that the helpers leave changed, so a
 * helper sets its colour before it writes.
 */
#include "roru/comment_selection.h"

#include <string>

#include "base/text_fields.h"
#include "console/numbers.h"

namespace quorvel {

// The order matters: kExit, kOwnComment and the sideways jump of 13 all count positions here. The
// jump pairs entries by number, not by row: entry 9 on row 17 leads to entry 22 on row 18.
const std::array<CommentEntry, kCommentEntries> kCommentTable = {{
    {"EXIT", 7, 10},
    {"OUTSTANDING WORK", 9, 10},
    {"DOING VERY WELL", 10, 10},
    {"DOING OKAY", 11, 10},
    {"BARELY GETTING BY", 12, 10},
    {"FAILING", 13, 10},
    {"VERY CONSCIENTIOUS", 15, 10},
    {"A HARD WORKER", 16, 10},
    {"GOOD WORK HABITS", 17, 10},
    {"POOR WORK HABITS", 18, 10},
    {"DOES NOT TRY", 19, 10},
    {"PLEASE CALL ME!", 21, 10},
    {"WRITE YOUR OWN COMMENT!", 23, 10},
    {"DISPLAYS GOOD CITIZENSHIP", 7, 45},
    {"OCCASIONALLY DISTRACTS OTHERS", 8, 45},
    {"FREQUENTLY DISRUPTIVE", 9, 45},
    {"NEEDS TO DO HOMEWORK", 11, 45},
    {"NEEDS TO DO CLASSWORK", 12, 45},
    {"POOR TEST RESULTS", 13, 45},
    {"VERY RESPONSIBLE", 15, 45},
    {"LACKS SENSE OF RESPONSIBILITY", 16, 45},
    {"GOOD ATTENDANCE", 18, 45},
    {"POOR ATTENDANCE", 19, 45},
    {"SELDOM PRESENT", 20, 45},
    {"FREQUENTLY TARDY", 21, 45},
    {"START SELECTION OVER", 23, 45},
}};

namespace {

constexpr int kExit = 1;
constexpr int kOwnComment = 13;
constexpr int kFirstCommentRow = 3;  // comment k stands on row k + 2
constexpr int kCommentColumn = 15;
constexpr char kEnter = 13;
constexpr char kBackspace = 8;
constexpr char kUpArrow = 24, kDownArrow = 25;  // their glyphs
const std::string kBlankComment(kCommentWidth, ' ');

std::string firstOf(const std::string& text, size_t n) { return text.substr(0, n); }

// The comment place: `text` blank-padded (or cut) to the comment width.
std::string commentField(std::string_view text) { return leftJustified(text, kCommentWidth); }

// There is no range check, so n must already lie in 1 to kCommentEntries; selectComments wraps the
// highlight before it draws or reads an entry.
const CommentEntry& entry(int n) { return kCommentTable[static_cast<size_t>(n - 1)]; }

void drawEntry(Screen& screen, int n, bool highlighted) {
  if (highlighted) {
    screen.setColor(0, 3);
  } else if (n == kExit || n == kCommentEntries) {
    screen.setColor(15, 2);
  } else {
    screen.setColor(7, 0);
  }
  screen.writeAt(entry(n).row, entry(n).column, entry(n).text);
}

void drawInstructions(Screen& screen) {
  screen.setColor(15, 1);
  screen.writeAt(25, 13,
                 std::string("USE ") + kUpArrow + " " + kDownArrow +
                     " and SPACEBAR to select, S to stop printing");
}

// The rejection of a key the screen does not take.
void chirp(Console& con) {
  con.tone(800, 0.5);
  con.tone(200, 1);
}

void blankComments(Screen& screen) {
  screen.setColor(7, 0);
  for (int row = kFirstCommentRow; row < kFirstCommentRow + kMaxComments; ++row) {
    screen.writeAt(row, kCommentColumn, kBlankComment);
  }
}

// The average part is cut to 34 characters and the counters to 25, which gives the 59 that the
// line is padded to. With an average the name keeps 16 characters after the leading blank, without
// one only 15.
void drawHeading(Screen& screen, std::string_view name, std::optional<int> average, int absences,
                 int tardies) {
  screen.setColor(2, 1);
  screen.writeAt(1, 24, " SELECT UP TO FOUR COMMENTS FOR ");
  const std::string fullName(name);
  std::string averagePart;
  if (average) {
    averagePart = " " + firstOf(fullName, 16) + " AVERAGE =>" + numberText(*average) + "% ";
  } else {
    averagePart = firstOf(" " + fullName, 16) + " AVERAGE =>  % ";
  }
  const std::string countPart =
      " ABSENT =>" + numberText(absences) + " TARDY =>" + numberText(tardies) + " ";
  screen.setColor(15, 1);
  // Blank-padded to the widest line, so no digit of the last student's
  // counters is left standing after a shorter line.
  screen.writeAt(2, 11, leftJustified(firstOf(averagePart, 34) + firstOf(countPart, 25), 59));
}

// Typing an own comment on comment place `k`. Returns the text typed.
std::string typeOwnComment(Console& con, int k) {
  Screen& screen = con.screen;
  const int row = k + kFirstCommentRow - 1;
  screen.setColor(0, 7);
  screen.writeAt(row, kCommentColumn, kBlankComment);
  screen.setColor(15, 0);
  // At 52 characters this covers the whole 50-character instruction line; drawInstructions puts
  // that line back once typing ends.
  screen.writeAt(25, 13, std::string(13, ' ') + "   ENTER WHEN DONE " + std::string(20, ' '));
  // Must follow the writes above, because typed characters are echoed at the cursor.
  screen.locate(row, kCommentColumn);
  screen.setColor(15, 4);
  screen.showCursor(true);
  std::string comment;
  for (;;) {
    const Key key = con.keyboard.nextKey();
    char c = static_cast<char>(key.code);
    // An extended key, and a control character, which the printer would
    // take as a command, are refused.
    if (key.code == 0 || (key.code < 32 && c != kEnter && c != kBackspace)) {
      chirp(con);
      continue;
    }
    if (c == kEnter) break;
    // A full comment turns any key but ENTER into a rub-out, so the text never passes 50
    // characters: a letter typed at 50 leaves 49. ENTER is tested earlier so that a full comment
    // can still be finished.
    if (comment.size() >= kCommentWidth) c = kBackspace;
    if (c == kBackspace) {
      if (comment.empty()) continue;
      comment.pop_back();
      screen.setColor(0, 7);
      // The whole place is blanked before the shorter text is redrawn, which removes the last
      // character and leaves the cursor behind the text.
      screen.writeAt(row, kCommentColumn, kBlankComment);
      screen.setColor(15, 4);
      screen.writeAt(row, kCommentColumn, comment);
      continue;
    }
    comment += c;
    screen.write(std::string(1, c));
  }
  screen.showCursor(false);
  drawInstructions(screen);
  screen.setColor(0, 7);
  screen.writeAt(row, kCommentColumn, commentField(comment));
  return comment;
}

}  // namespace

CommentChoice selectComments(Console& con, bool& tableLoaded, std::string_view name,
                             std::optional<int> average, int absences, int tardies) {
  Screen& screen = con.screen;
  CommentChoice choice;
  // Number of comment places used so far; place k is stored at index k - 1.
  int chosen = 0;
  screen.showCursor(false);
  if (!tableLoaded) {
    tableLoaded = true;
    screen.setColor(7, 0);
    screen.clear();
  }
  drawHeading(screen, name, average, absences, tardies);
  for (int n = 1; n <= kCommentEntries; ++n) drawEntry(screen, n, false);
  drawInstructions(screen);

  int highlighted = 1;
  // The last direction moved, applied again after a pick: choosing entry 2 at the start moves on
  // to 3. It is 0 after a clear or an own comment, which keeps the highlight where it is.
  int step = 1;
  for (;;) {
    highlighted += step;
    for (;;) {
      // Up from 1 gives 0 and becomes 26; down from 26 gives 27 and becomes 1.
      if (highlighted <= 0) highlighted += kCommentEntries;
      if (highlighted > kCommentEntries) highlighted -= kCommentEntries;
      drawEntry(screen, highlighted, true);
      const Key key = con.keyboard.nextKey();
      if (key.code == 0) {
        switch (key.scan) {
          case scan::kUp:
            step = -1;
            break;
          case scan::kDown:
            step = 1;
            break;
          case scan::kLeft:
          case scan::kRight:
            step = highlighted > 13 ? -13 : 13;
            break;
          default:
            // Other extended keys leave step alone and so repeat the last move.
            break;
        }
        drawEntry(screen, highlighted, false);
        highlighted += step;
        // A sideways jump happens once; the next pick moves down by one instead of jumping back
        // across.
        if (step == -13 || step == 13) step = 1;
        continue;
      }
      if (key.code == 'S' || key.code == 's') {
        screen.setColor(15, 1);
        screen.writeAt(2, 24, "       ONE MOMENT PLEASE        ");
        choice.endKey = static_cast<char>(key.code);
        return choice;
      }
      if (key.code == ' ') break;
      chirp(con);
    }
    // Tested before counting, so EXIT takes no place and still works when all four are used.
    if (highlighted == kExit) break;
    ++chosen;
    const std::string text = entry(highlighted).text;
    // A fifth pick is not stored: it empties all four places, even when it is the own-comment
    // entry.
    if (chosen == kMaxComments + 1 || text.starts_with("START")) {
      chosen = 0;
      blankComments(screen);
      choice.comments = {};
      step = 0;
    } else if (highlighted == kOwnComment) {
      choice.comments[static_cast<size_t>(chosen - 1)] = typeOwnComment(con, chosen);
      step = 0;
    } else {
      choice.comments[static_cast<size_t>(chosen - 1)] = text;
      screen.setColor(0, 7);
      screen.writeAt(chosen + kFirstCommentRow - 1, kCommentColumn, commentField(text));
    }
    drawEntry(screen, highlighted, false);
  }

  // Leaving the loop skipped the redraw at its end, so EXIT is still highlighted here.
  drawEntry(screen, kExit, false);
  screen.showCursor(false);
  screen.setColor(std::nullopt, 0);
  screen.writeAt(2, 11, std::string(13, ' '));
  screen.setColor(16, 7);
  screen.writeAt(2, 24, "    PRINTING... PLEASE WAIT     ");
  screen.setColor(std::nullopt, 0);
  screen.write(std::string(13, ' '));
  // Later screens do not clear, so these comments would otherwise stay under the next student's
  // heading.
  blankComments(screen);
  choice.endKey = ' ';
  return choice;
}

}  // namespace quorvel
