// Test fixtures for the roster operations; the record bytes themselves are
// spelled out in tests/record_bytes.h.
#pragma once

#include <string>
#include <vector>

#include "tests/record_bytes.h"

namespace quorvel {

// The names (17 bytes, trailing blanks dropped) of the roster `name`.
inline std::vector<std::string> rosterNames(const std::string& name) {
  std::string bytes = fileBytes(name);
  std::vector<std::string> names;
  for (size_t at = 0; at + 50 <= bytes.size(); at += 50) {
    std::string n = bytes.substr(at + 9, 17);
    n.erase(n.find_last_not_of(' ') + 1);
    names.push_back(n);
  }
  return names;
}

}  // namespace quorvel
