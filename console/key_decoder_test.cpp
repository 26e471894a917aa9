/*
 * Checks KeyDecoder by giving it the raw bytes a terminal sends and comparing the exact list of
 * keys that comes out, in order. Two large tables go through decodeKeys, which treats the end of
 * the bytes as the input going quiet. The other two tests drive a decoder by hand with feedByte,
 * midSequence, next and idle, because they check when a key appears and not only which one.
 * Expected keys are built with small helpers, and the comparison covers character code, scan code
 * and the refused flag together.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// An extended key has character code 0 and is told apart by its scan code alone, so ext(115), Ctrl
// with Left, must come out with code 0 and scan 115.
DecodedKey ext(uint8_t scan) { return DecodedKey{Key{0, scan}, false}; }
// The code is the code-page-437 byte, not the byte received: e acute is ch(0x82) whether it came
// as UTF-8 C3 A9 or as Latin-1 E9. The scan code is expected to be 0, so a decoder that filled it
// in for ordinary keys would fail these rows.
DecodedKey ch(uint8_t code) { return DecodedKey{Key{code, 0}, false}; }
// Equality compares the key as well as the flag, so a refused character must also carry a default
// Key.
const DecodedKey kRefused{Key{}, true};

struct Case {
  const char* terminal;
  // A string literal converts only up to its first NUL, which is why the NUL row uses the counted
  // constructor. A hex escape takes in every hex digit after it, so a row such as "\x9b" "A" has
  // to stay split: joined, the A would become part of the escape.
  std::string bytes;
  // An empty list means that nothing may come out, not even once the input has gone quiet.
  std::vector<DecodedKey> keys;
};

// What the common terminals send for the keys of a PC keyboard, and bytes
// that are no key at all.
TEST(KeyDecoderTest, TerminalSequencesDecodeToThePcKeyOrToNothing) {
  // In the CSI rows the modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4: 6 is Ctrl with
  // Shift and expects the Ctrl code, 141 for Up. The too-long row has 40 digits against
  // kMaxSequence of 32, and the drop must run through the ~ so that only the a is left. Malformed
  // UTF-8 falls back to single Latin-1 bytes: in the surrogate row ED, A0 and 80 give 0xA1, 0xFF
  // and a refusal, one result for each byte.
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
      {"unfinished SS3", "\x1bO5", {}},
      {"SS3 with a huge parameter", "\x1bO6666666666666666666w", {}},
      {"too long", "\x1b[" + std::string(40, '1') + "~a", {ch('a')}},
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
  // EXPECT_EQ lets the loop go on after a failure, so one run reports every wrong row, and the
  // label says which one it was.
  for (const Case& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.terminal;
}

// Copies each byte unchanged into a key, with no code-page translation, so it suits ASCII text
// only, where the byte is already the PC code.
std::vector<DecodedKey> chars(std::string_view text) {
  std::vector<DecodedKey> keys;
  for (char c : text) keys.push_back(ch(static_cast<uint8_t>(c)));
  return keys;
}

// The keypad, modified keys, ESC before a character, and what terminals
// send that no key sends, as the terminals the program is used on send them.
TEST(KeyDecoderTest, EveryTerminalsKeypadAndModifiedKeysDecodeToThePcKeys) {
  // Each final letter here is the character it stands for plus 0x40: p is 0x70 for 0 (0x30), k is
  // 0x6B for + (0x2B), M is 0x4D for Enter (0x0D). The order has to match appKeys, since the lists
  // are compared position by position.
  const std::string appKeypad =  // 0-9 . + - * / Enter, application mode
      "\x1bOp\x1bOq\x1bOr\x1bOs\x1bOt\x1bOu\x1bOv\x1bOw\x1bOx\x1bOy"
      "\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo\x1bOM";
  // Shared by the application-mode and numeric-mode rows, which must give the same 16 keys though
  // one sends ESC O sequences and the other plain characters.
  std::vector<DecodedKey> appKeys = chars("0123456789.+-*/");
  appKeys.push_back(ch(13));
  // Many dropped sequences are followed by an a, which shows that the drop ends on the right byte:
  // one byte too few leaves an extra key, one too many loses the a. The UTF-8 mouse row has three
  // characters in five bytes (20, C3 BF, C4 80), so counting three bytes would stop too early. ESC
  // O and ESC P depend on what follows: O then M is keypad Enter but O then L is typed text, and P
  // then 1 opens a string while P then E is text.
  const std::vector<Case> cases = {
      // Keypad, application mode: xterm, xterm-256color, screen,
      // screen-256color, tmux-256color, rxvt-unicode, linux, vt100, vt220
      // and putty all send ESC O and a letter.
      {"every terminal: keypad, application mode", appKeypad, appKeys},
      {"every terminal: marks 85 90 100 7 on the keypad",
       "\x1bOx\x1bOu\x1bOM\x1bOy\x1bOp\x1bOM\x1bOq\x1bOp\x1bOp\x1bOM\x1bOw\x1bOM",
       {ch('8'), ch('5'), ch(13), ch('9'), ch('0'), ch(13), ch('1'), ch('0'), ch('0'), ch(13),
        ch('7'), ch(13)}},
      {"every terminal: keypad, numeric mode", "0123456789.+-*/\r", appKeys},
      {"xterm: keypad comma, equals, tab, space",
       "\x1bOl\x1bOX\x1bOI\x1bO ",
       {ch(','), ch('='), ch(9), ch(' ')}},
      {"xterm: keypad 5 without num lock", "\x1b[E\x1bOE", {}},
      {"linux: keypad 5 without num lock", "\x1b[G", {}},
      {"xterm: shifted keypad digit", "\x1bO2w", {ch('7')}},
      // Modified cursor and function keys.
      {"xterm, tmux-256color: shift up, shift down",
       "\x1b[1;2A\x1b[1;2B",
       {ext(scan::kUp), ext(scan::kDown)}},
      {"xterm, tmux-256color: ctrl, alt, ctrl-alt up",
       "\x1b[1;5A\x1b[1;3A\x1b[1;7A",
       {ext(141), ext(152), ext(152)}},
      {"xterm: shift, ctrl, alt F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {ext(84), ext(94), ext(104)}},
      {"xterm: ctrl F12, shift page up", "\x1b[24;5~\x1b[5;2~", {ext(138), ext(scan::kPageUp)}},
      {"xterm (modifyCursorKeys 0, 1): ctrl up", "\x1bO5A\x1b[5A", {ext(141), ext(141)}},
      {"xterm: meta up (modifier 9)", "\x1b[1;9A", {ext(scan::kUp)}},
      {"rxvt-unicode: shift, ctrl, alt up",
       "\x1b[a\x1bOa\x1b\x1b[A",
       {ext(scan::kUp), ext(141), ext(152)}},
      {"rxvt-unicode: alt ctrl up", "\x1b\x1bOa", {ext(152)}},
      {"rxvt-unicode: ctrl F1, shift F11, ctrl-shift F2",
       "\x1b[11^\x1b[23$\x1b[12@",
       {ext(94), ext(135), ext(95)}},
      {"rxvt-unicode: keypad home, end, insert",
       "\x1b[7~\x1b[8~\x1b[2~",
       {ext(scan::kHome), ext(scan::kEnd), ext(scan::kInsert)}},
      {"screen, tmux: home, end, F1",
       "\x1b[1~\x1b[4~\x1bOP",
       {ext(scan::kHome), ext(scan::kEnd), ext(scan::kF1)}},
      {"putty, vt220: up and down both ways",
       "\x1b[A\x1b[B\x1bOA\x1bOB",
       {ext(scan::kUp), ext(scan::kDown), ext(scan::kUp), ext(scan::kDown)}},
      {"putty, vt220: F1, F5, F10",
       "\x1b[11~\x1b[15~\x1b[21~",
       {ext(scan::kF1), ext(scan::kF1 + 4), ext(scan::kF1 + 9)}},
      {"vt100: PF1-PF4",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {ext(scan::kF1), ext(scan::kF1 + 1), ext(scan::kF1 + 2), ext(scan::kF1 + 3)}},
      {"vt220: help, do", "\x1b[28~\x1b[29~", {}},
      {"linux: F3", "\x1b[[C", {ext(scan::kF1 + 2)}},
      // ESC followed at once by a character is ESC and that character: Alt
      // with a key, or ESC and typing delivered together.
      {"alt x", "\x1bx", {ch(27), ch('x')}},
      {"ABC, ESC, SMITH",
       "ABC\x1bSMITH",
       {ch('A'), ch('B'), ch('C'), ch(27), ch('S'), ch('M'), ch('I'), ch('T'), ch('H')}},
      {"ESC, OLSEN", "\x1bOLSEN", {ch(27), ch('O'), ch('L'), ch('S'), ch('E'), ch('N')}},
      {"ESC, O alone", "\x1bO", {ch(27), ch('O')}},
      {"ESC, O, Enter", "\x1bO\r", {ch(27), ch('O'), ch(13)}},
      {"ESC, PETERS", "\x1bPETERS", {ch(27), ch('P'), ch('E'), ch('T'), ch('E'), ch('R'), ch('S')}},
      {"ESC, P alone", "\x1bP", {ch(27), ch('P')}},
      {"ESC, 85",
       "\x1b"
       "85",
       {ch(27), ch('8'), ch('5')}},
      {"ESC, e acute", "\x1b\xc3\xa9", {ch(27), ch(0x82)}},
      {"ESC, ESC, a",
       "\x1b\x1b"
       "a",
       {ch(27), ch(27), ch('a')}},
      // Mouse reports, whole: X10 (any byte after ESC [ M), its UTF-8 form,
      // SGR and urxvt.
      {"mouse X10", "\x1b[M !!a", {ch('a')}},
      {"mouse X10, far corner",
       "\x1b[M#\xff\xfe"
       "a",
       {ch('a')}},
      {"mouse UTF-8",
       "\x1b[M \xc3\xbf\xc4\x80"
       "a",
       {ch('a')}},
      {"mouse SGR press, release", "\x1b[<0;10;20M\x1b[<0;10;20ma", {ch('a')}},
      {"mouse urxvt", "\x1b[32;10;20Ma", {ch('a')}},
      {"focus in, out", "\x1b[I\x1b[Oa", {ch('a')}},
      {"bracketed paste", "\x1b[200~AB\x1b[201~", {ch('A'), ch('B')}},
      // Replies of the terminal, whole.
      {"OSC colour reply, BEL",
       "\x1b]11;rgb:0000/0000/0000\x07"
       "a",
       {ch('a')}},
      {"OSC reply, ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\a", {ch('a')}},
      {"OSC with UTF-8 title", "\x1b]l\xc5\x93\xe2\x9c\x9c\x1b\\a", {ch('a')}},
      {"DCS DECRQSS reply", "\x1bP1$r0m\x1b\\a", {ch('a')}},
      {"DCS XTVERSION reply", "\x1bP>|XTerm(379)\x1b\\a", {ch('a')}},
      {"APC reply", "\x1b_Gi=1;OK\x1b\\a", {ch('a')}},
      {"8-bit OSC",
       "\x9d"
       "0;t\x9c"
       "a",
       {ch('a')}},
      {"8-bit DCS",
       "\x90"
       "1$r\x9c"
       "a",
       {ch('a')}},
      {"string cancelled",
       "\x1b]0;x\x18"
       "a",
       {ch('a')}},
      {"string cut by a sequence", "\x1b]0;x\x1b[A", {ext(scan::kUp)}},
      {"string never ended", "\x1b]0;xyz", {}},
      {"cursor position report", "\x1b[24;80R\x1b[1;40Ra", {ch('a')}},
      {"mode report", "\x1b[?2026;2$ya", {ch('a')}},
      {"device attributes", "\x1b[?62;22ca\x1b[>41;379;0c", {ch('a')}},
  };
  // Rows that end in the middle of something rely on the quiet that decodeKeys puts at the end: a
  // held ESC O then comes out as ESC and O, while a string that never ended gives nothing.
  for (const Case& c : cases) EXPECT_EQ(decodeKeys(c.bytes), c.keys) << c.terminal;
}

