#include "exchange/csv.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(parseCsv("", "f.csv"), Records{});
}

TEST(ParseCsv, AQuoteNeverClosedIsRefusedNamingItsRecord) {
  try {
    parseCsv("a,b\r\n1,2\r\n\"open,3\r\n4,5\r\n", "list.csv");
    FAIL() << "no failure";
  } catch (const Failure& e) {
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
    EXPECT_EQ(parseCsv(csvField(t) + "\r\n", "f"), Records{{t}}) << t;
  }
}

TEST(GuardedText, KeepsFormulasFromRunning) {
  for (const char* t : {"=HYPERLINK(\"x\")", "+1", "-2", "@SUM(A1)", "\tx", "\rx"}) {
    EXPECT_EQ(guardedText(t), std::string("'") + t);
    EXPECT_EQ(unguardedText(guardedText(t)), t);
  }
  for (const char* t : {"SMITH", "", "'quoted", "1-2", "a=b"}) {
    EXPECT_EQ(guardedText(t), t);
    EXPECT_EQ(unguardedText(t), t);
  }
}

TEST(DecodeText, TellsUtf8FromWindows1252) {
  // "Zoë" with and without a byte-order mark, then in Windows-1252 with
  // curly quotes and a euro sign (bytes 0x93, 0x94, 0x80).
  EXPECT_EQ(decodeText("\xEF\xBB\xBFZo\xC3\xAB", "f").utf8, "Zo\xC3\xAB");
  EXPECT_EQ(decodeText("Zo\xC3\xAB", "f").encoding, TextEncoding::kUtf8);
  const DecodedText latin = decodeText("Zo\xEB \x93q\x94 \x80", "f");
  EXPECT_EQ(latin.encoding, TextEncoding::kWindows1252);
  EXPECT_EQ(latin.utf8, "Zo\xC3\xAB \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC");
  // An undefined Windows-1252 byte becomes the replacement character.
  EXPECT_EQ(decodeText("a\x81", "f").utf8, "a\xEF\xBF\xBD");
  // A cut UTF-8 sequence, an overlong one and a surrogate are not UTF-8.
  EXPECT_EQ(decodeText("\xC3", "f").encoding, TextEncoding::kWindows1252);
  EXPECT_EQ(decodeText("\xC0\xAF", "f").encoding, TextEncoding::kWindows1252);
  EXPECT_EQ(decodeText("\xED\xA0\x80", "f").encoding, TextEncoding::kWindows1252);
}

TEST(DecodeText, RefusesWhatIsNoText) {
  using namespace std::string_literals;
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
  char32_t bad = 0;
  EXPECT_EQ(utf8ToCp437("Zo\xC3\xAB \xC5\x81"
                        "ukasz",
                        &bad),
            std::nullopt);  // Ł
  EXPECT_EQ(bad, U'\u0141');
  EXPECT_EQ(utf8ToCp437("x\xCC\x81", &bad), std::nullopt);  // no such letter
  EXPECT_EQ(bad, U'\u0301');
  EXPECT_EQ(utf8ToCp437("a\nb", &bad), std::nullopt);
  EXPECT_EQ(bad, U'\n');
  EXPECT_EQ(describeCharacter(U'\u0141'), "U+0141 (\xC5\x81)");
  EXPECT_EQ(describeCharacter(U'\n'), "U+000A (a line break)");
  EXPECT_EQ(describeCharacter(U'\u20AC'), "U+20AC (\xE2\x82\xAC)");
}

}  // namespace
}  // namespace quorvel
