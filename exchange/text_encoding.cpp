/*
 * Turns the bytes of a CSV file into UTF-8 and UTF-8 into code page 437. decodeText tries the
 * certain signs first (a named encoding, byte-order marks, NUL bytes, valid UTF-8) and falls back
 * on guessEncoding only when they settle nothing. sequenceLength is the one UTF-8 parser, shared
 * by the validity check and by decodeUtf8, so both agree on what a character is. utf8ToCp437 works
 * on the decoded code points, where a letter and its accent are neighbours.
 */
#include "exchange/text_encoding.h"

#include <cstdint>
#include <cstdio>

#include "base/failure.h"
#include "console/cp437.h"
#include "exchange/encoding_guess.h"

namespace quorvel {
namespace {

// The length of the UTF-8 sequence at `at`, 0 when it is not one (a stray
// continuation byte, a cut or overlong sequence, a surrogate, beyond U+10FFFF).
size_t sequenceLength(std::string_view s, size_t at, char32_t* code) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  size_t length;
  char32_t u;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // Lead bytes 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    length = 2, u = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, u = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, u = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > s.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    u = (u << 6) | (byte(at + i) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 would decode to 0 in three bytes, and F4
  // 90 80 80 to 0x110000.
  if ((length == 3 && u < 0x800) || (length == 4 && (u < 0x10000 || u > 0x10FFFF)) ||
      (u >= 0xD800 && u <= 0xDFFF)) {
    return 0;
  }
  *code = u;
  return length;
}

bool validUtf8(std::string_view s) {
  char32_t u;
  for (size_t at = 0; at < s.size();) {
    size_t n = sequenceLength(s, at, &u);
    if (n == 0) return false;
    at += n;
  }
  return true;
}

// Letters written as a base letter and a combining accent (as some systems
// write them), composed into the one character code page 437 has.
struct Composition {
  char32_t base, mark, composed;
};
constexpr Composition kCompositions[] = {
    {'C', 0x327, 0xC7}, {'u', 0x308, 0xFC}, {'e', 0x301, 0xE9}, {'a', 0x302, 0xE2},
    {'a', 0x308, 0xE4}, {'a', 0x300, 0xE0}, {'a', 0x30A, 0xE5}, {'c', 0x327, 0xE7},
    {'e', 0x302, 0xEA}, {'e', 0x308, 0xEB}, {'e', 0x300, 0xE8}, {'i', 0x308, 0xEF},
    {'i', 0x302, 0xEE}, {'i', 0x300, 0xEC}, {'A', 0x308, 0xC4}, {'A', 0x30A, 0xC5},
    {'E', 0x301, 0xC9}, {'o', 0x302, 0xF4}, {'o', 0x308, 0xF6}, {'o', 0x300, 0xF2},
    {'u', 0x302, 0xFB}, {'u', 0x300, 0xF9}, {'y', 0x308, 0xFF}, {'O', 0x308, 0xD6},
    {'U', 0x308, 0xDC}, {'a', 0x301, 0xE1}, {'i', 0x301, 0xED}, {'o', 0x301, 0xF3},
    {'u', 0x301, 0xFA}, {'n', 0x303, 0xF1}, {'N', 0x303, 0xD1},
};

// Zero stands for no composition, which is unambiguous because no table entry composes to it.
char32_t composed(char32_t base, char32_t mark) {
  for (const Composition& c : kCompositions) {
    if (c.base == base && c.mark == mark) return c.composed;
  }
  return 0;
}

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

DecodedText decodeText(std::string_view bytes, const std::string& fileName,
                       const std::string& encoding) {
  using namespace std::string_view_literals;
  if (!encoding.empty()) {
    std::optional<std::string> utf8 = convertToUtf8(bytes, encoding);
    if (!utf8) failFile(fileName, "is not " + encoding + " text");
    // A mark at the start of the source survives conversion as these three bytes and would
    // otherwise become part of the first cell.
    if (startsWith(*utf8, "\xEF\xBB\xBF"sv)) utf8->erase(0, 3);
    return {std::move(*utf8), encoding, "named"};
  }
  // FF FE also begins the little-endian UTF-32 mark, so three prefixes cover all four marks. This
  // comes before the NUL test, since such text is usually full of NUL bytes and would get the less
  // helpful message.
  if (startsWith(bytes, "\xFF\xFE"sv) || startsWith(bytes, "\xFE\xFF"sv) ||
      startsWith(bytes, "\0\0\xFE\xFF"sv)) {
    failFile(fileName, "is UTF-16 or UTF-32 text; save it as CSV in UTF-8");
  }
  // NUL is valid UTF-8, so validUtf8 would let it through.
  if (bytes.find('\0') != std::string_view::npos) failFile(fileName, "is not a CSV file");
  if (startsWith(bytes, "\xEF\xBB\xBF"sv)) {
    bytes.remove_prefix(3);
    if (!validUtf8(bytes)) failFile(fileName, "starts as UTF-8 but is not valid UTF-8");
    return {std::string(bytes), "UTF-8", ""};
  }
  if (validUtf8(bytes)) return {std::string(bytes), "UTF-8", ""};
  EncodingGuess guess = guessEncoding(bytes);
  const std::string howToName =
      "save it as CSV UTF-8, or name its encoding with --encoding NAME (for example "
      "--encoding windows-1250)";
  if (guess.readings.empty()) {
    failFile(fileName, "is neither UTF-8 nor a code page it could be; " + howToName);
  }
  if (!guess.told) {
    std::string why;
    // Equal doubt in the first two readings means a tie, and the message then shows a word on
    // which they differ, so that the user can see which encoding is right.
    if (guess.readings.size() > 1 && guess.readings[1].doubt == guess.readings[0].doubt) {
      const auto [a, b] = firstDifferingWords(guess.readings[0].utf8, guess.readings[1].utf8);
      why = " (it reads \"" + a + "\" as " + guess.readings[0].name + " and \"" + b + "\" as " +
            guess.readings[1].name + ")";
    } else {
      why =
          " (it is not UTF-8, and reads as no code page tried: Windows-1252, Windows-1250, "
          "Windows-1251, MacRoman)";
    }
    failFile(fileName, "its encoding cannot be told" + why + "; " + howToName);
  }
  return {std::move(guess.readings[0].utf8), guess.readings[0].name, "guessed from its letters"};
}

// The lead byte carries the top bits and each later byte six more: U+00E9 gives 0xC0 | 3 and 0x80
// | 0x29, that is C3 A9. The value is not checked, so callers must pass a real code point.
void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

std::u32string decodeUtf8(std::string_view utf8) {
  std::u32string out;
  char32_t u = 0;
  for (size_t at = 0; at < utf8.size();) {
    size_t n = sequenceLength(utf8, at, &u);
    if (n == 0) {  // not reached for valid text; keeps the loop finite
      u = 0xFFFD;
      n = 1;
    }
    out += u;
    at += n;
  }
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view utf8, char32_t* unmappable) {
  std::string out;
  out.reserve(utf8.size());
  const std::u32string text = decodeUtf8(utf8);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (i + 1 < text.size()) {
      // Composing comes before the lookup, as the code page has no combining accents: 'e' and
      // U+0301 become U+00E9 and use up both characters. A pair not in the table is left alone,
      // and its accent is then looked up by itself.
      if (char32_t c = composed(u, text[i + 1])) {
        u = c;
        ++i;
      }
    }
    std::optional<uint8_t> b = cp437Byte(u);
    if (!b) {
      if (unmappable != nullptr) *unmappable = u;
      return std::nullopt;
    }
    out += static_cast<char>(*b);
  }
  return out;
}

std::string describeCharacter(char32_t ch) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(ch));
  std::string text = code;
  if (ch == '\n' || ch == '\r') return text + " (a line break)";
  if (ch == '\t') return text + " (a tab)";
  // Control characters, including DEL and 0x80 to 0x9F, and the replacement character are named by
  // code alone, since printing them would show nothing useful or upset the terminal.
  if (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0) && ch != 0xFFFD) {
    text += " (";
    appendUtf8(text, ch);
    text += ")";
  }
  return text;
}

}  // namespace quorvel
