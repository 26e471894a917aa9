// CSV text as RFC 4180 has it: records of fields separated by commas, ended
// by CRLF or LF; a field in double quotes may hold commas, line breaks and
// doubled quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

using CsvRecord = std::vector<std::string>;

// The records of `text` (UTF-8). A file that has no comma in its first
// record but semicolons or tabs, as some spreadsheet programs write, is
// split at those instead. A quote inside an unquoted field is kept as it is.
// Throws Failure naming `fileName` when a quoted field is never closed.
std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& fileName);

// One field as written: in double quotes, inner quotes doubled, when it
// holds a comma, a quote, a line break or blanks at either end.
std::string csvField(std::string_view text);

// A text cell made safe for a spreadsheet: a text beginning with "=", "+",
// "-", "@", a tab or a carriage return, which a spreadsheet program would
// run as a formula, gets an apostrophe in front so that it shows as text.
std::string guardedText(std::string_view text);
// Whether `text` begins with one of those characters.
bool looksLikeFormula(std::string_view text);
// The text as it was before guardedText, for a cell read back.
std::string unguardedText(std::string_view text);

}  // namespace quorvel
