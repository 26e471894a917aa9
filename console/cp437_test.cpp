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

}  // namespace
}  // namespace quorvel
