// The printer emulator: an interpreter of the Epson ESC/P text mode that
// places the characters of one printout on pages as an Epson-compatible
// 9-pin printer would: 80 columns at 10 characters per inch, lines of 1/6
// inch, continuous paper of 11 inches (66 lines) a page, the code-page-437
// character set.
//
// Codes understood: CR, LF, FF, HT (stops every 8 columns of 1/10 inch, at
// any pitch), VT (ESC B stops;
// a line feed when none are set), BS, SI / ESC SI (condensed), DC2, SO /
// DC4 (double width for one line), ESC W (double width), ESC G / H (double
// strike) and ESC E / F (emphasized), both shown bold, ESC - (underline),
// ESC ! (master select), ESC M / P (12 / 10 characters per inch), ESC 0 /
// 1 / 2, ESC 3 n, ESC A n, ESC + n (line spacing), ESC J n / j n (feeds),
// ESC C (page length), ESC $ and ESC \ (horizontal position), ESC @ (reset).
// Codes that change nothing a page shows (ESC U, ESC 5, ESC x, bit images,
// ...) are consumed with their parameters; an unknown ESC sequence is skipped
// (ESC and the byte after it: ESC 141 is one), never printed. Other control bytes below 32
// do nothing. Bytes 32-255 print as their code-page-437 glyphs, with one
// exception: byte 141 directly followed by a carriage return is that carriage
// return (the program sends "141 CR" as one fixed sequence); anywhere else
// 141 prints its glyph, so a typed name holding it prints as typed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace quorvel {

// Positions and sizes are whole units of 1/1080 inch: every pitch (10, 12,
// 17.14 characters per inch, their double widths) and every line spacing
// (n/216, n/72, n/360 inch) is a whole number of them.
inline constexpr int32_t kUnitsPerInch = 1080;
// The carriage: 80 columns of 1/10 inch.
inline constexpr int32_t kCarriageWidth = 8 * kUnitsPerInch;
inline constexpr int32_t kDefaultPageLength = 11 * kUnitsPerInch;
// How tall the print head prints: 9 dots of 1/72 inch.
inline constexpr int32_t kHeadHeight = 9 * kUnitsPerInch / 72;
// A printout of more pages than this stops there.
inline constexpr size_t kMaxPages = 10000;

enum GlyphStyle : uint8_t { kBold = 1, kUnderline = 2 };

// One character printed: its cell starts at x (from the left end of the
// carriage) and y (from the top of its page) and is `width` wide; `height` is
// the line spacing in force when it was printed, so that box-drawing
// characters of consecutive lines meet.
struct PrintedGlyph {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint8_t byte = ' ';
  uint8_t style = 0;  // GlyphStyle bits
  bool operator==(const PrintedGlyph&) const = default;
};

struct PrintedPage {
  std::vector<PrintedGlyph> glyphs;  // in the order printed
};

struct PrintedPrintout {
  // Every page up to the last one printed on: blank pages between printed
  // ones are kept, form feeds after the last character are not.
  std::vector<PrintedPage> pages;
  // The page length in force at the end (at least one line).
  int32_t pageLength = kDefaultPageLength;
  // True when the printout went past `maxPages` and was cut there.
  bool pageLimitReached = false;
};

// The pages `bytes` print. Any byte string is accepted: a sequence cut off at
// the end is dropped, parameters out of range are clamped; the work is linear
// in the size of `bytes`.
PrintedPrintout interpretPrintout(std::string_view bytes, size_t maxPages = kMaxPages);

// interpretPrintout a page at a time, for printouts too large to hold as
// glyphs: `page` is given each page as it is complete, in order, and the
// result holds no pages.
PrintedPrintout interpretPages(std::string_view bytes,
                               const std::function<void(PrintedPage&)>& page,
                               size_t maxPages = kMaxPages);

}  // namespace quorvel
