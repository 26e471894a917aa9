// The comment screen of the progress reports: up to four comments chosen for
// one student from a fixed table of ready-made ones, or typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace quorvel {

// The most comments a report carries, and the longest a comment may be.
inline constexpr int kMaxComments = 4;
inline constexpr size_t kCommentWidth = 50;

// One entry of the comment table: its text and where it stands.
struct CommentEntry {
  const char* text;
  int row;
  int column;
};

// The 26 entries: 1 "EXIT" ends the selection, 13 opens the typing of an own
// comment, 26 "START SELECTION OVER" clears it; entry i + 13 stands to the
// right of entry i.
inline constexpr int kCommentEntries = 26;
extern const std::array<CommentEntry, kCommentEntries> kCommentTable;

struct CommentChoice {
  // In the order chosen; unused ones empty.
  std::array<std::string, kMaxComments> comments;
  // ' ' when the teacher chose EXIT, 'S' or 's' when he stopped printing.
  char endKey = ' ';
};

// Shows the comment screen for one student and returns what was chosen.
// `name` is the 17 characters of his studentName, `average` his period
// average (none when the field holds two blanks). `tableLoaded` is the
// table's loaded state, kept by the caller for the whole print run: the first
// screen that finds it false clears the screen and sets it; later screens
// draw over the one before.
CommentChoice selectComments(Console& con, bool& tableLoaded, std::string_view name,
                             std::optional<int> average, int absences, int tardies);

}  // namespace quorvel
