// The text of files exchanged with other programs: the bytes of a CSV file
// as written by a spreadsheet program or a school's information system, and
// the code-page-437 texts of the data files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class TextEncoding { kUtf8, kWindows1252 };

struct DecodedText {
  std::string utf8;  // the text in UTF-8, without a byte-order mark
  TextEncoding encoding = TextEncoding::kUtf8;
};

// A file's bytes as UTF-8 text: UTF-8 when it starts with the UTF-8
// byte-order mark or is valid UTF-8 throughout, Windows-1252 otherwise.
// Throws Failure naming `fileName` for a file that is no text: one with a
// NUL byte or a UTF-16 or UTF-32 byte-order mark.
DecodedText decodeText(std::string_view bytes, const std::string& fileName);

// The code-page-437 form of UTF-8 text; a letter followed by a combining
// accent counts as the accented letter. `unmappable` (when given) receives
// the first character without such a form, as a Unicode code point (control
// characters have none); the result is then empty.
std::optional<std::string> utf8ToCp437(std::string_view utf8, char32_t* unmappable = nullptr);

// The code points of valid UTF-8 text. REQUIRES: `utf8` is valid UTF-8.
std::u32string decodeUtf8(std::string_view utf8);

// "U+00E9 (é)"-style name of a character, for messages.
std::string describeCharacter(char32_t ch);

}  // namespace quorvel
