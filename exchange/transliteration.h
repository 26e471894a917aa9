// Names in letters the PC character set lacks written in the nearest letters
// it holds, for `--transliterate`: "Łukasz" as "Lukasz", "Дима" as "Dima".
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// `utf8` with each character that code page 437 lacks replaced by its
// nearest Latin letters (accents dropped, "ø" as "o", "Œ" as "OE"), every
// Cyrillic and Greek letter written in Latin letters (Russian, Ukrainian,
// Serbian and Greek as passports romanize them), typographic apostrophes,
// quotes and dashes as the plain ones, and a combining accent without a
// precomposed form dropped. A letter followed by a combining accent that
// code page 437 holds as one letter is kept. Characters with no nearer form
// are left as they are. REQUIRES: `utf8` is valid UTF-8.
std::string transliterated(std::string_view utf8);

}  // namespace quorvel
