/*
 * Runs one table of cases through both functions, with texts shorter than, as long as and longer
 * than their field.
 */
#include "base/text_fields.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextFieldsTest, JustifiesAndAppliesTheOverflowRule) {
  struct Case {
    std::string_view text;
    size_t width;
    Overflow overflow;
    std::string left, right;
  };
  // With kWhole, "100" keeps its three characters in a field of 2, but "9" is still padded to 2.
  const Case cases[] = {
      {"7", 3, Overflow::kCut, "7  ", "  7"},     {"", 2, Overflow::kCut, "  ", "  "},
      {"abc", 3, Overflow::kCut, "abc", "abc"},   {"abcde", 3, Overflow::kCut, "abc", "abc"},
      {"100", 2, Overflow::kWhole, "100", "100"}, {"9", 2, Overflow::kWhole, "9 ", " 9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leftJustified(c.text, c.width, c.overflow), c.left) << c.text;
    EXPECT_EQ(rightJustified(c.text, c.width, c.overflow), c.right) << c.text;
  }
}

}  // namespace
}  // namespace quorvel
