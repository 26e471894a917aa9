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

}  // namespace quorvel
