/*
 * Feeds short streams of printer codes to the interpreter and compares the pages that come out:
 * where glyphs land, how wide and tall they are, their style, and where pages break. The
 * table-driven tests go through firstPage and placed, which flatten the first page into text such
 * as "A@0,0 B@108,0", while other tests read the glyph fields directly. One test takes pages
 * through a callback instead of from the returned printout. The last test feeds truncated, extreme
 * and pseudo-random streams and checks that the page limit and the carriage bounds hold.
 */
#include "printout/escp.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

using namespace std::string_literals;

// Lengths are whole units of 1/1080 inch, so pitches add up without rounding: 1080/10 is 108,
// 1080*7/120 is 63 and 1080/6 is 180.
constexpr int32_t kPica = 108;      // 1/10 inch
constexpr int32_t kCondensed = 63;  // 7/120 inch
constexpr int32_t kLine = 180;      // 1/6 inch

// Where each printed character of the first page is, as "c@x,y".
std::string placed(const PrintedPage& page) {
  std::string out;
  for (const PrintedGlyph& g : page.glyphs) {
    if (!out.empty()) out += ' ';
    out += static_cast<char>(g.byte);
    out += "@" + std::to_string(g.x) + "," + std::to_string(g.y);
  }
  return out;
}

// A stream that makes no page gives an empty string, the same as a blank first page; later pages
// are dropped, so tests of page breaks read p.pages themselves.
std::string firstPage(const std::string& bytes) {
  PrintedPrintout p = interpretPrintout(bytes);
  return p.pages.empty() ? "" : placed(p.pages[0]);
}

TEST(EscpTest, CarriageMovesPlaceCharacters) {
  struct Case {
    const char* what;
    // Bytes that contain NUL need the s suffix, since building a string from a plain literal stops
    // at the first NUL. Literals are split after a hex escape where the next character, such as A
    // or B, would be read as another hex digit.
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"CR returns to the left", "AB\rC", "A@0,0 B@108,0 C@0,0"},
      {"LF also returns the carriage", "A\nB", "A@0,0 B@0,180"},
      {"CR LF", "A\r\nB\r\n\r\nC", "A@0,0 B@0,180 C@0,540"},
      {"HT goes to the next multiple of 8", "A\tB\t\tC", "A@0,0 B@864,0 C@2592,0"},
      {"HT stops stay put in condensed", "\x0f\tA\x12\r\n\x1bW\x01\tB", "A@864,0 B@864,180"},
      {"HT at the last stop stays", std::string(75, ' ') + "\tA", "A@8100,0"},
      {"ESC $ places at 1/60 inch",
       "\x1b$\x78\x00"
       "A"s,
       "A@2160,0"},
      {"BS steps back one character", "AB\bC\b\b\bD", "A@0,0 B@108,0 C@108,0 D@0,0"},
      {"VT without stops is a line feed", "A\vB", "A@0,0 B@0,180"},
      {"VT goes to the next stop set by ESC B",
       "\x1b"
       "B\x03\x05\x00"
       "A\vB\vC\vD"s,
       "A@0,0 B@0,540 C@0,900 D@0,1080"},
      {"blanks are not glyphs", "A  B", "A@0,0 B@324,0"},
  };
  for (const Case& c : cases) EXPECT_EQ(firstPage(c.bytes), c.expected) << c.what;
}

