/*
 * Reads CSV text record by record and prepares single fields for writing. CsvReader::next moves
 * the position at_ through the text, one record a call, and parseCsv runs it to the end with a
 * separator guessed by separatorOf. Going the other way, guardedText marks text a spreadsheet
 * would take for a formula, and csvField then adds the quotes.
 */
#include "exchange/csv.h"

#include <utility>

#include "base/failure.h"

namespace quorvel {
namespace {

// The separator of the file: a comma, unless the first record has none and
// holds semicolons or tabs.
char separatorOf(std::string_view text) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    // A doubled quote flips the state twice and so leaves it unchanged. Separators and line ends
    // inside quotes are passed over.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == ',';
    semicolons += c == ';';
    tabs += c == '\t';
  }
  if (commas > 0) return ',';
  if (semicolons >= tabs && semicolons > 0) return ';';
  return tabs > 0 ? '\t' : ',';
}

}  // namespace

CsvReader::CsvReader(std::string_view text, char separator, std::string fileName)
    : text_(text), separator_(separator), fileName_(std::move(fileName)) {}

bool CsvReader::next(CsvRecord& record) {
  record.clear();
  if (at_ >= text_.size()) return false;
  // Counts records, not lines, since a quoted field may span several lines.
  ++number_;
  const size_t end = text_.size();
  const auto plainUntilEnd = [&](std::string& field) {
    while (at_ < end && text_[at_] != separator_ && text_[at_] != '\r' && text_[at_] != '\n') {
      field += text_[at_++];
    }
  };
  for (;;) {
    // One field, starting at `at_`.
    std::string field;
    // at_ is inside the text whenever a field starts: the check on entry and the one after a
    // separator see to that. A quote further into a field is an ordinary character.
    if (text_[at_] == '"') {
      ++at_;
      for (;;) {
        if (at_ >= end) {
          failFile(fileName_,
                   "record " + std::to_string(number_) + " has a quote that is not closed");
        }
        if (text_[at_] == '"') {
          if (at_ + 1 < end && text_[at_ + 1] == '"') {
            field += '"';
            at_ += 2;
            continue;
          }
          ++at_;
          break;
        }
        field += text_[at_++];
      }
      plainUntilEnd(field);  // text after the closing quote belongs to the same field
    } else {
      plainUntilEnd(field);
    }
    record.push_back(std::move(field));
    if (at_ >= end) return true;
    if (text_[at_] == separator_) {
      ++at_;
      // Text ending in a separator has one more, empty field: "a," gives "a" and "".
      if (at_ == end) {
        record.emplace_back();
        return true;
      }
      continue;
    }
    // A line end: CRLF, LF or a lone CR.
    if (text_[at_] == '\r' && at_ + 1 < end && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    return true;
  }
}

std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& fileName) {
  CsvReader reader(text, separatorOf(text), fileName);
  std::vector<CsvRecord> records;
  CsvRecord record;
  while (reader.next(record)) records.push_back(record);
  return records;
}

std::string csvField(std::string_view text, char separator) {
  // With a comma as separator "SMITH,ANN" is quoted, with a semicolon it is not. Blanks at either
  // end are quoted so that a reader does not trim them.
  const bool quote = text.find_first_of("\"\r\n") != std::string_view::npos ||
                     text.find(separator) != std::string_view::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

bool looksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string guardedText(std::string_view text) {
  return looksLikeFormula(text) ? "'" + std::string(text) : std::string(text);
}

std::string unguardedText(std::string_view text) {
  // The apostrophe goes only when a formula character follows: "'=1" becomes "=1", while "'Brien"
  // stays whole.
  if (text.size() >= 2 && text.front() == '\'' && looksLikeFormula(text.substr(1))) {
    return std::string(text.substr(1));
  }
  return std::string(text);
}

}  // namespace quorvel
