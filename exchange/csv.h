// CSV text as RFC 4180 has it: records of fields separated by commas, ended
// by CRLF or LF; a field in double quotes may hold commas, line breaks and
// doubled quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using CsvRecord = std::vector<std::string>;

// The records of CSV text (UTF-8) one at a time, fields separated by
// `separator`. A quote inside an unquoted field is kept as it is.
class CsvReader {
 public:
  // REQUIRES: `text` outlives the reader.
  CsvReader(std::string_view text, char separator, std::string fileName);
  // The next record into `record`; false at the end of the text. Throws
  // Failure naming the file when a quoted field is never closed.
  bool next(CsvRecord& record);
  // The number of the record last read, counting from 1.
  int recordNumber() const { return number_; }

 private:
  std::string_view text_;
  char separator_;
  std::string fileName_;
  size_t at_ = 0;
  int number_ = 0;
};

// The records of `text` (UTF-8). A file that has no comma in its first
// record but semicolons or tabs, as some spreadsheet programs write, is
// split at those instead. A quote inside an unquoted field is kept as it is.
// Throws Failure naming `fileName` when a quoted field is never closed.
std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& fileName);

// One field as written: in double quotes, inner quotes doubled, when it
// holds the separator, a quote, a line break or blanks at either end.
std::string csvField(std::string_view text, char separator = ',');

// A text cell made safe for a spreadsheet: a text beginning with "=", "+",
// "-", "@", a tab or a carriage return, which a spreadsheet program would
// run as a formula, gets an apostrophe in front so that it shows as text.
std::string guardedText(std::string_view text);
// Whether `text` begins with one of those characters.
bool looksLikeFormula(std::string_view text);
// The text as it was before guardedText, for a cell read back.
std::string unguardedText(std::string_view text);

}  // namespace quorvel