TEST(EscpTest, PitchOfCondensedAndDoubleWidth) {
  PrintedPrintout p = interpretPrintout(
      "A\x0f"
      "BC\x12"
      "D\x1bW\x01"
      "E\x0f"
      "F\x1bW0\x12G\x1b\x0fH\x0e"
      "I\n"
      "J"s);
  ASSERT_EQ(p.pages.size(), 1u);
  const auto& g = p.pages[0].glyphs;
  ASSERT_EQ(g.size(), 10u);
  // Double width doubles the current pitch, so condensed and double together give 126. DC2 ends
  // condensed and ESC W 0 ends double width, each leaving the other alone.
  int32_t widths[] = {kPica,          kCondensed, kCondensed, kPica,          2 * kPica,
                      2 * kCondensed, kPica,      kCondensed, 2 * kCondensed, kCondensed};
  int32_t x = 0;
  // Stops before the tenth glyph, J, which follows the line feed and so starts again at the left;
  // x runs 0, 108, 171, 234, 342, 558, 684, 792, 855.
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(g[i].width, widths[i]) << g[i].byte;
    EXPECT_EQ(g[i].x, x) << g[i].byte;
    x += g[i].width;
  }
  // SO lasts one line; condensed from ESC SI stays.
  EXPECT_EQ(g[9].width, kCondensed);
  EXPECT_EQ(g[9].y, kLine);
}

TEST(EscpTest, ACondensedLineOf132ColumnsFitsTheCarriage) {
  PrintedPrintout p = interpretPrintout("\x0f" + std::string(132, 'x') + "y");
  const auto& g = p.pages[0].glyphs;
  EXPECT_EQ(g[131].y, 0);
  EXPECT_EQ(g[131].x + g[131].width, 132 * kCondensed);
  // 137*63 is 8631, just inside the 80 pica columns of 8640; a 138th column would end at 8694.
  EXPECT_EQ(g[132].y, 0);  // 137 columns fit in condensed
}

TEST(EscpTest, ALongLineWrapsAsThePrinterWould) {
  PrintedPrintout p = interpretPrintout(std::string(80, 'x') + "yz");
  const auto& g = p.pages[0].glyphs;
  // The 80th column ends exactly at 80*108 = 8640 and still fits; only the 81st character moves to
  // a new line.
  EXPECT_EQ(g[79].x, 79 * kPica);
  EXPECT_EQ(g[79].y, 0);
  EXPECT_EQ(g[80].byte, 'y');
  EXPECT_EQ(g[80].x, 0);
  EXPECT_EQ(g[80].y, kLine);
}

TEST(EscpTest, LineSpacingChangesMidPage) {
  std::string bytes =
      "A\r\n\x1b"
      "0B\r\n\x1b"
      "1C\r\n\x1b"
      "3\x24"
      "D\r\n\x1b"
      "A\x06"
      "E\r\n\x1b"
      "2F\r\nG";
  // Each new spacing is set after a line feed and governs the feed that follows: 135 for ESC 0,
  // 7/72 inch or 105 for ESC 1, 36/216 or 180 for ESC 3, 6/72 or 90 for ESC A, and 180 again for
  // ESC 2.
  EXPECT_EQ(firstPage(bytes), "A@0,0 B@0,180 C@0,315 D@0,420 E@0,600 F@0,690 G@0,870");
  PrintedPrintout p = interpretPrintout(bytes);
  EXPECT_EQ(p.pages[0].glyphs[1].height, 135);  // 1/8 inch lines
  EXPECT_EQ(p.pages[0].glyphs[3].height, 180);  // 36/216
}

TEST(EscpTest, BoldAndUnderlineSpans) {
  // Style 1 is bold, from either ESC E or ESC G, and 2 is underline. ESC ! with 0x88 sets both and
  // gives 3. ESC - takes the digit 0 as well as a zero byte, and ESC @ clears everything.
  PrintedPrintout p = interpretPrintout(
      "a\x1b"
      "Eb\x1b"
      "Fc\x1bGd\x1bHe\x1b-\x01 f\x1b-0g\x1b!\x88h\x1b@i"s);
  std::string styles;
  for (const auto& g : p.pages[0].glyphs) {
    styles += static_cast<char>(g.byte);
    styles += std::to_string(g.style);
  }
  // An underlined blank is kept so that the underline runs under it.
  EXPECT_EQ(styles, "a0b1c0d1e0 2f2g0h3i0");
}

