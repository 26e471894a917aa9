// The Epson ESC/P control codes the printouts send, by name: each is the
// exact bytes the printer receives.
#pragma once

#include <string_view>

namespace quorvel::epson {

using namespace std::string_view_literals;

inline constexpr std::string_view kFormFeed = "\x0c"sv;            // FF: the top of the next page
inline constexpr std::string_view kCondensed = "\x0f"sv;           // SI: condensed print
inline constexpr std::string_view kCondensedEnd = "\x12"sv;        // DC2: back to normal width
inline constexpr std::string_view kCarriageReturnHigh = "\x8d"sv;  // CR with bit 7 set
inline constexpr std::string_view kHorizontalTab = "\x09"sv;       // HT: the next tab stop

inline constexpr std::string_view kEscCondensed = "\x1b\x0f"sv;  // ESC SI: condensed
inline constexpr std::string_view kLineSpacingEighth =
    "\x1b"
    "0"sv;  // ESC 0: 1/8-inch lines
inline constexpr std::string_view kLineSpacingSixth =
    "\x1b"
    "2"sv;                                                            // ESC 2: 1/6-inch lines
inline constexpr std::string_view kUnidirectionalOn = "\x1bU\x01"sv;  // ESC U 1
inline constexpr std::string_view kUnidirectionalOff = "\x1bU\0"sv;   // ESC U 0
inline constexpr std::string_view kDoubleStrikeOn = "\x1bG"sv;        // ESC G
inline constexpr std::string_view kDoubleStrikeOff = "\x1bH"sv;       // ESC H
inline constexpr std::string_view kDoubleWidthOn = "\x1bW\x01"sv;     // ESC W 1
inline constexpr std::string_view kDoubleWidthOff = "\x1bW\0"sv;      // ESC W 0
inline constexpr std::string_view kUnderlineOn = "\x1b-\x01"sv;       // ESC - 1
inline constexpr std::string_view kUnderlineOff = "\x1b-\0"sv;        // ESC - 0
// ESC B 30 0: one vertical tab stop, at line 30.
inline constexpr std::string_view kVerticalTabAtLine30 = "\x1b\x42\x1e\0"sv;
// ESC followed by a carriage return with bit 7 set, as the progress reports
// send it before a line.
inline constexpr std::string_view kEscCarriageReturnHigh = "\x1b\x8d"sv;
inline constexpr std::string_view kItalicOff =
    "\x1b"
    "5"sv;  // ESC 5

}  // namespace quorvel::epson
