#include "console/key_decoder.h"

#include "console/cp437.h"

namespace quorvel {
namespace {

constexpr uint8_t kEsc = 27;

// The keys a sequence can stand for, before modifiers.
enum class Base {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF
};

// Modifiers as terminals code them: the parameter is 1 + the sum of these.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;

// The PC key for `base` (function key `f`, 1-12) with `modifiers`. The PC
// has its own scan codes for Ctrl and Alt with the cursor keys and for
// Shift, Ctrl and Alt with the function keys; Shift with a cursor key is the
// key itself.
Key pcKey(Base base, int modifiers, int f = 0) {
  const bool alt = modifiers & kAlt;
  const bool ctrl = !alt && (modifiers & kCtrl);
  const bool shift = !alt && !ctrl && (modifiers & kShift);
  if (base == Base::kF) {
    if (f <= 10) {
      int first = alt ? 104 : ctrl ? 94 : shift ? 84 : scan::kF1;
      return Key{0, static_cast<uint8_t>(first + f - 1)};
    }
    int first = alt ? 139 : ctrl ? 137 : shift ? 135 : scan::kF11;
    return Key{0, static_cast<uint8_t>(first + f - 11)};
  }
  struct Codes {
    uint8_t plain, ctrl, alt;
  };
  static constexpr Codes kCodes[] = {
      {scan::kUp, 141, 152},     {scan::kDown, 145, 160},     {scan::kRight, 116, 157},
      {scan::kLeft, 115, 155},   {scan::kHome, 119, 151},     {scan::kEnd, 117, 159},
      {scan::kPageUp, 132, 153}, {scan::kPageDown, 118, 161}, {scan::kInsert, 146, 162},
      {scan::kDelete, 147, 163},
  };
  const Codes& codes = kCodes[static_cast<int>(base)];
  return Key{0, alt ? codes.alt : ctrl ? codes.ctrl : codes.plain};
}

// The cursor key of a CSI or SS3 final byte A-D, H, F.
std::optional<Base> cursorFinal(uint8_t final) {
  switch (final) {
    case 'A':
      return Base::kUp;
    case 'B':
      return Base::kDown;
    case 'C':
      return Base::kRight;
    case 'D':
      return Base::kLeft;
    case 'H':
      return Base::kHome;
    case 'F':
      return Base::kEnd;
    default:
      return std::nullopt;
  }
}

// The key of "CSI n ~" (VT220 style, as xterm, tmux, screen, rxvt and the
// Linux console send it): f is set for the function keys.
std::optional<Base> tildeKey(int n, int& f) {
  switch (n) {
    case 1:
    case 7:
      return Base::kHome;
    case 2:
      return Base::kInsert;
    case 3:
      return Base::kDelete;
    case 4:
    case 8:
      return Base::kEnd;
    case 5:
      return Base::kPageUp;
    case 6:
      return Base::kPageDown;
    default:
      break;
  }
  static constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kFunctionCodes[i] == n) {
      f = i + 1;
      return Base::kF;
    }
  }
  return std::nullopt;
}

// A byte that cannot stand inside an escape sequence: a control character or
// one beyond ASCII.
bool outsideSequences(uint8_t byte) { return byte < 0x20 || byte >= 0x7F; }

// A final byte: what ends a sequence after ESC O, and, with rxvt's '$'
// (Shift), one after ESC [.
bool finalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool csiFinalByte(uint8_t byte) { return finalByte(byte) || byte == '$'; }

}  // namespace

std::optional<DecodedKey> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  DecodedKey key = out_.front();
  out_.pop_front();
  return key;
}

void KeyDecoder::feedKey(Key key) {
  idle();
  emit(key);
}

void KeyDecoder::latin1(uint8_t byte) {
  // An 8-bit terminal sends the byte of its own character set, Latin-1 on
  // the terminals that send such bytes to a UTF-8 program.
  if (auto pc = cp437Byte(static_cast<char32_t>(byte))) {
    emit(Key{*pc, 0});
  } else {
    out_.push_back(DecodedKey{Key{}, true});
  }
}

