#include "console/key_decoder.h"

#include <algorithm>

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

// A final byte: what ends a sequence after ESC O or ESC [.
bool finalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

bool digit(uint8_t byte) { return byte >= '0' && byte <= '9'; }

// What ESC O and a final byte stand for (SS3: the cursor keys in
// application mode, F1-F4, and the keypad in application mode).
enum class Ss3 { kNone, kDropped, kCursor, kFunction, kCtrlCursor, kCharacter };
Ss3 ss3Kind(uint8_t final) {
  if (cursorFinal(final)) return Ss3::kCursor;
  if (final >= 'P' && final <= 'S') return Ss3::kFunction;
  if (final >= 'a' && final <= 'd') return Ss3::kCtrlCursor;  // rxvt
  if (final == 'M' || final == 'I' || final == 'X' || (final >= 'j' && final <= 'y'))
    return Ss3::kCharacter;
  if (final == 'E') return Ss3::kDropped;  // the keypad's 5 without Num Lock: no PC key
  return Ss3::kNone;
}

// The character of a keypad key in application mode: Enter, Tab, = and
// * + , - . / 0-9 (ESC O j to ESC O y).
uint8_t keypadCharacter(uint8_t final) {
  if (final == 'M') return 13;
  if (final == 'I') return 9;
  if (final == 'X') return '=';
  static constexpr char kKeypad[] = "*+,-./0123456789";
  return static_cast<uint8_t>(kKeypad[final - 'j']);
}

constexpr uint8_t kBel = 7;
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;

// Terminals code modifiers as 1 + their sum: 2-16.
bool modifierParameter(int p) { return p >= 2 && p <= 16; }

}  // namespace

std::optional<DecodedKey> KeyDecoder::next() {
  if (out_.empty()) return std::nullopt;
  DecodedKey key = out_.front();
  out_.pop_front();
  return key;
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

void KeyDecoder::emitEscapes() {
  for (char c : held_) {
    if (static_cast<uint8_t>(c) != kEsc) break;
    emit(Key{kEsc, 0});
  }
}

void KeyDecoder::idle() {
  switch (state_) {
    case State::kGround:
      return;
    case State::kEscape:
      emitEscapes();  // ESC pressed alone
      break;
    case State::kSs3:
      // ESC and O typed: an SS3 sequence has its final byte at once.
      if (!digit(static_cast<uint8_t>(held_.back()))) {
        emitEscapes();
        emit(Key{'O', 0});
      }
      break;
    case State::kDcsStart:
      emit(Key{kEsc, 0});
      emit(Key{'P', 0});
      break;
    case State::kCsi:
    case State::kString:
    case State::kMouse:
    case State::kDiscard:
      break;  // an unfinished sequence is dropped
    case State::kUtf8:
      for (char c : held_) latin1(static_cast<uint8_t>(c));
      break;
  }
  reset();
}

void KeyDecoder::startString(bool eightBit) {
  state_ = State::kString;
  held_.clear();
  stringEightBit_ = eightBit;
  stringEscape_ = false;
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
  } else if (byte == 0x9D || byte == 0x90 || byte == 0x9F) {  // 8-bit OSC, DCS, APC
    startString(true);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    held_.assign(1, static_cast<char>(byte));
    utf8Needed_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    utf8Value_ = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
  } else {
    latin1(byte);
  }
}

void KeyDecoder::escape(uint8_t byte) {
  // held_: ESC or ESC ESC.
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
  if (held_.size() == 2) {  // ESC, then ESC with what follows
    emit(Key{kEsc, 0});
    held_.resize(1);
  }
  if (byte == ']' || byte == '_') {  // OSC, APC: what a terminal answers with
    startString(false);
  } else if (byte == 'P') {
    state_ = State::kDcsStart;
  } else {
    reset();  // ESC, then the character (Alt with it sends the same)
    emit(Key{kEsc, 0});
    ground(byte);
  }
}

void KeyDecoder::string(uint8_t byte) {
  // The body is dropped up to BEL or ST (ESC \, or the 8-bit ST where the
  // string began with an 8-bit introducer); CAN and SUB cancel it; ESC with
  // anything else ends it and begins a sequence of its own.
  if (stringEscape_) {
    reset();
    if (byte != '\\') {
      ground(kEsc);
      feedByte(byte);
    }
  } else if (byte == kEsc) {
    stringEscape_ = true;
  } else if (byte == kBel || byte == kCan || byte == kSub || (byte == 0x9C && stringEightBit_)) {
    reset();
  }
}

