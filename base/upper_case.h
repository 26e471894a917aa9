// Folding keys and typed text to upper case (the letters a-z only; other bytes of the
// PC character set are left as they are).
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

inline char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upperCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = upperCase(c);
  return folded;
}

}  // namespace quorvel
