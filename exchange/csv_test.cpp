/*
 * Checks CSV text on its way in and out: bytes decoded to UTF-8, text split into records, fields
 * quoted and guarded for writing, and text mapped to code page 437. The tests share no state;
 * inCodePage makes the input for the encoding guess. Refusals are checked by the wording of the
 * Failure, so a message changed in the code must be changed here too.
 */
#include "exchange/csv.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include "base/failure.h"
#include "exchange/text_encoding.h"

namespace quorvel {
namespace {

using Records = std::vector<CsvRecord>;

TEST(ParseCsv, ReadsQuotingAndLineEndsAsRfc4180HasThem) {
  struct Case {
    const char* text;
    Records records;
  };
  // A lone CR ends a record as well, a blank line is a record of one empty field, and a comma at
  // the very end leaves an empty last field. Text after a closing quote joins the field, so "ab"c
  // reads as abc. In the last case the first record has a comma, so its semicolon stays text.
  const std::vector<Case> cases = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"\"O'NEIL, JR\",x\r\n", {{"O'NEIL, JR", "x"}}},
      {"\"say \"\"hi\"\"\",2\n", {{"say \"hi\"", "2"}}},
      {"\"two\r\nlines\",3\r\nnext,4\r\n", {{"two\r\nlines", "3"}, {"next", "4"}}},
      {"a,,c,\n", {{"a", "", "c", ""}}},
      {"a,b,", {{"a", "b", ""}}},
      {"\n\nx\n", {{""}, {""}, {"x"}}},
      {"\"\"\n", {{""}}},
      {"ab\"c,d\n", {{"ab\"c", "d"}}},
      {"\"ab\"c,d\n", {{"abc", "d"}}},
      {"a;b;c\r\n1;\"2;3\";4\r\n", {{"a", "b", "c"}, {"1", "2;3", "4"}}},
      {"a\tb\n1\t2\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b;c\n", {{"a", "b;c"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseCsv(c.text, "f.csv"), c.records) << c.text;
  }
  // No text gives no records, unlike a blank line, which gives one.
  EXPECT_EQ(parseCsv("", "f.csv"), Records{});
}

TEST(ParseCsv, AQuoteNeverClosedIsRefusedNamingItsRecord) {
  try {
    parseCsv("a,b\r\n1,2\r\n\"open,3\r\n4,5\r\n", "list.csv");
    FAIL() << "no failure";
  } catch (const Failure& e) {
    // Record 3 is where the quote opens; the lines after it are swallowed by the open field. Both
    // sides are C strings, so STREQ is needed to compare the text and not the pointers.
    EXPECT_STREQ(e.what(), "list.csv: record 3 has a quote that is not closed");
  }
}

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(csvField("plain"), "plain");
  EXPECT_EQ(csvField(""), "");
  EXPECT_EQ(csvField("a,b"), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(csvField(" padded"), "\" padded\"");
  // Whatever it writes reads back as it was.
  for (const char* t : {"a,b", "x\"y", "l1\r\nl2", " s ", "=1+2", "'"}) {
    // The line end is added here because csvField writes the field alone. The last two texts show
    // that quoting adds no apostrophe: that is left to guardedText.
    EXPECT_EQ(parseCsv(csvField(t) + "\r\n", "f"), Records{{t}}) << t;
  }
}

TEST(GuardedText, KeepsFormulasFromRunning) {
  for (const char* t : {"=HYPERLINK(\"x\")", "+1", "-2", "@SUM(A1)", "\tx", "\rx"}) {
    EXPECT_EQ(guardedText(t), std::string("'") + t);
    EXPECT_EQ(unguardedText(guardedText(t)), t);
  }
  // An apostrophe the text already had must survive reading back: "'quoted" keeps its own, since
  // no formula character follows it.
  for (const char* t : {"SMITH", "", "'quoted", "1-2", "a=b"}) {
    EXPECT_EQ(guardedText(t), t);
    EXPECT_EQ(unguardedText(t), t);
  }
}

// The bytes of UTF-8 `text` in the code page `iconvName`, as a spreadsheet
// program on a computer of that code page saves them.
std::string inCodePage(const std::string& text, const char* iconvName) {
  iconv_t cd = iconv_open(iconvName, "UTF-8");
  // A single-byte code page needs no more bytes than UTF-8 does, so the size of the input is room
  // enough; the unused end is cut off below.
  std::string out(text.size(), '\0');
  char* in = const_cast<char*>(text.data());
  char* to = out.data();
  size_t inLeft = text.size(), outLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &to, &outLeft), static_cast<size_t>(-1)) << iconvName;
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

TEST(DecodeText, TellsTheCodePageOfANameListFromItsLetters) {
  struct Case {
    const char* language;
    std::string names;  // UTF-8
    const char* codePage;
    const char* expected;
  };
  // Each list must hold letters that tell its code page from the others. The capital L with stroke
  // in the Polish list is byte 0xA3, a pound sign in Windows-1252, and a symbol stuck to a letter
  // adds 10 to the doubt. The short Spanish list is closer: Windows-1252 reads it with doubt 0,
  // while Windows-1250 turns the n with tilde into an n with acute, which no one alphabet holds
  // together with the accented i, so its doubt is 2.
  const std::vector<Case> cases = {
      {"German, Spanish, French",
       "M\u00FCller,Zo\u00EB\nN\u00FA\u00F1ez,Jos\u00E9\n"
       "Fran\u00E7ois,Beno\u00EEt\n",
       "WINDOWS-1252", "Windows-1252"},
      {"Spanish, also Polish letters in Windows-1250", "Pe\u00F1a,Mar\u00EDa\n", "WINDOWS-1252",
       "Windows-1252"},
      {"Polish", "\u0141ukasz,Wi\u015Bniewski\nPawe\u0142,W\u00F3jcik\nZofia,D\u0105browska\n",
       "WINDOWS-1250", "Windows-1250"},
      {"Czech", "Dvo\u0159\u00E1k,Anton\u00EDn\nJi\u0159\u00ED,\u010Capek\n", "WINDOWS-1250",
       "Windows-1250"},
      {"Russian",
       "\u0414\u0438\u043C\u0430,\u041F\u0435\u0442\u0440\u043E\u0432\n"
       "\u041E\u043B\u044C\u0433\u0430,\u0418\u0432\u0430\u043D\u043E\u0432\u0430\n",
       "WINDOWS-1251", "Windows-1251"},
      {"Mac, German and French", "M\u00FCller,Zo\u00EB\nJos\u00E9,Fran\u00E7ois\n", "MACINTOSH",
       "MacRoman"},
  };
  for (const Case& c : cases) {
    const DecodedText text = decodeText(inCodePage(c.names, c.codePage), "f");
    EXPECT_EQ(text.encoding, c.expected) << c.language;
    EXPECT_EQ(text.how, "guessed from its letters") << c.language;
    // The guess must also convert back to the very text the bytes were made from.
    EXPECT_EQ(text.utf8, c.names) << c.language;
  }
  // UTF-8, with its mark or without; curly quotes and the euro sign.
  EXPECT_EQ(decodeText("\xEF\xBB\xBFZo\xC3\xAB", "f").utf8, "Zo\xC3\xAB");
  EXPECT_EQ(decodeText("Zo\xC3\xAB", "f").encoding, "UTF-8");
  // Windows-1252 and Windows-1250 read these bytes alike. The euro sign stands apart from letters,
  // so it adds only 1 to the doubt, well under the 10 that rules a reading out.
  EXPECT_EQ(decodeText("Zo\xEB \x93q\x94 \x80", "f").utf8,
            "Zo\xC3\xAB \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC");
  // A cut UTF-8 sequence, an overlong one and a surrogate are not UTF-8.
  for (const char* bytes : {"Zo\xC3", "\xC0\xAF", "\xED\xA0\x80"})
    EXPECT_NE(decodeText(bytes, "f").encoding, "UTF-8") << bytes;
  // A code page named.
  const DecodedText named = decodeText("\xA3ukasz,\xB1", "f", "ISO-8859-2");
  // The named encoding decides here: 0xA3 is a letter in ISO-8859-2 but a pound sign in
  // Windows-1252.
  EXPECT_EQ(named.utf8, "\xC5\x81ukasz,\xC4\x85");
  EXPECT_EQ(named.encoding, "ISO-8859-2");
  EXPECT_EQ(named.how, "named");
}

TEST(DecodeText, RefusesAnEncodingItCannotTell) {
  // In MacRoman the second odd byte, 0xA7, is a German sharp s and raises no doubt, but 0xA4 is a
  // section sign stuck to letters. Its 10 alone reaches kImplausible, so even the best reading is
  // refused.
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Symbols inside every word, whatever the code page.
      {"Na\xA4me,Wo\xA7rd\n",
       "f: its encoding cannot be told (it is not UTF-8, and reads as no code page tried: "
       "Windows-1252, Windows-1250, Windows-1251, MacRoman); save it as CSV UTF-8, or name its "
       "encoding with --encoding NAME (for example --encoding windows-1250)"},
  };
  for (const auto& [bytes, message] : cases) {
    try {
      decodeText(bytes, "f");
      // ADD_FAILURE lets the remaining cases run, where FAIL would leave the test.
      ADD_FAILURE() << message;
    } catch (const Failure& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  for (const auto& [encoding, message] : std::vector<std::pair<std::string, std::string>>{
           {"NO-SUCH-CODE", "there is no encoding named \"NO-SUCH-CODE\""},
           {"UTF-8", "f: is not UTF-8 text"}}) {
    try {
      // 0xFF occurs in no valid UTF-8, so naming UTF-8 must fail and not fall back to a guess.
      decodeText("a\xFF", "f", encoding);
      ADD_FAILURE() << encoding;
    } catch (const Failure& e) {
      // Only a part is looked for, since the message for an unknown name goes on to list examples.
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

TEST(DecodeText, RefusesWhatIsNoText) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, at which a plain literal would be cut when made into a
  // string. The first literal is split because the letter a would otherwise be read as one more
  // hex digit of the escape before it. In the last case the UTF-8 mark settles the encoding, so
  // the bad byte after it is an error and no reason to try code pages.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\xFF\xFE"
       "a\0"s,
       "f: is UTF-16 or UTF-32 text; save it as CSV in UTF-8"},
      {"\xFE\xFF\0a"s, "f: is UTF-16 or UTF-32 text; save it as CSV in UTF-8"},
      {"PK\3\4\0\0"s, "f: is not a CSV file"},
      {"\xEF\xBB\xBF\xC3("s, "f: starts as UTF-8 but is not valid UTF-8"},
  };
  for (const auto& [bytes, message] : cases) {
    try {
      decodeText(bytes, "f");
      ADD_FAILURE() << message;
    } catch (const Failure& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(Utf8ToCp437, MapsTheGlyphsOfTheCodePageAndNamesTheFirstItLacks) {
  // Accented letters, the pound and yen signs, box and block glyphs, Greek.
  EXPECT_EQ(utf8ToCp437("\xC3\xA9\xC3\x89\xC3\xB1\xC3\x91\xC3\xBC\xC2\xA3\xC2\xA5"),
            "\x82\x90\xA4\xA5\x81\x9C\x9D");
  EXPECT_EQ(utf8ToCp437("\xE2\x95\x90\xE2\x96\x88\xCE\xB1\xC3\x9F"), "\xCD\xDB\xE0\xE1");
  EXPECT_EQ(utf8ToCp437("O'NEIL, JR"), "O'NEIL, JR");
  // Decomposed letters: e and a combining acute, N and a combining tilde.
  EXPECT_EQ(utf8ToCp437("Rene\xCC\x81 N\xCC\x83"), "Ren\x82 \xA5");
  // On refusal the result is empty and this holds the first character without a glyph.
  char32_t bad = 0;
  EXPECT_EQ(utf8ToCp437("Zo\xC3\xAB \xC5\x81"
                        "ukasz",
                        &bad),
            std::nullopt);  // Ł
  EXPECT_EQ(bad, U'\u0141');
  // The x alone would map; it is the combining accent that is reported, as the two make no single
  // letter.
  EXPECT_EQ(utf8ToCp437("x\xCC\x81", &bad), std::nullopt);  // no such letter
  EXPECT_EQ(bad, U'\u0301');
  EXPECT_EQ(utf8ToCp437("a\nb", &bad), std::nullopt);
  EXPECT_EQ(bad, U'\n');
  EXPECT_EQ(describeCharacter(U'\u0141'), "U+0141 (\xC5\x81)");
  // A line break is described in words, since printed as itself it would split the message.
  EXPECT_EQ(describeCharacter(U'\n'), "U+000A (a line break)");
  EXPECT_EQ(describeCharacter(U'\u20AC'), "U+20AC (\xE2\x82\xAC)");
}

}  // namespace
}  // namespace quorvel
