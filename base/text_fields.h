// Texts justified in fixed-width fields, for screens, printouts and records.
// One rule for a text longer than its field: it is cut to its first `width`
// characters, unless the caller asks for Overflow::kWhole, which keeps the
// text whole and lets it push the columns after it along, or for
// Overflow::kKeepEnd, which keeps its last `width` characters.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

enum class Overflow { kCut, kWhole, kKeepEnd };

// `text` padded with blanks on the right to `width` characters.
inline std::string leftJustified(std::string_view text, size_t width,
                                 Overflow overflow = Overflow::kCut) {
  if (text.size() > width && overflow == Overflow::kKeepEnd) {
    return std::string(text.substr(text.size() - width));
  }
  std::string field(overflow == Overflow::kCut ? text.substr(0, width) : text);
  if (field.size() < width) field.append(width - field.size(), ' ');
  return field;
}

// `text` padded with blanks on the left to `width` characters.
inline std::string rightJustified(std::string_view text, size_t width,
                                  Overflow overflow = Overflow::kCut) {
  if (text.size() >= width) {
    if (overflow == Overflow::kKeepEnd) return std::string(text.substr(text.size() - width));
    return std::string(overflow == Overflow::kCut ? text.substr(0, width) : text);
  }
  return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace quorvel