void KeyDecoder::idle() {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      for (size_t i = 0; i < held_.size(); ++i) emit(Key{kEsc, 0});  // ESC pressed alone
      break;
    case State::kCsi:
    case State::kSs3:
    case State::kDiscard:
      break;  // an unfinished sequence is dropped
    case State::kUtf8:
      for (char c : held_) latin1(static_cast<uint8_t>(c));
      break;
  }
  reset();
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    held_.assign(1, static_cast<char>(kEsc));
  } else if (byte == '\r' || byte == '\n') {
    emit(Key{13, 0});
  } else if (byte == 127 || byte == 8) {
    emit(Key{8, 0});
  } else if (byte == 0) {
    // NUL (Ctrl-Space) would read as the first half of an extended key.
  } else if (byte < 128) {
    emit(Key{byte, 0});
  } else if (byte == 0x9B || byte == 0x8F) {  // the 8-bit forms of CSI and SS3
    state_ = byte == 0x9B ? State::kCsi : State::kSs3;
    held_ = byte == 0x9B ? "\x1b[" : "\x1bO";
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    held_.assign(1, static_cast<char>(byte));
    utf8Needed_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    utf8Value_ = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
  } else {
    latin1(byte);
  }
}

void KeyDecoder::feedByte(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      ground(byte);
      return;
    case State::kEscape:
      if (byte == kEsc) {
        if (held_.size() >= 2)
          emit(Key{kEsc, 0});  // a third ESC: the first was a key
        else
          held_ += static_cast<char>(byte);
        return;
      }
      if (byte == '[' || byte == 'O') {
        // ESC ESC [ ... is the same key with Alt (rxvt); the extra ESC is kept.
        state_ = byte == '[' ? State::kCsi : State::kSs3;
        held_ += static_cast<char>(byte);
        return;
      }
      if (!outsideSequences(byte)) {
        if (held_.size() == 2) emit(Key{kEsc, 0});  // ESC, then Alt with a character
        reset();                                    // Alt and a character: no key of the PC
        return;
      }
      for (size_t i = 0; i < held_.size(); ++i) emit(Key{kEsc, 0});
      reset();
      ground(byte);  // ESC, then Enter or a control key typed at once
      return;
    case State::kCsi:
      if (outsideSequences(byte)) {
        reset();  // not part of a sequence: the sequence is dropped, the byte is a key
        ground(byte);
        return;
      }
      held_ += static_cast<char>(byte);
      if (held_.size() > kMaxSequence) {
        state_ = State::kDiscard;
        held_.resize(2);
        feedByte(byte);
      } else if (byte == '[' && held_.ends_with("\x1b[[")) {
        // the Linux console's F1-F5: ESC [ [ A-E; the letter ends it
      } else if (csiFinalByte(byte)) {
        finishCsi();
      }
      return;
    case State::kDiscard:
      if (outsideSequences(byte)) {
        reset();
        ground(byte);
      } else if (csiFinalByte(byte)) {
        reset();
      }
      return;
    case State::kSs3:
      if (outsideSequences(byte)) {
        reset();
        ground(byte);
        return;
      }
      held_ += static_cast<char>(byte);
      if (finalByte(byte)) {
        finishSs3(byte);
      } else if (!(byte >= '0' && byte <= '9') || held_.size() > kMaxSequence) {
        reset();
      }
      return;
    case State::kUtf8: {
      bool continuation = byte >= 0x80 && byte <= 0xBF;
      if (continuation && held_.size() == 1) {
        const auto lead = static_cast<uint8_t>(held_[0]);
        continuation = !((lead == 0xE0 && byte < 0xA0) || (lead == 0xED && byte > 0x9F) ||
                         (lead == 0xF0 && byte < 0x90) || (lead == 0xF4 && byte > 0x8F));
      }
      if (!continuation) {
        idle();  // the held bytes were not UTF-8: each is a character of its own
        feedByte(byte);
        return;
      }
      held_ += static_cast<char>(byte);
      utf8Value_ = (utf8Value_ << 6) | (byte & 0x3F);
      if (--utf8Needed_ == 0) {
        if (auto pc = cp437Byte(utf8Value_)) {
          emit(Key{*pc, 0});
        } else {
          out_.push_back(DecodedKey{Key{}, true});
        }
        reset();
      }
      return;
    }
  }
}

