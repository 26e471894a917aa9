// A CSV file as school systems and spreadsheet programs write it: a header
// row naming the columns, perhaps under a title and blank rows or Excel's
// "sep=;" line, the fields separated by commas, semicolons or tabs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/csv.h"

namespace quorvel {

// The rows of the file searched for the header.
inline constexpr int kHeaderSearchRows = 20;

struct CsvHeader {
  char separator = ',';
  int row = 0;  // counting every record of the file from 1, a "sep=" line too
  CsvRecord names;
};

// How well a record serves as the header: 0 when it is none, otherwise the
// number of columns it names.
using HeaderScore = std::function<int(const CsvRecord&)>;

// The header of CSV `text`: the first of its first kHeaderSearchRows records
// that `score` takes for a header, split at the separator (comma, semicolon
// or tab) that names the most columns; a first line "sep=X" fixes the
// separator. Empty when no record is taken. Throws Failure naming `fileName`
// for a quote that is never closed.
std::optional<CsvHeader> findHeader(std::string_view text, const std::string& fileName,
                                    const HeaderScore& score);

// The separator as the summary names it: "commas", "semicolons", "tabs".
std::string separatorName(char separator);

// A column's letter as a spreadsheet program shows it: 0 is "A", 26 "AA".
std::string columnLetter(size_t index);

}  // namespace quorvel
