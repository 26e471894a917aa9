#include "exchange/transliteration.h"

#include <optional>

#include "console/cp437.h"
#include "exchange/text_encoding.h"

namespace quorvel {
namespace {

// U+00C0 to U+00FF and U+0100 to U+017F by their base letter; '.' where the
// character is no letter or needs more than one (listed below).
constexpr std::string_view kLatin1 =
    "AAAAAA.CEEEEIIIIDNOOOOO.OUUUUY..aaaaaa.ceeeeiiiidnooooo.ouuuuy.y";
constexpr std::string_view kExtendedA =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi..JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo..RrRrRr"
    "SsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct Spelling {
  char32_t ch;
  const char* latin;
};
constexpr Spelling kSpellings[] = {
    {0xC6, "AE"},   {0xE6, "ae"},  {0xDE, "Th"},  {0xFE, "th"},  {0xDF, "ss"},   {0x132, "IJ"},
    {0x133, "ij"},  {0x152, "OE"}, {0x153, "oe"}, {0x218, "S"},  {0x219, "s"},   {0x21A, "T"},
    {0x21B, "t"},   {0x2018, "'"}, {0x2019, "'"}, {0x201A, "'"}, {0x201C, "\""}, {0x201D, "\""},
    {0x201E, "\""}, {0x2013, "-"}, {0x2014, "-"}, {0xB4, "'"},
};

// Cyrillic U+0430 to U+045F in lower case, as passports romanize them.
constexpr const char* kCyrillic[] = {
    "a", "b", "v",  "g",  "d",  "e",  "zh", "z",  "i",  "y",    "k",  "l", "m",  "n", "o",  "p",
    "r", "s", "t",  "u",  "f",  "kh", "ts", "ch", "sh", "shch", "",   "y", "",   "e", "yu", "ya",
    "e", "e", "dj", "gj", "ye", "dz", "i",  "yi", "j",  "lj",   "nj", "c", "kj", "i", "u",  "dz",
};

// Greek U+03AC to U+03CE in lower case.
constexpr const char* kGreek[] = {
    "a", "e", "i", "i", "y", "a", "v", "g", "d", "e",  "z",  "i", "th", "i", "k", "l", "m", "n",
    "x", "o", "p", "r", "s", "s", "t", "y", "f", "ch", "ps", "o", "i",  "y", "o", "y", "o",
};

// The Latin form of a Cyrillic or Greek letter, capitalised for a capital.
std::optional<std::string> romanized(char32_t c) {
  bool capital = false;
  const char* latin = nullptr;
  if (c >= 0x400 && c <= 0x42F) {
    capital = true;
    c = c < 0x410 ? c + 0x50 : c + 0x20;
  }
  if (c >= 0x430 && c <= 0x45F) latin = kCyrillic[c - 0x430];
  if (c == 0x490 || c == 0x491) {
    capital = c == 0x490;
    latin = "g";
  }
  if (c >= 0x391 && c <= 0x3AB) {
    capital = true;
    c += 0x20;
  } else if (c == 0x386 || (c >= 0x388 && c <= 0x38F)) {
    capital = true;
    c = c == 0x386 ? 0x3AC : c <= 0x38A ? c + 0x25 : c + 0x3F;
  } else if (c == 0x390) {
    c = 0x3CA;
  } else if (c == 0x3B0) {
    c = 0x3CB;
  }
  if (c >= 0x3AC && c <= 0x3CE) latin = kGreek[c - 0x3AC];
  if (latin == nullptr) return std::nullopt;
  std::string text = latin;
  if (capital && !text.empty()) text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

bool isCyrillicOrGreek(char32_t c) {
  return (c >= 0x386 && c <= 0x3CE) || (c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491;
}

// The nearest form of a character code page 437 lacks, if there is one.
std::optional<std::string> nearest(char32_t c) {
  for (const Spelling& s : kSpellings) {
    if (s.ch == c) return s.latin;
  }
  if (c >= 0xC0 && c <= 0xFF && kLatin1[c - 0xC0] != '.') return std::string(1, kLatin1[c - 0xC0]);
  if (c >= 0x100 && c <= 0x17F && kExtendedA[c - 0x100] != '.') {
    return std::string(1, kExtendedA[c - 0x100]);
  }
  if (c >= 0x300 && c <= 0x36F) return "";  // a combining accent
  return romanized(c);
}

}  // namespace

std::string transliterated(std::string_view utf8) {
  const std::u32string text = decodeUtf8(utf8);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (i + 1 < text.size() && text[i + 1] >= 0x300 && text[i + 1] <= 0x36F) {
      std::string pair;
      appendUtf8(pair, c);
      appendUtf8(pair, text[i + 1]);
      if (utf8ToCp437(pair)) {  // a letter and an accent code page 437 holds as one letter
        out += pair;
        ++i;
        continue;
      }
    }
    const bool kept = !isCyrillicOrGreek(c) && cp437Byte(c).has_value();
    std::optional<std::string> latin = kept ? std::nullopt : nearest(c);
    if (latin) {
      out += *latin;
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace quorvel
