/*
 * Checks the conversions between numbers and text with tables of values and expected strings, then
 * the two rounding rules. The expected texts include the sign position, so a missing or extra
 * blank fails a case. The cell tests feed numberText's output into numberCell, so they depend on
 * both.
 */
#include "console/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel {
namespace {

// The last two rows sit on either side of the limit of 7 places: 1E-07 needs exactly 7 and stays
// fixed, while 1.23E-06 would need 8 and takes the exponent form. 1234567.8 is rounded to seven
// digits, which leaves no fraction.
TEST(NumberText, WritesSignPositionAndSevenSignificantDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {7, " 7"},
      {-3, "-3"},
      {0.5, " .5"},
      {-0.5, "-.5"},
      {0.25, " .25"},
      {1.5, " 1.5"},
      {32767, " 32767"},
      {-32768, "-32768"},
      {9999999, " 9999999"},
      {1234567.8, " 1234568"},
      {3.14159265, " 3.141593"},
      {2.0 / 3.0, " .6666667"},
      {15.1f, " 15.1"},
      {0.1f, " .1"},
      {12345678, " 1.234568E+07"},
      {10000000, " 1E+07"},
      {-25000000, "-2.5E+07"},
      {0.0000001, " .0000001"},
      {0.00000123, " 1.23E-06"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

// 1e-300 becomes zero when narrowed to single precision and is written as 0. The smallest denormal
// survives the narrowing, so it gets the exponent form.
TEST(NumberText, ValuesOutsideTheSinglePrecisionRangeWriteOnlyTheirOwnCharacters) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {inf, " 3.402823E+38"},   {-inf, "-3.402823E+38"},
      {1e300, " 3.402823E+38"}, {-1e39, "-3.402823E+38"},
      {std::nan(""), " 0"},     {3.4028234e38, " 3.402823E+38"},
      {1e-300, " 0"},           {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  for (const Case& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, WrittenNumbersCarryOneTrailingBlank) {
  EXPECT_EQ(writtenNumber(0), " 0 ");
  EXPECT_EQ(writtenNumber(0.25), " .25 ");
  EXPECT_EQ(writtenNumber(-3), "-3 ");
}

// A minus sign is not dropped as the blank is: "-100" in 3 characters is cut to "-10", while "
// 100" gives up its blank and fits whole.
TEST(NumberCell, ALongNumberLosesItsSignPositionThenOneEnd) {
  struct Case {
    double value;
    size_t width;
    Overflow overflow;
    const char* cell;
  } cases[] = {
      {85, 3, Overflow::kCut, " 85"},       {100, 3, Overflow::kCut, "100"},
      {-5, 3, Overflow::kCut, " -5"},       {-100, 3, Overflow::kCut, "-10"},
      {1234, 3, Overflow::kCut, "123"},     {1234, 3, Overflow::kKeepEnd, "234"},
      {12.5, 3, Overflow::kKeepEnd, "2.5"}, {7, 3, Overflow::kKeepEnd, "  7"},
      {100, 4, Overflow::kCut, " 100"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberCell(numberText(c.value), c.width, c.overflow), c.cell) << c.value;
  }
}

// Blanks go before the scan, so "1 2" is 12. An exponent letter without digits is left out of the
// prefix ("1E" is 1), and D serves as an exponent letter like E.
TEST(NumericValue, TakesTheLongestNumericPrefixIgnoringBlanks) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},    {"abc", 0}, {"9", 9},     {" 9", 9},   {"1.5", 1.5},  {"3x", 3}, {"1 2", 12},
      {"-4", -4}, {"+4", 4},  {".5", 0.5},  {"9/26", 9}, {"1E3", 1000}, {"1E", 1}, {"2.6abc", 2.6},
      {"-", 0},   {"09", 9},  {"1D2", 100}, {".", 0},    {"12.", 12},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << c.text;
}

TEST(ParseTypedNumber, AcceptsOnlyAWholeNumber) {
  EXPECT_EQ(parseTypedNumber(""), 0.0);
  EXPECT_EQ(parseTypedNumber(" 42 "), 42.0);
  EXPECT_EQ(parseTypedNumber("-1.25"), -1.25);
  EXPECT_EQ(parseTypedNumber("1e2"), 100.0);
  EXPECT_EQ(parseTypedNumber("12abc"), std::nullopt);
  EXPECT_EQ(parseTypedNumber("abc"), std::nullopt);
  // The numeric prefix "1.2" covers 3 of the 5 characters, so the text is refused; numericValue
  // would have returned 1.2.
  EXPECT_EQ(parseTypedNumber("1.2.3"), std::nullopt);
}

// roundHalfEven follows the floating-point rounding mode, which is to nearest even by default.
// floorRound takes 85.49 to 85.99001 and so to 85, but 85.49999 just passes 86.
TEST(Rounding, HalvesGoToTheEvenNeighbourAndAveragesRoundUp) {
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_EQ(roundHalfEven(2.6), 3);
  EXPECT_EQ(floorRound(87.5), 88);
  EXPECT_EQ(floorRound(85.49), 85);
  EXPECT_EQ(floorRound(85.49999), 86);  // the constant is a little above one half
  EXPECT_DOUBLE_EQ(kHalfUp, 0.500010013580322265625);
}

}  // namespace
}  // namespace quorvel
