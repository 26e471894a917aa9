// Test statistics (main-menu key 6): the raw scores of one test typed at the
// keyboard, analysed and printed on one sheet. Nothing is stored.
#pragma once

#include <vector>

#include "console/console.h"

namespace quorvel {

// The most scores one analysis takes.
inline constexpr int kMaxScores = 200;

// How the typed data ended.
enum class DataEnd {
  kEmptyLine,      // an empty line (or one of blanks)
  kLetterAtStart,  // a line whose first character is above "9"
  kLetterInLine,   // a character above "9" after the scores of a line
  kScoreLimit,     // the 201st score was refused
};

struct TypedScore {
  float value = 0;
  int entry = 0;  // 1 for the first score typed
};

struct ScoreData {
  std::vector<TypedScore> scores;  // in the order typed
  float sum = 0;
  float sumOfSquares = 0;
  DataEnd ending = DataEnd::kEmptyLine;
};

// The data-entry screen: reads lines of scores until the data ends. A line
// that begins with a letter, or a letter within a line, while fewer than two
// scores were typed beeps and starts the entry again from nothing. An empty
// line ends the data whatever the count (the caller decides whether it is
// enough).
ScoreData readScores(Console& con);

// The whole section: opening question, instructions, data entry, output
// order, the question on the number of possible right answers, the printout.
void runTestStatistics(Console& con);

}  // namespace quorvel
