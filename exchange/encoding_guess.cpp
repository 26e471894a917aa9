#include "exchange/encoding_guess.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "base/failure.h"
#include "exchange/text_encoding.h"

namespace quorvel {

std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& iconvName) {
  iconv_t cd = iconv_open("UTF-8", iconvName.c_str());
  if (cd ==
      reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr): iconv's failure value
    throw Failure("there is no encoding named \"" + iconvName +
                  "\" (names such as windows-1250, iso-8859-2, macintosh, cp850 are known)");
  }
  std::string out(bytes.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());  // iconv's interface; it does not write
  size_t inLeft = bytes.size();
  size_t done = 0;
  bool ok = true;
  while (inLeft > 0) {
    char* to = out.data() + done;
    size_t outLeft = out.size() - done;
    const size_t result = iconv(cd, &in, &inLeft, &to, &outLeft);
    done = out.size() - outLeft;
    if (result != static_cast<size_t>(-1)) break;
    if (errno != E2BIG) {  // EILSEQ, EINVAL: not text of this encoding
      ok = false;
      break;
    }
    out.resize(out.size() * 2);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(done);
  return out;
}

namespace {

enum class Script { kNone, kLatin, kCyrillic, kGreek };

bool isLatinLetter(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

Script scriptOf(char32_t c) {
  if (isLatinLetter(c)) return Script::kLatin;
  if ((c >= 0x400 && c <= 0x45F) || c == 0x490 || c == 0x491) return Script::kCyrillic;
  if ((c >= 0x386 && c <= 0x3CE && c != 0x387)) return Script::kGreek;
  return Script::kNone;
}

// Upper-case letters among those scriptOf knows (Latin only up to Latin
// Extended-A, where the pairs follow a rule by ranges).
bool isUpper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;
  if (c >= 0x100 && c <= 0x137) return c % 2 == 0;
  if (c >= 0x139 && c <= 0x148) return c % 2 == 1;
  if (c >= 0x14A && c <= 0x177) return c % 2 == 0;
  if (c == 0x178) return true;
  if (c >= 0x179 && c <= 0x17E) return c % 2 == 1;
  if (c >= 0x400 && c <= 0x42F) return true;
  if (c == 0x490) return true;
  return c == 0x386 || (c >= 0x388 && c <= 0x3AB);
}

char32_t lowerCase(char32_t c) {
  if (!isUpper(c)) return c;
  if (c < 0x80 || (c >= 0xC0 && c <= 0xDE)) return c + 0x20;
  if (c == 0x178) return 0xFF;
  if (c < 0x180 || c == 0x490) return c + 1;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x391 && c <= 0x3AB) return c + 0x20;
  return c;  // Greek capitals with a tonos: their own letters for this purpose
}

// Characters that stand beside letters in names and titles: the no-break
// space, apostrophes, quotes, dashes.
bool isNamePunctuation(char32_t c) {
  return c == 0xA0 || c == 0x2019 || c == 0x2018 || c == 0x201C || c == 0x201D || c == 0x2013 ||
         c == 0x2014 || c == 0xB4;
}

// The accented letters (in lower case) of the languages whose names a
// class list in a single-byte code page holds.
const std::vector<std::u32string> kAlphabets = {
    U"äöüß",               // German
    U"àâæçéèêëîïôœùûüÿ",   // French
    U"áéíñóúü",            // Spanish
    U"áâãàçéêíóôõú",       // Portuguese
    U"àèéìíîòóùú",         // Italian
    U"áéëíïóöúü",          // Dutch
    U"æøåéóòô",            // Danish, Norwegian
    U"åäöé",               // Swedish, Finnish
    U"áðéíóúýþæö",         // Icelandic
    U"ąćęłńóśźż",          // Polish
    U"áčďéěíňóřšťúůýž",    // Czech
    U"áäčďéíĺľňóôŕšťúýž",  // Slovak
    U"áéíóöőúüű",          // Hungarian
    U"čćđšž",              // Croatian, Slovene, Bosnian
    U"ăâîşţșț",            // Romanian
    U"çğıöşü",             // Turkish
};

