#include "console/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace quorvel {
namespace {

// Removes trailing zeros (and a trailing point) of a digit string with a point.
void trimFraction(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
}

std::string withoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest numeric prefix of `s` (no blanks in it).
size_t numericPrefix(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && isDigit(s[j])) ++j, ++expDigits;
    if (expDigits > 0) i = j;
  }
  return i;
}

double toDouble(std::string s) {
  for (char& c : s)
    if (c == 'D' || c == 'd') c = 'E';
  return std::strtod(s.c_str(), nullptr);
}

}  // namespace

std::string numberText(double value) {
  if (std::isnan(value)) return " 0";
  // Beyond the single-precision range (infinities too) the value is written
  // as the largest single-precision number of its sign.
  constexpr double kLargest = std::numeric_limits<float>::max();
  if (std::fabs(value) > kLargest) value = value < 0 ? -kLargest : kLargest;
  const float single = static_cast<float>(value);
  if (single == 0.0f) return " 0";
  const char* sign = single < 0 ? "-" : " ";
  // A whole number of up to seven digits is written as its digits (marks,
  // counts and class numbers: the common case, without the formatting below).
  const float magnitude = std::fabs(single);
  if (magnitude < 1e7f && magnitude == std::trunc(magnitude)) {
    return sign + std::to_string(static_cast<long>(magnitude));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(static_cast<double>(single)));
  // buffer is d.ddddddE±xx: seven significant digits and a decimal exponent.
  std::string mantissa(buffer, 8);
  const int exponent = std::atoi(buffer + 9);
  std::string digits;  // the seven significant digits without the point
  digits += mantissa[0];
  digits += mantissa.substr(2);

  const bool fixed = exponent < 7 && (exponent >= 0 || [&] {
                       size_t significant = digits.find_last_not_of('0') + 1;
                       return static_cast<int>(significant) - exponent - 1 <= 7;
                     }());
  if (!fixed) {
    trimFraction(mantissa);
    char exp[16];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + mantissa + exp;
  }
  std::string text;
  if (exponent >= 0) {
    text = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
  } else {
    text = "." + std::string(-exponent - 1, '0') + digits;
  }
  trimFraction(text);
  return sign + text;
}

std::string writtenNumber(double value) { return numberText(value) + " "; }

double numericValue(std::string_view text) {
  const std::string s = withoutBlanks(text);
  const size_t n = numericPrefix(s);
  return n == 0 ? 0.0 : toDouble(s.substr(0, n));
}

std::optional<double> parseTypedNumber(std::string_view text) {
  const std::string s = withoutBlanks(text);
  if (s.empty()) return 0.0;
  if (numericPrefix(s) != s.size()) return std::nullopt;
  return toDouble(s);
}

double roundHalfEven(double value) { return std::nearbyint(value); }

std::string numberCell(std::string_view text, size_t width, Overflow overflow) {
  if (text.size() > width && text[0] == ' ') text.remove_prefix(1);
  return rightJustified(text, width, overflow);
}

}  // namespace quorvel