// A sequence cut anywhere over several reads decodes as a whole, so long as
// the input does not go quiet between its pieces: every piece before the
// last is held and gives nothing, the last gives the key at once.
TEST(KeyDecoderTest, ASequenceArrivesInPieces) {
  struct Whole {
    // Must not be empty, because the last byte is taken with back().
    std::string bytes;
    std::vector<DecodedKey> keys;
  };
  // A row belongs here only if its last byte completes it without idle and no shorter piece gives
  // a key. A lone ESC would not do, as it stays held until the input goes quiet. In the ESC ESC [
  // A row the second ESC must be held too, and not release the first as a key.
  const std::vector<Whole> cases = {
      {"\x1b[15;5~", {ext(98)}},     {"\x1b[1~", {ext(scan::kHome)}},
      {"\x1b[[A", {ext(scan::kF1)}}, {"\x1bOw", {ch('7')}},
      {"\x1bO5A", {ext(141)}},       {"\x1b\x1b[A", {ext(152)}},
      {"\xe2\x95\x94", {ch(0xC9)}},  {"\x1b[M !!", {}},
      {"\x1b[<0;1;2M", {}},          {"\x1b]11;rgb:0/0/0\x1b\\", {}},
      {"\x1bP1$r0m\x1b\\", {}},
  };
  for (const Whole& w : cases) {
    // A new decoder for each row, so that bytes left held by a failing row cannot spoil the next.
    KeyDecoder decoder;
    // Stops one byte short: the seven bytes of ESC [ 15;5~ give six pieces to check.
    for (size_t i = 0; i + 1 < w.bytes.size(); ++i) {
      decoder.feedByte(static_cast<uint8_t>(w.bytes[i]));
      // The caller waits for more input only while this is true; a false here would let a sequence
      // split between reads be treated as finished. The bytes are printed escaped because they
      // hold control characters.
      EXPECT_TRUE(decoder.midSequence()) << i << " of " << testing::PrintToString(w.bytes);
      EXPECT_FALSE(decoder.next()) << i << " of " << testing::PrintToString(w.bytes);
    }
    // No idle follows, so the key has to come from this byte itself and not from a timeout.
    decoder.feedByte(static_cast<uint8_t>(w.bytes.back()));
    EXPECT_FALSE(decoder.midSequence()) << testing::PrintToString(w.bytes);
    // Draining the queue to its end catches a surplus key as well as a missing one.
    std::vector<DecodedKey> keys;
    while (auto key = decoder.next()) keys.push_back(*key);
    EXPECT_EQ(keys, w.keys) << testing::PrintToString(w.bytes);
  }
}

