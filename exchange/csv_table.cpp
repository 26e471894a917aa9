/*
 * Finds the header row and separator of a CSV text by reading it from the start once for each
 * separator it may use and letting the caller's score judge the records. An earlier row wins over
 * a higher score; the score decides between separators that reach the same row. Helpers turn a
 * separator and a column index into text.
 */
#include "exchange/csv_table.h"

#include <optional>

namespace quorvel {
namespace {

// The separator a first line "sep=X" names (as Excel writes it), or 0.
char separatorLine(std::string_view text) {
  if (text.size() < 5) return 0;
  std::string start(text.substr(0, 4));
  for (char& c : start) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (start != "sep=") return 0;
  const char s = text[4];
  const std::string_view rest = text.substr(5, 2);
  const bool ends = rest.empty() || rest[0] == '\n' || rest[0] == '\r';
  return ends && (s == ',' || s == ';' || s == '\t' || s == '|') ? s : '\0';
}

}  // namespace

std::optional<CsvHeader> findHeader(std::string_view text, const std::string& fileName,
                                    const HeaderScore& score) {
  const char named = separatorLine(text);
  std::optional<CsvHeader> best;
  int bestScore = 0;
  for (char separator : {',', ';', '\t', '|'}) {
    // Bars are tried only when a "sep=|" line names them.
    if (named != 0 ? separator != named : separator == '|') continue;
    CsvReader reader(text, separator, fileName);
    CsvRecord record;
    if (named != 0) reader.next(record);  // the "sep=" line
    // The limit counts the "sep=" line, so a file with one has 19 records searched.
    while (reader.recordNumber() < kHeaderSearchRows && reader.next(record)) {
      if (best && reader.recordNumber() > best->row) break;
      const int s = score(record);
      if (s == 0) continue;
      // On a tie the separator tried first stays.
      if (!best || reader.recordNumber() < best->row || s > bestScore) {
        best = CsvHeader{separator, reader.recordNumber(), record};
        bestScore = s;
      }
      break;
    }
  }
  return best;
}

std::string separatorName(char separator) {
  switch (separator) {
    case ';':
      return "semicolons";
    case '\t':
      return "tabs";
    case '|':
      return "bars";
    default:
      return "commas";
  }
}

std::string columnLetter(size_t index) {
  std::string letters;
  // There is no digit for zero, hence the 1 taken off: index 27 gives n = 28, which writes B, then
  // n = 1 writes A in front, "AB".
  for (size_t n = index + 1; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

}  // namespace quorvel