TEST(EscpTest, PagesBreakAtFormFeedAndAtTheBottom) {
  std::string lines;
  for (int i = 0; i < 67; ++i) lines += "L\r\n";
  // The 67th line opens page two. The doubled form feed after X leaves page four blank, because Y
  // still follows it.
  PrintedPrintout p = interpretPrintout(lines + "\fX\f\fY\f\f");
  ASSERT_EQ(p.pages.size(), 5u);  // trailing form feeds make no blank pages
  EXPECT_EQ(p.pages[0].glyphs.size(), 66u);
  EXPECT_EQ(p.pages[0].glyphs.back().y, 65 * kLine);
  EXPECT_EQ(placed(p.pages[1]), "L@0,0");
  EXPECT_EQ(placed(p.pages[2]), "X@0,0");
  EXPECT_TRUE(p.pages[3].glyphs.empty());
  EXPECT_EQ(placed(p.pages[4]), "Y@0,0");
  // 1/8-inch lines: 88 a page.
  std::string eighths =
      "\x1b"
      "0";
  // At 135 units a line the 11-inch page of 11880 holds 88, so the 89th line starts page two.
  for (int i = 0; i < 89; ++i) eighths += "L\r\n";
  p = interpretPrintout(eighths);
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(p.pages[0].glyphs.size(), 88u);
  // A page length set in lines.
  p = interpretPrintout(
      "\x1b"
      "C\x03"
      "A\nB\nC\nD");
  EXPECT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(placed(p.pages[1]), "D@0,0");
}

// Page by page: each page handed over complete and in order, the blank one
// among them too; none is kept, and the page length at the end is told.
TEST(EscpTest, PagesCanBeTakenOneAtATime) {
  std::vector<std::string> pages;
  const PrintedPrintout p = interpretPages(
      "A\fB\f\fC\x1b"
      "C\x05\f\f",
      [&](PrintedPage& page) { pages.push_back(placed(page)); });
  // The empty string is the blank page between the two form feeds after B. The form feeds at the
  // end hand over nothing more.
  EXPECT_EQ(pages, (std::vector<std::string>{"A@0,0", "B@0,0", "", "C@0,0"}));
  EXPECT_TRUE(p.pages.empty());
  EXPECT_EQ(p.pageLength, 5 * kLine);
  EXPECT_FALSE(p.pageLimitReached);
}

TEST(EscpTest, UnknownAndIgnoredSequencesPrintNothing) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"ESC U n", "\x1bU\x01"},
      {"ESC 5 then NUL",
       "\x1b"
       "5\0"s},
      {"unknown ESC letter", "\x1b~"},
      {"ESC x and ESC t", "\x1bx\x01\x1bt\x01"},
      {"bit image data", "\x1bK\x03\x00XYZ"s},
      {"ESC * with 3 bytes a column", "\x1b*\x21\x02\x00QQQQQQ"s},
      {"extended command", "\x1b(U\x01\x00\x0a"s},
      {"other control bytes", "\x01\x07\x1c"},
      {"141 before CR", "\x8d\r"},
      {"ESC 141 as the progress reports send it", "\x1b\x8d\x1b-\0"s},
  };
  for (const Case& c : cases) {
    // The A appended to each case catches errors both ways: an operand left unread would print
    // before it or shift it, and one byte too many would swallow it. ESC * with mode 0x21 takes 2
    // columns of 3 bytes, hence six Qs.
    EXPECT_EQ(firstPage(c.bytes + "A"), "A@0,0") << c.what;
  }
  // 141 on its own prints its glyph.
  EXPECT_EQ(firstPage("\x8dX"), "\x8d@0,0 X@108,0");
}

