// The text of files exchanged with other programs: the bytes of a CSV file
// as written by a spreadsheet program or a school's information system, and
// the code-page-437 texts of the data files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct DecodedText {
  std::string utf8;                // the text in UTF-8, without a byte-order mark
  std::string encoding = "UTF-8";  // what it was read as: "Windows-1250"
  // How that was chosen, for the summary: "" for UTF-8, "named",
  // "guessed from its letters".
  std::string how;
};

// A file's bytes as UTF-8 text. With an `encoding` named (any name iconv
// knows), the bytes are read as that. Otherwise: UTF-8 when they start with
// the UTF-8 byte-order mark or are valid UTF-8 throughout; else the code
// page guessEncoding tells. Throws Failure naming `fileName` for a file that
// is no text (a NUL byte, a UTF-16 or UTF-32 byte-order mark), that is not
// text of the encoding named, or whose encoding cannot be told (saying so
// and how to name it).
DecodedText decodeText(std::string_view bytes, const std::string& fileName,
                       const std::string& encoding = "");

// The code-page-437 form of UTF-8 text; a letter followed by a combining
// accent counts as the accented letter. `unmappable` (when given) receives
// the first character without such a form, as a Unicode code point (control
// characters have none); the result is then empty.
std::optional<std::string> utf8ToCp437(std::string_view utf8, char32_t* unmappable = nullptr);

// The code points of valid UTF-8 text. REQUIRES: `utf8` is valid UTF-8.
std::u32string decodeUtf8(std::string_view utf8);

// Appends the UTF-8 form of `ch` to `out`.
void appendUtf8(std::string& out, char32_t ch);

// "U+00E9 (é)"-style name of a character, for messages.
std::string describeCharacter(char32_t ch);

}  // namespace quorvel
