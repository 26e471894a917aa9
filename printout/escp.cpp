/*
 * Reads a printer byte stream once from front to back and turns it into positioned glyphs. Control
 * codes and escape sequences change the state of one interpreter object (position, pitch, spacing,
 * style), and a printable byte becomes a glyph stamped with that state. Moving to a new page only
 * advances a counter; a page is handed to the callback when a later page receives a glyph, or at
 * the end of the input. The variant returning a whole printout is the streaming one with a
 * callback that collects the pages.
 */
#include "printout/escp.h"

#include <algorithm>

#include "console/epson.h"

namespace quorvel {
namespace {

constexpr uint8_t kBackspace = 8, kTab = 9, kLineFeed = 10, kVerticalTab = 11, kFormFeed = 12,
                  kCarriageReturn = 13, kShiftOut = 14, kShiftIn = 15, kDc2 = 18, kDc4 = 20,
                  kEscape = 27;
constexpr auto kSoftReturn = static_cast<uint8_t>(epson::kCarriageReturnHigh[0]);
// 180 units; the pica width below is 108.
constexpr int32_t kSixthInch = kUnitsPerInch / 6;
constexpr int32_t kPicaWidth = kUnitsPerInch / 10;

// Good for one run, since run moves the result out. It keeps a view of the bytes and a reference
// to the callback, so both must outlive it.
class Interpreter {
 public:
  Interpreter(std::string_view bytes, size_t maxPages,
              const std::function<void(PrintedPage&)>& page)
      : in_(bytes), maxPages_(maxPages), sink_(page) {}

  PrintedPrintout run() {
    while (pos_ < in_.size() && !out_.pageLimitReached) step();
    if (!current_.glyphs.empty()) sink_(current_);  // blank pages after it are dropped
    out_.pageLength = pageLength_;
    return std::move(out_);
  }

 private:
  // The byte at `pos_ + ahead`, or -1 past the end.
  int peek(size_t ahead = 0) const {
    // The cast keeps bytes of 128 and above positive; as a signed char, byte 255 would look like
    // the -1 that marks the end.
    return pos_ + ahead < in_.size() ? static_cast<uint8_t>(in_[pos_ + ahead]) : -1;
  }

  int32_t pitch() const {
    // In units of 1/1080 inch: 108 is 10 characters per inch, 90 is 12, 63 about 17.14 and 54 is
    // 20. The two double-width modes together still double only once.
    int32_t width = elite_ ? (condensed_ ? 54 : 90) : (condensed_ ? 63 : kPicaWidth);
    return doubleWidth_ || lineDoubleWidth_ ? 2 * width : width;
  }

  // The vertical position and the page number stay, so text after a reset continues at the same
  // height on the same page.
  void reset() {
    x_ = 0;
    spacing_ = kSixthInch;
    pageLength_ = kDefaultPageLength;
    elite_ = condensed_ = doubleWidth_ = lineDoubleWidth_ = false;
    bold_ = doubleStrike_ = underline_ = false;
    verticalStops_.clear();
  }

  void newPage() {
    x_ = 0;
    y_ = 0;
    lineDoubleWidth_ = false;
    // No page is delivered here. print does that once a glyph needs the new page, which is how
    // trailing form feeds leave no pages.
    ++page_;
  }

  // Moves the paper `amount` down (up when negative, not above the page's top).
  void feed(int32_t amount) {
    x_ = 0;
    lineDoubleWidth_ = false;
    y_ = std::max<int32_t>(0, y_ + amount);
    if (y_ + kHeadHeight > pageLength_) newPage();
  }

  void print(uint8_t byte) {
    const int32_t width = pitch();
    // Wraps before printing: 80 pica characters fill the 8640 units exactly, and the 81st starts a
    // new line.
    if (x_ + width > kCarriageWidth) feed(spacing_);
    // Tested before the check for a space, so even a space past the limit marks the printout as
    // cut, while form feeds alone do not.
    if (page_ >= maxPages_) {
      out_.pageLimitReached = true;
      return;
    }
    const uint8_t style =
        static_cast<uint8_t>((bold_ || doubleStrike_ ? kBold : 0) | (underline_ ? kUnderline : 0));
    // A plain space only moves the position, so a page of spaces counts as blank. An underlined
    // one has a visible line and needs a glyph.
    if (byte != ' ' || style & kUnderline) {
      // The pages before this one are complete, blank ones among them.
      for (; currentPage_ < page_; ++currentPage_) {
        sink_(current_);
        // The callback may have moved the glyphs out; clearing gives the vector a known empty
        // state. With glyphs on page 0 and the next on page 3, the callback gets page 0 and then
        // two empty pages.
        current_.glyphs.clear();
      }
      current_.glyphs.push_back(PrintedGlyph{x_, y_, width, spacing_, byte, style});
    }
    x_ += width;
  }

