/*
 * Reads and writes fixed-width fields inside a record held as a string. Text is padded with
 * spaces; numbers are little-endian at the start of their field, with spaces after them. Ranges
 * are checked by assert alone, so callers must pass fields that lie within the record.
 */
#include "records/fields.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "base/text_fields.h"

namespace quorvel {

void setText(std::string& record, size_t offset, size_t width, std::string_view text) {
  assert(offset + width <= record.size());
  record.replace(offset, width, leftJustified(text, width));
}

void setTextRight(std::string& record, size_t offset, size_t width, std::string_view text) {
  assert(offset + width <= record.size());
  record.replace(offset, width, rightJustified(text, width));
}

std::string textAt(const std::string& record, size_t offset, size_t width) {
  assert(offset + width <= record.size());
  return record.substr(offset, width);
}

std::string trimmedTextAt(const std::string& record, size_t offset, size_t width) {
  std::string text = textAt(record, offset, width);
  // For an all-blank field the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased. Leading spaces stay.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int16_t int16At(const std::string& record, size_t offset) {
  assert(offset + 2 <= record.size());
  // Through uint8_t, since a signed char of 0x80 or more would spread its sign over the other
  // byte. Bytes FE FF give 0xFFFE, which is -2.
  auto lo = static_cast<uint8_t>(record[offset]);
  auto hi = static_cast<uint8_t>(record[offset + 1]);
  return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

void putInt16(std::string& record, size_t offset, size_t width, int value) {
  assert(width >= 2 && offset + width <= record.size());
  auto bits = static_cast<uint16_t>(value);
  record[offset] = static_cast<char>(bits & 0xff);
  record[offset + 1] = static_cast<char>(bits >> 8);
  std::fill_n(record.begin() + static_cast<long>(offset + 2), width - 2, ' ');
}

// Two spaces read as a number are 0x2020, or 8224, so a blank field has to be recognised by its
// bytes.
bool isBlankInt16(const std::string& record, size_t offset) {
  return record[offset] == ' ' && record[offset + 1] == ' ';
}

float real32At(const std::string& record, size_t offset) {
  assert(offset + 4 <= record.size());
  uint32_t bits = 0;
  // Starts at the last byte, the most significant: 00 00 80 3F becomes 0x3F800000, which is 1.0.
  for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(record[offset + i]);
  return std::bit_cast<float>(bits);
}

void putReal32(std::string& record, size_t offset, size_t width, float value) {
  assert(width >= 4 && offset + width <= record.size());
  auto bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xff);
  std::fill_n(record.begin() + static_cast<long>(offset + 4), width - 4, ' ');
}

void setBlank(std::string& record, size_t offset, size_t width) {
  std::fill_n(record.begin() + static_cast<long>(offset), width, ' ');
}

}  // namespace quorvel
