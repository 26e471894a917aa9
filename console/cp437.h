// Code page 437, the PC character set of the screen, the keyboard, the data
// files and the printer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The glyph a PC shows for `byte`, as a Unicode code point.
char32_t cp437Glyph(uint8_t byte);
// The byte of a typed character; empty when code page 437 has none (control
// characters have none).
std::optional<uint8_t> cp437Byte(char32_t ch);
// PC bytes as the UTF-8 text of their glyphs.
std::string cp437ToUtf8(std::string_view bytes);

// For a terminal that cannot show every glyph (a locale that is not
// UTF-8): the letter of the VT100 line-drawing set (the alternate character
// set of terminfo's acsc) that draws `byte`, for the box lines (double ones
// drawn single) and the blocks and shades; empty for the other bytes.
std::optional<char> cp437LineDrawing(uint8_t byte);
// The printable ASCII character nearest to `byte`'s glyph: the letter
// itself for ASCII, the plain letter for an accented one (e for e acute),
// a look-alike for the rest (+ - | for box lines, # for blocks).
char cp437PlainCharacter(uint8_t byte);

}  // namespace quorvel