  void verticalTab() {
    for (int stop : verticalStops_) {
      // Stops are stored as line numbers and scaled by the spacing now in force: stop 10 is at
      // 1800 with 1/6 inch lines and at 1350 with 1/8. The list ascends, so the first stop below
      // the position is the nearest.
      const int32_t stopY = stop * spacing_;
      if (stopY > y_) {
        feed(stopY - y_);
        return;
      }
    }
    feed(spacing_);
  }

  // Skips `count` bytes of parameters or data; false when the input ends first.
  bool skip(size_t count) {
    // Comparing with what remains, instead of adding to the position first, keeps the position
    // from passing the end.
    if (in_.size() - pos_ < count) {
      pos_ = in_.size();
      return false;
    }
    pos_ += count;
    return true;
  }

  // The 16-bit count of parameter bytes `low` and `high`.
  static size_t count(int low, int high) {
    return static_cast<size_t>(low) + 256 * static_cast<size_t>(high);
  }

  // The next parameter byte, or -1 (and the input ended) when none is left.
  int parameter() {
    const int value = peek();
    if (value < 0) return -1;
    ++pos_;
    return value;
  }

  // Reads stops up to a zero byte, the end of the input or 32 values. Values that do not ascend
  // are dropped, so 10, 5, 20, 0 stores 10 and 20. A null list still consumes the bytes, which
  // would otherwise print as text.
  void setTabList(std::vector<int>* stops) {
    if (stops) stops->clear();
    for (int count = 0; count < 32; ++count) {
      const int value = parameter();
      if (value <= 0) return;
      if (stops && (stops->empty() || value > stops->back())) stops->push_back(value);
    }
  }

  // Sets six modes at once, clearing those whose bit is absent: 33 gives elite and double width
  // and turns the other four off. Double width for one line is left alone.
  void masterSelect(int n) {
    elite_ = n & 1;
    condensed_ = n & 4;
    bold_ = n & 8;
    doubleStrike_ = n & 16;
    doubleWidth_ = n & 32;
    underline_ = n & 128;
  }

  // Runs after the escape byte is consumed. Each case has to consume exactly its own parameters,
  // or the rest would be printed as text.
  void escape() {
    const int command = parameter();
    int n = 0;
    switch (command) {
      case -1:
        return;
      case kShiftIn:
        condensed_ = true;
        return;
      case kShiftOut:
        lineDoubleWidth_ = true;
        return;
      case '@':
        reset();
        return;
      case 'W':
        // Testing the low bit accepts both the byte 1 and the digit '1' (49), and likewise 0 and
        // '0' (48).
        if ((n = parameter()) >= 0) doubleWidth_ = n & 1;
        return;
      case '-':
        if ((n = parameter()) >= 0) underline_ = n & 1;
        return;
      case 'E':
        bold_ = true;
        return;
      case 'F':
        bold_ = false;
        return;
      case 'G':
        doubleStrike_ = true;
        return;
      case 'H':
        doubleStrike_ = false;
        return;
      case 'M':
        elite_ = true;
        return;
      case 'P':
        elite_ = false;
        return;
      case '!':
        if ((n = parameter()) >= 0) masterSelect(n);
        return;
      case '0':
        spacing_ = kUnitsPerInch / 8;
        return;
      case '1':
        spacing_ = 7 * kUnitsPerInch / 72;
        return;
      case '2':
        spacing_ = kSixthInch;
        return;
      case '3':
        if ((n = parameter()) >= 0) spacing_ = n * kUnitsPerInch / 216;
        return;
      case 'A':
        if ((n = parameter()) >= 0) spacing_ = std::min(n, 85) * kUnitsPerInch / 72;
        return;
      case '+':
        if ((n = parameter()) >= 0) spacing_ = n * kUnitsPerInch / 360;
        return;
      case 'J':
        if ((n = parameter()) >= 0) feed(n * kUnitsPerInch / 216);
        return;
      case 'j':
        if ((n = parameter()) >= 0) feed(-n * kUnitsPerInch / 216);
        return;
      case 'C':
        if ((n = parameter()) > 0) {
          // The length is fixed in units now, so later spacing changes do not alter it: 66 lines
          // at 180 give 11880. The lower bound covers a spacing of 0, which would leave no room
          // for the print head.
          pageLength_ = std::max(kSixthInch, std::min<int32_t>(n, 127) * spacing_);
        } else if (n == 0 && (n = parameter()) >= 0) {
          pageLength_ = std::clamp(n, 1, 22) * kUnitsPerInch;
        }
        return;
      case 'B':
        setTabList(&verticalStops_);
        return;
      case 'D':
        setTabList(nullptr);  // horizontal stops: the default ones stay
        return;
      case '$': {
        const int low = parameter(), high = parameter();
        // Once the input has ended, later reads give -1 too, so a valid high byte implies a valid
        // low one.
        if (high >= 0) {
          const int32_t x = (low + 256 * high) * kUnitsPerInch / 60;
          if (x < kCarriageWidth) x_ = x;
        }
        return;
      }
      case '\\': {
        const int low = parameter(), high = parameter();
        if (high >= 0) {
          // The offset is signed: bytes 196 and 255 make 65476, which becomes -60, a move of 540
          // units or half an inch to the left.
          const auto step = static_cast<int16_t>(low + 256 * high);
          const int32_t x = x_ + step * kUnitsPerInch / 120;
          if (x >= 0 && x < kCarriageWidth) x_ = x;
        }
        return;
      }
      // Bit images: a count of columns, then the data.
      case 'K':
      case 'L':
      case 'Y':
      case 'Z': {
        const int low = parameter(), high = parameter();
        if (high >= 0) skip(count(low, high));
        return;
      }
      case '*':
      case '^': {
        const int mode = parameter(), low = parameter(), high = parameter();
        if (high < 0) return;
        // Bytes per image column, which depend on the mode. For '*' with mode 33 and count bytes
        // 10 and 1, 266 columns of 3 bytes skip 798 bytes.
        size_t perColumn = command == '^' ? 2 : mode >= 64 ? 6 : mode >= 32 ? 3 : 1;
        skip(perColumn * count(low, high));
        return;
      }
      case '(': {  // extended commands: a class byte, a length, the data
        parameter();
        const int low = parameter(), high = parameter();
        if (high >= 0) skip(count(low, high));
        return;
      }
      // Commands with no effect on the page, and their parameter counts.
      case 'U':
      case 'x':
      case 't':
      case 'R':
      case 'k':
      case 'a':
      case 'p':
      case 'w':
      case 'r':
      case 'S':
      case 's':
      case 'N':
      case 'Q':
      case 'l':
      case 'I':
      case 'm':
      case 'i':
      case 'q':
      case ' ':
      case '/':
      case '%':
      case 25:
        parameter();
        return;
      case 'e':
      case 'f':
      case '?':
        skip(2);
        return;
      case ':':
        skip(3);
        return;
      default:  // ESC 4, 5, T, O, 6, 7, 8, 9, <, ... and the unknown: nothing more
        return;
    }
  }

