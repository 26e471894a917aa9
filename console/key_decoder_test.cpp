#include "console/key_decoder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

DecodedKey ext(uint8_t scan) { return DecodedKey{Key{0, scan}, false}; }
DecodedKey ch(uint8_t code) { return DecodedKey{Key{code, 0}, false}; }
const DecodedKey kRefused{Key{}, true};

struct Case {
  const char* terminal;
  std::string bytes;
  std::vector<DecodedKey> keys;
};

// What the common terminals send for the keys of a PC keyboard, and bytes
// that are no key at all.
TEST(KeyDecoderTest, TerminalSequencesDecodeToThePcKeyOrToNothing) {
  const std::vector<Case> cases = {
      // xterm, VTE (GNOME Terminal), tmux and screen, normal and application modes.
      {"xterm up", "\x1b[A", {ext(scan::kUp)}},
      {"xterm down app", "\x1bOB", {ext(scan::kDown)}},
      {"xterm right", "\x1b[C", {ext(scan::kRight)}},
      {"xterm left app", "\x1bOD", {ext(scan::kLeft)}},
      {"xterm home", "\x1b[H", {ext(scan::kHome)}},
      {"xterm end app", "\x1bOF", {ext(scan::kEnd)}},
      {"tmux home", "\x1b[1~", {ext(scan::kHome)}},
      {"tmux end", "\x1b[4~", {ext(scan::kEnd)}},
      {"insert", "\x1b[2~", {ext(scan::kInsert)}},
      {"delete", "\x1b[3~", {ext(scan::kDelete)}},
      {"page up", "\x1b[5~", {ext(scan::kPageUp)}},
      {"page down", "\x1b[6~", {ext(scan::kPageDown)}},
      {"xterm F1", "\x1bOP", {ext(scan::kF1)}},
      {"xterm F4", "\x1bOS", {ext(scan::kF1 + 3)}},
      {"xterm F5", "\x1b[15~", {ext(scan::kF1 + 4)}},
      {"xterm F6", "\x1b[17~", {ext(scan::kF1 + 5)}},
      {"xterm F10", "\x1b[21~", {ext(scan::kF1 + 9)}},
      {"xterm F11", "\x1b[23~", {ext(scan::kF11)}},
      {"xterm F12", "\x1b[24~", {ext(scan::kF12)}},
      {"vt220 F1", "\x1b[11~", {ext(scan::kF1)}},
      // Modifiers: Shift with a cursor key is the key; Ctrl and Alt have codes.
      {"xterm shift up", "\x1b[1;2A", {ext(scan::kUp)}},
      {"xterm ctrl left", "\x1b[1;5D", {ext(115)}},
      {"xterm ctrl right", "\x1b[1;5C", {ext(116)}},
      {"xterm alt up", "\x1b[1;3A", {ext(152)}},
      {"xterm ctrl home", "\x1b[1;5H", {ext(119)}},
      {"xterm ctrl delete", "\x1b[3;5~", {ext(147)}},
      {"xterm alt page down", "\x1b[6;3~", {ext(161)}},
      {"xterm shift F1", "\x1b[1;2P", {ext(84)}},
      {"xterm ctrl F5", "\x1b[15;5~", {ext(98)}},
      {"xterm alt F10", "\x1b[21;3~", {ext(113)}},
      {"xterm shift F12", "\x1b[24;2~", {ext(136)}},
      {"xterm ctrl shift up", "\x1b[1;6A", {ext(141)}},
      {"old xterm ctrl F1", "\x1bO5P", {ext(94)}},
      {"shift tab", "\x1b[Z", {ext(15)}},
      // rxvt.
      {"rxvt home", "\x1b[7~", {ext(scan::kHome)}},
      {"rxvt end", "\x1b[8~", {ext(scan::kEnd)}},
      {"rxvt shift up", "\x1b[a", {ext(scan::kUp)}},
      {"rxvt ctrl down", "\x1bOb", {ext(145)}},
      {"rxvt shift insert", "\x1b[2$", {ext(scan::kInsert)}},
      {"rxvt ctrl delete", "\x1b[3^", {ext(147)}},
      {"rxvt ctrl shift home", "\x1b[7@", {ext(119)}},
      {"rxvt alt up", "\x1b\x1b[A", {ext(152)}},
      // The Linux console.
      {"linux F1", "\x1b[[A", {ext(scan::kF1)}},
      {"linux F5", "\x1b[[E", {ext(scan::kF1 + 4)}},
      // The keypad in application mode.
      {"keypad enter", "\x1bOM", {ch(13)}},
      {"keypad 7", "\x1bOw", {ch('7')}},
      {"keypad minus", "\x1bOm", {ch('-')}},
      // 8-bit CSI.
      {"8-bit up",
       "\x9b"
       "A",
       {ext(scan::kUp)}},
      // Dropped whole: sequences of no PC key and unfinished ones.
      {"keypad 5", "\x1b[E", {}},
      {"F13", "\x1b[25~", {}},
      {"focus in", "\x1b[I", {}},
      {"private", "\x1b[?1;2c", {}},
      {"modifyOtherKeys", "\x1b[27;5;13~", {}},
      {"kitty", "\x1b[97;5u", {}},
      {"unfinished CSI", "\x1b[1;5", {}},
      {"unfinished SS3", "\x1bO", {}},
      {"too long", "\x1b[" + std::string(40, '1') + "~a", {ch('a')}},
      {"alt letter", "\x1bx", {}},
      // ESC alone, ESC before other keys.
      {"escape", "\x1b", {ch(27)}},
      {"escape twice", "\x1b\x1b", {ch(27), ch(27)}},
      {"escape three times", "\x1b\x1b\x1b", {ch(27), ch(27), ch(27)}},
      {"escape enter", "\x1b\r", {ch(27), ch(13)}},
      {"sequence then text", "\x1b[4~AB", {ext(scan::kEnd), ch('A'), ch('B')}},
      {"sequence cut by enter", "\x1b[1\r", {ch(13)}},
      {"sequence cut by escape", "\x1b[1\x1b[A", {ext(scan::kUp)}},
      // Ordinary keys.
      {"letters", "0a~", {ch('0'), ch('a'), ch('~')}},
      {"enter", "\r\n", {ch(13), ch(13)}},
      {"backspace", "\x7f\x08", {ch(8), ch(8)}},
      {"ctrl-s and ctrl-q", "\x13\x11", {ch(19), ch(17)}},
      {"nul", std::string(1, '\0'), {}},
      // UTF-8 and bytes that are not.
      {"utf-8 e acute", "\xc3\xa9", {ch(0x82)}},
      {"utf-8 box corner", "\xe2\x95\x94", {ch(0xC9)}},
      {"utf-8 no pc glyph", "\xe2\x82\xac", {kRefused}},
      {"latin-1 e acute",
       "\xe9"
       "ab",
       {ch(0x82), ch('a'), ch('b')}},
      {"lone 0x80",
       "\x80"
       "a",
       {kRefused, ch('a')}},
      {"lone lead byte", "\xc3", {kRefused}},
      {"lead byte then enter", "\xc3\r", {kRefused, ch(13)}},
      {"overlong",
       "\xe0\x80"
       "a",
       {ch(0x85), kRefused, ch('a')}},
      {"surrogate", "\xed\xa0\x80", {ch(0xA1), ch(0xFF), kRefused}},
      {"four bytes",
       "\xf0\x9f\x98\x80"
       "z",
       {kRefused, ch('z')}},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.terminal;
}

TEST(KeyDecoderTest, KeysOfTheTerminalDescriptionFinishWhatWasPending) {
  KeyDecoder decoder;
  decoder.feedByte(27);
  EXPECT_TRUE(decoder.midSequence());
  EXPECT_FALSE(decoder.next());
  decoder.feedKey(Key{0, scan::kUp});
  EXPECT_FALSE(decoder.midSequence());
  EXPECT_EQ(decoder.next(), ch(27));
  EXPECT_EQ(decoder.next(), ext(scan::kUp));
  EXPECT_FALSE(decoder.next());
}

// A sequence split over several reads decodes as a whole; nothing comes out
// while it is unfinished.
TEST(KeyDecoderTest, ASequenceArrivesInPieces) {
  KeyDecoder decoder;
  for (char c : std::string("\x1b[15;5")) {
    decoder.feedByte(static_cast<uint8_t>(c));
    EXPECT_FALSE(decoder.next());
  }
  decoder.feedByte('~');
  EXPECT_EQ(decoder.next(), ext(98));
  EXPECT_FALSE(decoder.midSequence());
}

}  // namespace
}  // namespace quorvel