void KeyDecoder::finishCsi() {
  // held_: ESC [ or ESC ESC [, then parameters, intermediates and a final.
  std::string_view body = held_;
  int modifiers = 0;
  if (body.starts_with("\x1b\x1b")) {
    modifiers |= kAlt;
    body.remove_prefix(1);
  }
  body.remove_prefix(2);
  const auto final = static_cast<uint8_t>(body.back());
  body.remove_suffix(1);
  reset();
  if (body == "[") {  // ESC [ [ A-E
    if (final >= 'A' && final <= 'E') emit(pcKey(Base::kF, modifiers, final - 'A' + 1));
    return;
  }
  // Parameters: numbers separated by ';' (a ':' starts sub-parameters, which
  // are skipped). A private marker or an intermediate byte means a sequence
  // no key sends.
  int params[2] = {-1, -1};
  int count = 0;
  bool sub = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      if (sub || count >= 2) continue;
      int& p = params[count];
      p = (p < 0 ? 0 : p) * 10 + (c - '0');
      if (p > 9999) return;
    } else if (c == ';') {
      sub = false;
      if (++count > 2) count = 2;
    } else if (c == ':') {
      sub = true;
    } else {
      return;
    }
  }
  if (params[1] > 1) modifiers |= params[1] - 1;
  const int first = params[0] < 0 ? 1 : params[0];
  if (auto base = cursorFinal(final)) {
    emit(pcKey(*base, modifiers));
    return;
  }
  int f = 0;
  switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      emit(pcKey(Base::kF, modifiers, final - 'P' + 1));
      return;
    case 'Z':
      emit(Key{0, 15});  // Shift-Tab
      return;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with an arrow
      emit(pcKey(*cursorFinal(static_cast<uint8_t>(final - 'a' + 'A')), modifiers | kShift));
      return;
    case '~':
    case '$':
    case '^':
    case '@':  // rxvt marks Shift, Ctrl and both by the final byte
      if (final == '$') modifiers |= kShift;
      if (final == '^') modifiers |= kCtrl;
      if (final == '@') modifiers |= kCtrl | kShift;
      if (auto base = tildeKey(first, f)) emit(pcKey(*base, modifiers, f));
      return;
    default:
      return;  // a sequence of no PC key: dropped
  }
}

void KeyDecoder::finishSs3(uint8_t final) {
  std::string_view body = held_;
  int modifiers = 0;
  if (body.starts_with("\x1b\x1b")) {
    modifiers |= kAlt;
    body.remove_prefix(1);
  }
  body.remove_prefix(2);
  body.remove_suffix(1);
  reset();
  int param = 0;
  for (char c : body) param = param * 10 + (c - '0');
  if (param > 1) modifiers |= param - 1;
  if (auto base = cursorFinal(final)) {
    emit(pcKey(*base, modifiers));
  } else if (final >= 'P' && final <= 'S') {
    emit(pcKey(Base::kF, modifiers, final - 'P' + 1));
  } else if (final >= 'a' && final <= 'd') {  // rxvt: Ctrl with an arrow
    emit(pcKey(*cursorFinal(static_cast<uint8_t>(final - 'a' + 'A')), modifiers | kCtrl));
  } else if (final == 'M') {
    emit(Key{13, 0});  // the keypad's Enter
  } else if (final >= 'j' && final <= 'y') {
    // The keypad in application mode: * + , - . / and the digits.
    static constexpr char kKeypad[] = "*+,-./0123456789";
    emit(Key{static_cast<uint8_t>(kKeypad[final - 'j']), 0});
  } else if (final == 'X') {
    emit(Key{'=', 0});
  }
}

std::vector<DecodedKey> decodeKeys(std::string_view bytes) {
  KeyDecoder decoder;
  for (char c : bytes) decoder.feedByte(static_cast<uint8_t>(c));
  decoder.idle();
  std::vector<DecodedKey> keys;
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

}  // namespace quorvel
