// Field encodings of record bytes. A record is a byte string; a field is a
// byte range of it given by its offset (from 0) and width. Integers are
// 2-byte little-endian two's complement, reals 4-byte IEEE-754 single
// precision little-endian; both are stored left-justified in their field,
// the rest of the field blank.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// The value two blanks read as: "no value" in an integer field.
inline constexpr int kBlankInt16 = 0x2020;

// REQUIRES for every function: offset + width <= record.size().

// Left-justified text: cut at the width, padded with blanks.
void setText(std::string& record, size_t offset, size_t width, std::string_view text);
// Right-justified text: cut at the width, padded with blanks on the left.
void setTextRight(std::string& record, size_t offset, size_t width, std::string_view text);
// The field's bytes as they are.
std::string textAt(const std::string& record, size_t offset, size_t width);
// The field's bytes without trailing blanks.
std::string trimmedTextAt(const std::string& record, size_t offset, size_t width);

int16_t int16At(const std::string& record, size_t offset);
// The integer in the first 2 bytes of the field, the rest of the field blank.
void putInt16(std::string& record, size_t offset, size_t width, int value);
// True when the first 2 bytes of the field are two blanks (no value).
bool isBlankInt16(const std::string& record, size_t offset);

float real32At(const std::string& record, size_t offset);
// The real in the first 4 bytes of the field, the rest of the field blank.
void putReal32(std::string& record, size_t offset, size_t width, float value);

// Blanks the whole field.
void setBlank(std::string& record, size_t offset, size_t width);

}  // namespace quorvel
