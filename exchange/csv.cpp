#include "exchange/csv.h"

#include "base/failure.h"

namespace quorvel {
namespace {

// The separator of the file: a comma, unless the first record has none and
// holds semicolons or tabs.
char separatorOf(std::string_view text) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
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

std::vector<CsvRecord> parseCsv(std::string_view text, const std::string& fileName) {
  const char separator = separatorOf(text);
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  size_t at = 0;
  const size_t end = text.size();
  while (at < end) {
    // One field, starting at `at`.
    if (text[at] == '"') {
      const size_t opened = records.size() + 1;
      ++at;
      for (;;) {
        if (at >= end) {
          failFile(fileName,
                   "record " + std::to_string(opened) + " has a quote that is not closed");
        }
        if (text[at] == '"') {
          if (at + 1 < end && text[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += text[at++];
      }
      // Text after the closing quote belongs to the same field.
      while (at < end && text[at] != separator && text[at] != '\r' && text[at] != '\n') {
        field += text[at++];
      }
    } else {
      while (at < end && text[at] != separator && text[at] != '\r' && text[at] != '\n') {
        field += text[at++];
      }
    }
    record.push_back(std::move(field));
    field.clear();
    if (at >= end) break;
    if (text[at] == separator) {
      ++at;
      if (at == end) record.emplace_back();
      continue;
    }
    // A line end: CRLF, LF or a lone CR.
    if (text[at] == '\r' && at + 1 < end && text[at + 1] == '\n') ++at;
    ++at;
    records.push_back(std::move(record));
    record.clear();
  }
  if (!record.empty()) records.push_back(std::move(record));
  return records;
}

std::string csvField(std::string_view text) {
  const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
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
  if (text.size() >= 2 && text.front() == '\'' && looksLikeFormula(text.substr(1))) {
    return std::string(text.substr(1));
  }
  return std::string(text);
}

}  // namespace quorvel