// How far a reading is from names: the sum of its faults, each weighted.
class Doubt {
 public:
  void add(std::u32string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char32_t c = text[i];
      const char32_t before = i > 0 ? text[i - 1] : 0,
                     after = i + 1 < text.size() ? text[i + 1] : 0;
      if (scriptOf(c) != Script::kNone) {
        letterInWord(c, before, after);
      } else if (c >= 0x80 && !isNamePunctuation(c)) {
        // A symbol: stuck to a letter it is a letter read wrongly.
        const bool stuck = scriptOf(before) != Script::kNone || scriptOf(after) != Script::kNone;
        doubt_ += c < 0xA0 ? 100 : stuck ? 10 : 1;
      }
      if (scriptOf(c) == Script::kNone) endWord();
    }
    endWord();
  }

  int total() const {
    size_t uncovered = lettersSeen_.size();
    for (const std::u32string& alphabet : kAlphabets) {
      size_t missing = 0;
      for (char32_t c : lettersSeen_) missing += alphabet.find(c) == std::u32string::npos;
      uncovered = std::min(uncovered, missing);
    }
    return doubt_ + 2 * static_cast<int>(uncovered);
  }

 private:
  void letterInWord(char32_t c, char32_t before, char32_t after) {
    const Script script = scriptOf(c);
    if (c < 0x80) {
      ++asciiInWord_;
    } else if (script == Script::kLatin) {
      ++accentedInWord_;
      lettersSeen_.insert(lowerCase(c));
    }
    if (c < 0x80) return;
    for (char32_t n : {before, after}) {
      const Script other = scriptOf(n);
      if (other != Script::kNone && other != script) doubt_ += 10;  // mixed scripts
    }
    // Upper case after a lower-case letter, or lower case between capitals.
    const bool lowerBefore = scriptOf(before) != Script::kNone && !isUpper(before);
    if (isUpper(c) && lowerBefore) doubt_ += 3;
    if (!isUpper(c) && isUpper(before) && isUpper(after) && c != 0xDF) doubt_ += 3;
  }
  void endWord() {
    if (accentedInWord_ >= 2 && accentedInWord_ > asciiInWord_) doubt_ += 5;
    accentedInWord_ = asciiInWord_ = 0;
  }

  int doubt_ = 0;
  int accentedInWord_ = 0, asciiInWord_ = 0;
  std::set<char32_t> lettersSeen_;
};

struct Candidate {
  const char* name;
  const char* iconvName;
};
// In the order a tie is settled: the most common first.
constexpr Candidate kCandidates[] = {
    {"Windows-1252", "WINDOWS-1252"},
    {"Windows-1250", "WINDOWS-1250"},
    {"Windows-1251", "WINDOWS-1251"},
    {"MacRoman", "MACINTOSH"},
};

// A doubt at which a reading is no longer names: a symbol stuck to a letter
// or a word of mixed scripts.
constexpr int kImplausible = 10;

}  // namespace

EncodingGuess guessEncoding(std::string_view bytes) {
  EncodingGuess guess;
  for (const Candidate& c : kCandidates) {
    std::optional<std::string> utf8 = convertToUtf8(bytes, c.iconvName);
    if (!utf8) continue;
    Doubt doubt;
    doubt.add(decodeUtf8(*utf8));
    guess.readings.push_back({c.name, std::move(*utf8), doubt.total()});
  }
  std::stable_sort(
      guess.readings.begin(), guess.readings.end(),
      [](const EncodingReading& a, const EncodingReading& b) { return a.doubt < b.doubt; });
  if (guess.readings.empty() || guess.readings[0].doubt >= kImplausible) return guess;
  const EncodingReading& best = guess.readings[0];
  guess.told = true;
  for (size_t i = 1; i < guess.readings.size(); ++i) {
    const EncodingReading& other = guess.readings[i];
    if (other.doubt == best.doubt && other.utf8 != best.utf8 && best.name != "Windows-1252") {
      guess.told = false;
    }
  }
  return guess;
}

std::pair<std::string, std::string> firstDifferingWords(std::string_view a, std::string_view b) {
  const std::u32string x = decodeUtf8(a), y = decodeUtf8(b);
  const size_t n = std::min(x.size(), y.size());
  size_t at = 0;
  while (at < n && x[at] == y[at]) ++at;
  if (at == n && x.size() == y.size()) return {};
  const auto separates = [](char32_t c) {
    return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\n' || c == '\r' || c == '"';
  };
  size_t begin = at;
  while (begin > 0 && !separates(x[begin - 1])) --begin;
  const auto wordAt = [&](const std::u32string& s) {
    size_t end = at;
    while (end < s.size() && !separates(s[end])) ++end;
    std::string word;
    for (size_t i = begin; i < end; ++i) appendUtf8(word, s[i]);
    return word;
  };
  return {wordAt(x), wordAt(y)};
}

}  // namespace quorvel