TEST(EscpTest, TheAttendanceHeadingSequenceIsCondensedEighths) {
  PrintedPrintout p = interpretPrintout(
      " \b\x1b\x0f\x1b"
      "0" +
      std::string(28, ' ') +
      "\r\nCLASS  3\r\n\x1bU\x01\r\nX\r\n\x1bU\0\r\n\x12\x1b"
      "2\x0c"s);
  ASSERT_EQ(p.pages.size(), 1u);
  const auto& g = p.pages[0].glyphs;
  // The six visible characters of "CLASS  3" and the X; blanks without underline make no glyph. X
  // is three feeds of 135 down, at 405.
  ASSERT_EQ(g.size(), 7u);
  EXPECT_EQ(g[0].byte, 'C');
  EXPECT_EQ(g[0].y, 135);
  EXPECT_EQ(g[1].x, kCondensed);
  EXPECT_EQ(g.back().byte, 'X');
  EXPECT_EQ(g.back().y, 3 * 135);
}

TEST(EscpTest, HostileStreamsEndCleanly) {
  // Cut off inside every kind of sequence.
  const std::string cut[] = {
      "\x1b",      "\x1bW", "\x1b\x33",  "\x1bK\x05",  "\x1bK\xff\xff\x61\x62", "\x1b\x42\x01\x02",
      "\x1b*\x01", "\x1b(", "\x1b$\x01", "\x1b\x43\0"s};
  for (const std::string& bytes : cut) {
    PrintedPrintout p = interpretPrintout("A" + bytes);
    ASSERT_EQ(p.pages.size(), 1u) << bytes.size();
    // Only the A remains: operands and image data that arrive before the cut must not print, as
    // with ESC K, which announces 65535 bytes and gets two.
    EXPECT_EQ(p.pages[0].glyphs.size(), 1u);
  }
  // Huge line spacing: each line feed a new page, within the page limit.
  std::string tall =
      "\x1b"
      "A\xff";
  for (int i = 0; i < 20; ++i) tall += "x\n";
  PrintedPrintout p = interpretPrintout(tall);
  // 85*1080/72 is 1275, so ten lines start at 0 to 11475 within 11880; twenty lines fill two
  // pages, and the last feed adds none.
  ASSERT_EQ(p.pages.size(), 2u);  // n is at most 85: lines of 85/72 inch, 10 a page
  EXPECT_EQ(p.pages[0].glyphs[1].y, 1275);
  // Thousands of form feeds between characters: cut at the limit.
  std::string feeds;
  for (int i = 0; i < 30; ++i) feeds += "x\f";
  p = interpretPrintout(feeds, 12);
  EXPECT_EQ(p.pages.size(), 12u);
  EXPECT_TRUE(p.pageLimitReached);
  p = interpretPrintout(feeds, 30);
  // Thirty characters need exactly thirty pages, as the last form feed opens no page; reaching the
  // limit without needing more does not set the flag.
  EXPECT_FALSE(p.pageLimitReached);
  // A zero line spacing never leaves the line.
  p = interpretPrintout(
      "\x1b"
      "3\0"s +
      std::string(1000, '\n') + "A");
  EXPECT_EQ(placed(p.pages.at(0)), "A@0,0");
  // Noise of every byte value.
  std::string noise;
  uint32_t state = 12345;
  for (int i = 0; i < 200000; ++i) {
    // A fixed seed and unsigned wrap-around make the noise the same on every run. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    state = state * 1103515245 + 12345;
    noise += static_cast<char>(state >> 24);
  }
  p = interpretPrintout(noise);
  EXPECT_LE(p.pages.size(), kMaxPages);
  for (const auto& page : p.pages) {
    for (const auto& g : page.glyphs) {
      // ASSERT stops at the first bad glyph instead of reporting thousands. The y bound is wider
      // than the default 11 inches because the noise can hold codes that change the page length.
      ASSERT_GE(g.x, 0);
      ASSERT_LE(g.x + g.width, kCarriageWidth);
      ASSERT_GE(g.y, 0);
      ASSERT_LE(g.y, 22 * kUnitsPerInch);
    }
  }
}

}  // namespace
}  // namespace quorvel
