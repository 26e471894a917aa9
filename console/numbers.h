// How numbers become text and text becomes numbers, everywhere in the program:
// on the screen, on paper and in stored texts.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "base/text_fields.h"

namespace quorvel {

// A number as text: a sign position (blank, or "-" when negative), then the
// digits; no trailing blank. Values are single precision: at most 7
// significant digits, no leading zero before the point, no trailing zeros.
// More than 7 digits left of the point gives the exponent form
// "d.ddddddE+xx"; so does a fraction that needs more than 7 places after
// the point.  numberText(7) == " 7", numberText(-0.5) == "-.5". A value
// beyond the single-precision range, infinities included, is written as the
// largest single-precision number of its sign (" 3.402823E+38"); NaN as 0.
std::string numberText(double value);

// A number's text (as numberText writes it) in a cell of `width` characters,
// right-justified: a longer text first loses the sign position of a positive
// number, then keeps its first `width` characters, or its last ones with
// Overflow::kKeepEnd. The one rule of the 3-character cells of the grade
// sheet, the student editor's grid and the final grades.
std::string numberCell(std::string_view text, size_t width, Overflow overflow = Overflow::kCut);

// A number as written on screen or paper: numberText and one blank.
std::string writtenNumber(double value);

// The numeric value of a text: blanks are ignored, the longest numeric prefix
// (sign, digits, point, exponent) is taken, and a text with none gives 0.
double numericValue(std::string_view text);

// A typed answer that must be a number as a whole (blanks ignored; the empty
// text is 0). Empty optional when it is malformed.
std::optional<double> parseTypedNumber(std::string_view text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double roundHalfEven(double value);

// 0.50001 held as a single-precision real (0.500010013580322): averages,
// marks from raw scores, percentages and statistics are rounded by adding it
// and taking the floor.
inline constexpr float kHalfUpSingle = 0.50001f;
inline constexpr double kHalfUp = static_cast<double>(kHalfUpSingle);

// floor(value + 0.50001), the one rounding of averages, marks and statistics:
// in double precision (averages, marks) or in single precision, as the test
// statistics compute.
inline double floorRound(double value) { return std::floor(value + kHalfUp); }
inline float floorRound(float value) { return std::floor(value + kHalfUpSingle); }

}  // namespace quorvel
