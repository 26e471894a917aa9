// The line editor: readItem and readLine over any keys.
#include <cstdint>
#include <string_view>

#include "console/headless.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without this, data[0] would be read from nothing and size - 1 would wrap around.
  if (size == 0) return 0;
  quorvel::HeadlessConsole h;
  // The first byte picks the question, the rest are the keys.
  quorvel::fuzz::typeKeys(h.terminal,
                          std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    // Has no exit of its own: questions repeat until the keys run out and ScriptExhausted ends the
    // run.
    for (;;) {
      // Byte 0 asks readItem with true and byte 3 with false, since both divide by 3 but only 0 is
      // even.
      if (data[0] % 3 == 0) {
        h.con.keyboard.readItem("? ", data[0] % 2 == 0);
      } else if (data[0] % 3 == 1) {
        h.con.keyboard.readLine("NAME ? ");
      } else {
        h.con.keyboard.readItem("", false);
      }
      const quorvel::Screen& s = h.con.screen;
      quorvel::fuzz::require(s.cursorRow() >= 1 && s.cursorRow() <= quorvel::Screen::kRows,
                             "cursor row");
      quorvel::fuzz::require(
          s.cursorColumn() >= 1 && s.cursorColumn() <= quorvel::Screen::kColumns + 1,
          "cursor column");
    }
  } catch (const quorvel::ScriptExhausted&) {
  }
  return 0;
}