// What the quiet time does: ESC alone becomes the ESC key, a sequence cut
// short is dropped whole, and nothing is held afterwards.
TEST(KeyDecoderTest, TheInputGoingQuietEndsWhatIsHeld) {
  struct Quiet {
    // `before` must leave something held, or the first check fails. In the first two rows `after`
    // would have completed the sequence without the pause: ESC and then [A is Up, but with idle
    // between them it is ESC, [ and A.
    std::string before, after;
    std::vector<DecodedKey> keys;
  };
  // The mouse row goes quiet after one of its three characters, and the next two bytes must then
  // be keys and not the rest of the report. The lone C3 becomes the Latin-1 A with tilde, which
  // code page 437 lacks, so it is refused.
  const std::vector<Quiet> cases = {
      {"\x1b", "[A", {ch(27), ch('['), ch('A')}}, {"\x1b[1", "~", {ch('~')}},
      {"\x1b]0;title", "ab", {ch('a'), ch('b')}}, {"\x1b[M ", "!a", {ch('!'), ch('a')}},
      {"\xc3", "a", {kRefused, ch('a')}},
  };
  for (const Quiet& q : cases) {
    KeyDecoder decoder;
    for (char c : q.before) decoder.feedByte(static_cast<uint8_t>(c));
    EXPECT_TRUE(decoder.midSequence()) << testing::PrintToString(q.before);
    // Stands for the pause that the backend would notice, since the decoder has no clock of its
    // own.
    decoder.idle();
    EXPECT_FALSE(decoder.midSequence());
    for (char c : q.after) decoder.feedByte(static_cast<uint8_t>(c));
    // By now only plain characters have come in, so this second quiet moment must add no key.
    decoder.idle();
    // Collected only at the end, so the list also checks order: what idle released comes before
    // the keys typed after the pause.
    std::vector<DecodedKey> keys;
    while (auto key = decoder.next()) keys.push_back(*key);
    EXPECT_EQ(keys, q.keys) << testing::PrintToString(q.before);
  }
}

}  // namespace
}  // namespace quorvel
