// Telling the encoding of a CSV file that is not UTF-8, and converting it:
// spreadsheet programs save "CSV" in the code page of the computer they run
// on, which the file does not name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// The text of `bytes` in the encoding `iconvName` (any name iconv knows:
// "WINDOWS-1250", "MACINTOSH", "ISO-8859-2"...) converted to UTF-8; empty
// when the bytes are not text of that encoding. Throws Failure when iconv
// knows no such encoding.
std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& iconvName);

// One reading of a file tried in the guess.
struct EncodingReading {
  std::string name;  // as the teacher would name it: "Windows-1250"
  std::string utf8;
  int doubt = 0;  // the lower, the more the text reads as names of one language
};

// What the guess found, best reading first.
struct EncodingGuess {
  std::vector<EncodingReading> readings;  // every candidate the bytes are text of
  // Whether the best reading can be taken: it reads as plausible text, and
  // no other reading that gives different text reads as well (a tie with
  // Windows-1252, the most common, is taken as Windows-1252).
  bool told = false;
};

// Tries the code pages school systems and spreadsheet programs save in
// (Windows-1252, Windows-1250, Windows-1251, MacRoman) on `bytes`, which
// are not UTF-8, and ranks them by how much the text reads as names: no
// symbols stuck to letters, no words mixing Latin with Cyrillic or Greek,
// letters in upper case only at the start of a word or throughout it, no
// Latin word made mostly of accented letters, the accented letters of one
// language.
EncodingGuess guessEncoding(std::string_view bytes);

// The first word where two readings of the same bytes differ (a run of
// characters between blanks, commas, semicolons, tabs and line ends), as
// each reads it; two empty texts when they read the same.
// REQUIRES: `a` and `b` are valid UTF-8 of equally many characters.
std::pair<std::string, std::string> firstDifferingWords(std::string_view a, std::string_view b);

}  // namespace quorvel
