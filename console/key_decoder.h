// Turns what a terminal sends into PC keys: UTF-8 characters become their
// code-page-437 bytes, escape sequences (CSI, SS3 and the rest) become the
// extended key they stand for or are dropped whole, and a byte that is not
// UTF-8 is taken as the Latin-1 character it is on an 8-bit terminal. Every
// byte the terminal sends comes through here, so that no key depends on the
// terminal description. Pure: no terminal, no clock; the backend feeds it and
// says when the input went quiet.
//
// ESC followed by a character is ESC and then that character, as on a PC
// keyboard (so Alt with a letter, which terminals send as ESC and the
// letter, is both). What no key sends is dropped whole, however it is cut
// into reads: mouse reports, focus events, bracketed-paste markers, and the
// replies and strings of the terminal (OSC, DCS, APC), up to their end.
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
  // No byte came for a moment: a lone ESC is the ESC key, an unfinished
  // sequence is dropped, an unfinished UTF-8 character is taken byte by byte.
  void idle();
  // Whether an unfinished sequence, string or character is held: the caller
  // should wait a moment for the rest and then call idle.
  bool midSequence() const { return state_ != State::kGround; }
  // The next decoded key, if any.
  std::optional<DecodedKey> next();

 private:
  enum class State {
    kGround,
    kEscape,    // ESC, or ESC ESC (Alt and a sequence)
    kCsi,       // ESC [ and what follows
    kSs3,       // ESC O and its digits
    kDcsStart,  // ESC P: a string when a parameter follows, else ESC and P
    kString,    // the body of an OSC, DCS or APC string, up to its end
    kMouse,     // the three bytes of a mouse report after ESC [ M
    kDiscard,   // a sequence too long to keep, up to its final byte
    kUtf8,
  };
  void emit(Key key) { out_.push_back(DecodedKey{key, false}); }
  void emitEscapes();  // one ESC key for each ESC held
  void ground(uint8_t byte);
  void escape(uint8_t byte);
  void string(uint8_t byte);
  void mouse(uint8_t byte);
  bool digitsOnlyCsi() const;
  void finishCsi();
  void finishSs3(uint8_t final);
  void latin1(uint8_t byte);
  void startString(bool eightBit);
  void reset() {
    state_ = State::kGround;
    held_.clear();
  }

  State state_ = State::kGround;
  std::string held_;             // the bytes of the unfinished sequence
  size_t utf8Needed_ = 0;        // continuation bytes still to come
  char32_t utf8Value_ = 0;       // the code point so far
  int mouseLeft_ = 0;            // characters of a mouse report still to come
  bool mouseUtf8_ = false;       // within a two-byte UTF-8 coordinate
  bool stringEightBit_ = false;  // the string began with an 8-bit introducer
  bool stringEscape_ = false;    // the string's last byte was ESC
  std::deque<DecodedKey> out_;
};

// Every key `bytes` decode to, the input going quiet at the end.
std::vector<DecodedKey> decodeKeys(std::string_view bytes);

}  // namespace quorvel
