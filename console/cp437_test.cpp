#include "console/cp437.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(Cp437, EveryByteHasItsPcGlyph) {
  EXPECT_EQ(cp437Glyph(0xC9), U'╔');
  EXPECT_EQ(cp437Glyph(0xDB), U'█');
  EXPECT_EQ(cp437Glyph(0xB3), U'│');
  EXPECT_EQ(cp437Glyph(1), U'☺');
  EXPECT_EQ(cp437Glyph(27), U'←');
  EXPECT_EQ(cp437Glyph(127), U'⌂');
  EXPECT_EQ(cp437Glyph('A'), U'A');
  EXPECT_EQ(cp437Glyph(0), U' ');
  // No byte shows as a control character.
  for (int b = 0; b < 256; ++b) EXPECT_GE(cp437Glyph(static_cast<uint8_t>(b)), U' ') << b;
}

TEST(Cp437, TypedCharactersMapBackToTheirBytes) {
  for (int b = 32; b < 256; ++b) {
    if (b == 127) continue;
    EXPECT_EQ(cp437Byte(cp437Glyph(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(cp437Byte(U'é'), 0x82);
  EXPECT_EQ(cp437Byte(U'€'), std::nullopt);
  EXPECT_EQ(cp437Byte(U'\x1b'), std::nullopt);
  EXPECT_EQ(cp437ToUtf8("\xc9\xcd\xbb A"), "╔═╗ A");
}

// Where the locale cannot show a glyph: box lines and blocks are drawn from
// the terminal's line-drawing set, and every byte has a plain character
// that reads like it.
TEST(Cp437, EveryByteHasALineDrawingOrAPlainStandIn) {
  struct StandIn {
    uint8_t byte;
    std::optional<char> lineDrawing;
    char plain;
  };
  const StandIn cases[] = {
      {0xC9, 'l', '+'}, {0xDA, 'l', '+'}, {0xBB, 'k', '+'}, {0xBC, 'j', '+'},  // corners
      {0xC8, 'm', '+'}, {0xCD, 'q', '-'}, {0xC4, 'q', '-'}, {0xBA, 'x', '|'},  // lines
      {0xB3, 'x', '|'}, {0xCE, 'n', '+'}, {0xD8, 'n', '+'}, {0xB9, 'u', '+'},  // crossings
      {0xC7, 't', '+'}, {0xCA, 'v', '+'}, {0xD1, 'w', '+'}, {0xB6, 'u', '+'},  // tees
      {0xDB, '0', '#'}, {0xDF, '0', '#'}, {0xB1, 'a', '#'},                    // blocks
      {0x82, {}, 'e'},  {0x9A, {}, 'U'},  {0x81, {}, 'u'},  {0xA4, {}, 'n'},   // letters
      {0x80, {}, 'C'},  {0xE1, {}, 's'},  {0xAF, {}, '>'},  {0x7F, {}, '^'},
      {0xF8, {}, 'o'},  {0xFF, {}, ' '},  {0x01, {}, 'o'},  {0x1B, {}, '<'},
      {'A', {}, 'A'},   {' ', {}, ' '},   {'~', {}, '~'},
  };
  for (const StandIn& c : cases) {
    EXPECT_EQ(cp437LineDrawing(c.byte), c.lineDrawing) << int{c.byte};
    EXPECT_EQ(cp437PlainCharacter(c.byte), c.plain) << int{c.byte};
  }
  for (int b = 0; b < 256; ++b) {
    const char plain = cp437PlainCharacter(static_cast<uint8_t>(b));
    EXPECT_TRUE(plain >= ' ' && plain <= '~') << b;
  }
}

}  // namespace
}  // namespace quorvel
