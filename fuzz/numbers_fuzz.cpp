// The numeric value of a text and number-to-text: any text, any bit pattern.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/numbers.h"
#include "fuzz/fuzz_support.h"

namespace {

// A number's text holds only its own characters: sign position, digits,
// point and exponent, at most 13 of them.
void checkText(const std::string& text) {
  quorvel::fuzz::require(!text.empty() && text.size() <= 13, "numberText length");
  quorvel::fuzz::require(text[0] == ' ' || text[0] == '-', "numberText sign position");
  for (char c : text.substr(1)) {
    quorvel::fuzz::require(std::strchr("0123456789.E+-", c) != nullptr && c != '\0',
                           "numberText character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = quorvel::numericValue(text);
  checkText(quorvel::numberText(value));
  quorvel::parseTypedNumber(text);
  quorvel::roundHalfEven(value);
  if (size >= 4) {
    float f;
    std::memcpy(&f, data, 4);  // a real as a damaged file may hold it
    checkText(quorvel::numberText(f));
  }
  if (size >= 8) {
    double d;
    std::memcpy(&d, data, 8);
    checkText(quorvel::numberText(d));
  }
  return 0;
}
