// parseLineList over any text.
#include <cstdint>
#include <string_view>

#include "console/headless.h"
#include "fuzz/fuzz_support.h"
#include "roru/line_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::HeadlessConsole h;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The console has no keys and nothing is caught here, so a parse that waited for one would end
  // the run as a failure.
  std::vector<int> lines = quorvel::parseLineList(h.con, text);
  for (int line : lines) quorvel::fuzz::require(line > 0, "a line number of 0 or less");
  return 0;
}
