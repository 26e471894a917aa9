// The month/day check over any text.
#include <cstdint>
#include <string>

#include "console/headless.h"
#include "fuzz/fuzz_support.h"
#include "pattend/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::HeadlessConsole h;
  std::string text(reinterpret_cast<const char*>(data), size);
  // Only acceptance is checked; a refused text just has to come back without a crash.
  if (quorvel::checkDate(h.con, text) == quorvel::DateCheck::kValid) {
    const size_t slash = text.find('/');
    quorvel::fuzz::require(slash != std::string::npos, "a date without a slash accepted");
  }
  // substr throws when it starts past the end, so short texts pass an empty second part.
  quorvel::schoolYearKey(text.substr(0, 2), text.size() > 3 ? text.substr(3) : "");
  return 0;
}