void KeyDecoder::mouse(uint8_t byte) {
  // Three characters, each 32 + a value; in the UTF-8 form of the report a
  // large value takes two bytes.
  if (byte < 0x20) {
    reset();
    ground(byte);
    return;
  }
  if (mouseUtf8_ && byte >= 0x80 && byte <= 0xBF) {
    mouseUtf8_ = false;
  } else if (mouseLeft_ == 0) {
    reset();  // the last value was one byte after all
    ground(byte);
    return;
  } else {
    --mouseLeft_;
    mouseUtf8_ = byte >= 0xC2 && byte <= 0xDF;
  }
  if (mouseLeft_ == 0 && !mouseUtf8_) reset();
}

void KeyDecoder::feedByte(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      ground(byte);
      return;
    case State::kEscape:
      escape(byte);
      return;
    case State::kDcsStart:
      // A DCS string has parameters or intermediates first (as every reply
      // of a terminal has); ESC and a letter are keys.
      if (byte >= 0x20 && byte <= 0x3F) {
        startString(false);
      } else {
        reset();
        emit(Key{kEsc, 0});
        emit(Key{'P', 0});
        ground(byte);
      }
      return;
    case State::kString:
      string(byte);
      return;
    case State::kMouse:
      mouse(byte);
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
        held_.clear();
        feedByte(byte);
      } else if (held_ == "\x1b[M") {  // a mouse report: three bytes follow
        state_ = State::kMouse;
        mouseLeft_ = 3;
        mouseUtf8_ = false;
      } else if (byte == '[' && held_.ends_with("\x1b[[")) {
        // the Linux console's F1-F5: ESC [ [ A-E; the letter ends it
      } else if (finalByte(byte) || (byte == '$' && digitsOnlyCsi())) {
        finishCsi();
      }
      return;
    case State::kDiscard:
      if (outsideSequences(byte)) {
        reset();
        ground(byte);
      } else if (finalByte(byte)) {
        reset();
      }
      return;
    case State::kSs3:
      if (digit(byte)) {
        held_ += static_cast<char>(byte);
        if (held_.size() > kMaxSequence) {
          state_ = State::kDiscard;
          held_.clear();
        }
      } else if (finalByte(byte)) {
        finishSs3(byte);
      } else if (byte == ' ' && !digit(static_cast<uint8_t>(held_.back()))) {
        reset();
        emit(Key{' ', 0});  // the keypad's space
      } else {
        idle();  // ESC and O typed, or a sequence cut short
        feedByte(byte);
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

bool KeyDecoder::digitsOnlyCsi() const {
  // rxvt ends Shift with a key in '$' (ESC [ 2 $); elsewhere '$' is an
  // intermediate byte (ESC [ ? 1 ; 2 $ y).
  std::string_view body = held_;
  body.remove_prefix(body.find('[') + 1);
  body.remove_suffix(1);
  return !body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos;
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
  if (params[1] >= 0 && params[1] != 1 && !modifierParameter(params[1]))
    return;  // no modifiers: a report of the terminal (a cursor position)
  if (params[1] > 1) modifiers |= params[1] - 1;
  const int first = params[0] < 0 ? 1 : params[0];
  if (cursorFinal(final) || (final >= 'P' && final <= 'S')) {
    // ESC [ A, ESC [ 1 ; m A, or (older xterms) ESC [ m A.
    if (params[1] < 0 && modifierParameter(first)) {
      modifiers |= first - 1;
    } else if (first != 1) {
      return;
    }
  }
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
  const Ss3 kind = ss3Kind(final);
  if (kind == Ss3::kNone) {
    // No key sends it: ESC, then O and the character typed (O'BRIEN),
    // unless digits show it for a sequence.
    if (body.empty()) {
      emitEscapes();
      emit(Key{'O', 0});
    }
    reset();
    if (body.empty()) ground(final);
    return;
  }
  int param = 0;
  for (char c : body) param = std::min(param * 10 + (c - '0'), 9999);  // no modifier beyond 16
  const bool modified = !body.empty();
  reset();
  if (modified && param != 1 && !modifierParameter(param)) return;
  if (param > 1) modifiers |= param - 1;
  switch (kind) {
    case Ss3::kCursor:
      emit(pcKey(*cursorFinal(final), modifiers));
      return;
    case Ss3::kFunction:
      emit(pcKey(Base::kF, modifiers, final - 'P' + 1));
      return;
    case Ss3::kCtrlCursor:
      emit(pcKey(*cursorFinal(static_cast<uint8_t>(final - 'a' + 'A')), modifiers | kCtrl));
      return;
    case Ss3::kCharacter:
      emit(Key{keypadCharacter(final), 0});
      return;
    case Ss3::kDropped:
    case Ss3::kNone:
      return;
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