  void step() {
    // At least one byte is consumed per step, so run always ends.
    const auto byte = static_cast<uint8_t>(in_[pos_++]);
    if (byte >= 32) {
      // Only the soft return byte is dropped; the carriage return after it is handled by the next
      // step.
      if (byte == kSoftReturn && peek() == kCarriageReturn) return;
      print(byte);
      return;
    }
    switch (byte) {
      case kCarriageReturn:
        // The paper does not move and double width for the line stays on, so following text prints
        // over the same line.
        x_ = 0;
        return;
      case kLineFeed:
        feed(spacing_);
        return;
      case kVerticalTab:
        verticalTab();
        return;
      case kFormFeed:
        newPage();
        return;
      case kBackspace:
        x_ = std::max<int32_t>(0, x_ - pitch());
        return;
      case kTab: {
        // The stops stand every 8 characters of the default pitch, where
        // they stay whatever pitch is in force.
        const int32_t stop = 8 * kPicaWidth;
        // Always a stop beyond the position: from 0 to 864, from 864 to 1728. From 7776 the next
        // would be 8640, the carriage end, so the tab does nothing.
        const int32_t next = (x_ / stop + 1) * stop;
        if (next < kCarriageWidth) x_ = next;
        return;
      }
      case kShiftIn:
        condensed_ = true;
        return;
      case kDc2:
        condensed_ = false;
        return;
      case kShiftOut:
        lineDoubleWidth_ = true;
        return;
      case kDc4:
        lineDoubleWidth_ = false;
        return;
      case kEscape:
        escape();
        return;
      default:
        return;
    }
  }

  std::string_view in_;
  size_t pos_ = 0;
  const size_t maxPages_;
  const std::function<void(PrintedPage&)>& sink_;
  PrintedPrintout out_;     // all but the pages
  PrintedPage current_;     // the page printed on last
  size_t currentPage_ = 0;  // its number, from 0
  // The page the paper is on; it runs ahead of currentPage_ until something is printed there.
  size_t page_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t spacing_ = kSixthInch;
  int32_t pageLength_ = kDefaultPageLength;
  bool elite_ = false, condensed_ = false, doubleWidth_ = false, lineDoubleWidth_ = false;
  bool bold_ = false, doubleStrike_ = false, underline_ = false;
  std::vector<int> verticalStops_;
};

}  // namespace

PrintedPrintout interpretPages(std::string_view bytes,
                               const std::function<void(PrintedPage&)>& page, size_t maxPages) {
  return Interpreter(bytes, maxPages, page).run();
}

PrintedPrintout interpretPrintout(std::string_view bytes, size_t maxPages) {
  std::vector<PrintedPage> pages;
  // Moving each page out avoids copying its glyphs; print clears the emptied page before using it
  // again.
  PrintedPrintout printout = interpretPages(
      bytes, [&](PrintedPage& p) { pages.push_back(std::move(p)); }, maxPages);
  printout.pages = std::move(pages);
  return printout;
}

}  // namespace quorvel
