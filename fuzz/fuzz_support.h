// Shared by the fuzz targets: keys from fuzz bytes, and a stop on a broken
// promise that the sanitizers cannot see.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/headless.h"

namespace quorvel::fuzz {

// Types `bytes` as keys: a zero byte and the byte after it are an extended
// key (NUL and a scan code), every other byte a key of its own.
inline void typeKeys(HeadlessTerminal& terminal, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0' && i + 1 < bytes.size()) {
      terminal.type(Key{0, static_cast<uint8_t>(bytes[++i])});
    } else {
      terminal.type(std::string_view(&bytes[i], 1));
    }
  }
}

// Ends the run with a report when `ok` is false.
inline void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

}  // namespace quorvel::fuzz
