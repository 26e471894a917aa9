// Turns what a terminal sends into PC keys: UTF-8 characters become their
// code-page-437 bytes, escape sequences (CSI, SS3 and the rest) become the
// extended key they stand for or are dropped whole, and a byte that is not
// UTF-8 is taken as the Latin-1 character it is on an 8-bit terminal. Pure: no
// terminal, no clock; the backend feeds it and says when the input went quiet.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace quorvel {

// One decoded keystroke, or a character the PC has no key for (`refused`:
// the keyboard beeps and the key is lost).
struct DecodedKey {
  Key key;
  bool refused = false;
  bool operator==(const DecodedKey&) const = default;
};

class KeyDecoder {
 public:
  // The longest escape sequence kept; a longer one is dropped whole, up to
  // its final byte.
  static constexpr size_t kMaxSequence = 32;

  // One byte as the terminal sent it.
  void feedByte(uint8_t byte);
  // A key the terminal description already decoded; whatever was pending
  // before it is finished first (as if the input had gone quiet).
  void feedKey(Key key);
  // No byte came for a moment: a lone ESC is the ESC key, an unfinished
  // sequence is dropped, an unfinished UTF-8 character is taken byte by byte.
  void idle();
  // Whether bytes of an unfinished sequence or character are held: the
  // caller should wait a moment for the rest and then call idle.
  bool midSequence() const { return !held_.empty(); }
  // The next decoded key, if any.
  std::optional<DecodedKey> next();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kDiscard, kUtf8 };
  void emit(Key key) { out_.push_back(DecodedKey{key, false}); }
  void ground(uint8_t byte);
  void finishCsi();
  void finishSs3(uint8_t final);
  void latin1(uint8_t byte);
  void reset() {
    state_ = State::kGround;
    held_.clear();
  }

  State state_ = State::kGround;
  std::string held_;        // the bytes of the unfinished sequence
  size_t utf8Needed_ = 0;   // continuation bytes still to come
  char32_t utf8Value_ = 0;  // the code point so far
  std::deque<DecodedKey> out_;
};

// Every key `bytes` decode to, the input going quiet at the end.
std::vector<DecodedKey> decodeKeys(std::string_view bytes);

}  // namespace quorvel
