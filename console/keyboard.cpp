#include "console/keyboard.h"

#include <cfloat>
#include <cmath>

#include "base/upper_case.h"
#include "console/numbers.h"

namespace quorvel {
namespace {

std::string keyText(Key key) {
  if (key.code != 0) return std::string(1, static_cast<char>(key.code));
  return std::string(1, '\0') + static_cast<char>(key.scan);
}

std::string trimBlanks(std::string_view s) {
  size_t begin = s.find_first_not_of(' ');
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(' ');
  return std::string(s.substr(begin, end - begin + 1));
}

// Splits a typed line into its one item. Empty optional when the line holds
// more than one item (a comma outside quotes) or text after a closing quote.
std::optional<std::string> singleItem(std::string_view line) {
  std::string trimmed = trimBlanks(line);
  if (!trimmed.empty() && trimmed.front() == '"') {
    size_t close = trimmed.find('"', 1);
    if (close == std::string::npos) return trimmed.substr(1);
    if (close + 1 != trimmed.size()) return std::nullopt;
    return trimmed.substr(1, close - 1);
  }
  if (trimmed.find(',') != std::string::npos) return std::nullopt;
  return trimmed;
}

}  // namespace

void Keyboard::fetch(double seconds, bool discarded) {
  if (auto key = discarded ? terminal_.typedKey(screen_) : terminal_.readKey(screen_, seconds)) {
    constexpr uint8_t kCtrlP = 16;
    if (printScreen_ &&
        (key->code == kCtrlP || (key->code == 0 && key->scan == scan::kPrintScreen))) {
      printScreen_();
      return;
    }
    if (capsLock_) key->code = static_cast<uint8_t>(upperCase(static_cast<char>(key->code)));
    pending_.push_back(*key);
  }
}

std::string Keyboard::poll() {
  if (pending_.empty()) fetch(0);
  if (pending_.empty()) return {};
  Key key = pending_.front();
  pending_.pop_front();
  return keyText(key);
}

Key Keyboard::nextKey() {
  while (pending_.empty()) fetch(-1);
  Key key = pending_.front();
  pending_.pop_front();
  return key;
}

std::string Keyboard::waitAnyKey() {
  while (pending_.empty()) fetch(-1);
  return poll();
}

void Keyboard::flush() {
  // As polls until none finds a key (a print screen typed ahead is done,
  // and ends the flush), but the screen is not shown for them.
  for (;;) {
    if (pending_.empty()) fetch(0, true);
    if (pending_.empty()) return;
    pending_.pop_front();
  }
}

std::string Keyboard::editLine() {
  // The cursor shows where the line is typed, whatever the screen had.
  const bool cursorWasVisible = screen_.cursorVisible();
  screen_.showCursor(true);
  std::string line;
  for (;;) {
    const char c = waitOneKey();
    if (c == '\0') continue;  // extended keys do not edit the line
    if (c == '\r') break;
    if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        screen_.rubOut();
      }
    } else if (c == 27) {
      for (; !line.empty(); line.pop_back()) screen_.rubOut();
    } else if (static_cast<uint8_t>(c) < 32 || line.size() >= kMaxLine) {
      terminal_.bell(screen_);
    } else {
      line += c;
      screen_.write(std::string_view(&c, 1));
    }
  }
  screen_.writeLine();
  screen_.showCursor(cursorWasVisible);
  return line;
}

std::string Keyboard::readTyped(std::string_view prompt, bool questionMark, Kind kind,
                                double* number) {
  const Screen asked = screen_;  // the question as the caller placed it
  const int row = screen_.cursorRow();
  const int messageRow = row < Screen::kRows ? row + 1 : row - 1;
  bool redone = false;
  for (;;) {
    screen_.write(prompt);
    if (questionMark) screen_.write("? ");
    std::optional<std::string> item = singleItem(editLine());
    bool taken = item && kind == Kind::kText;
    if (item && !taken) {
      std::optional<double> value = parseTypedNumber(*item);
      if (value && kind == Kind::kInteger) value = roundHalfEven(*value);
      taken = value && (kind == Kind::kInteger ? *value >= -32768 && *value <= 32767
                                               : std::fabs(*value) <= FLT_MAX);
      if (taken) *number = *value;
    }
    if (taken) {
      // The message goes, unless the answer itself ran on into its row.
      if (redone && screen_.cursorRow() <= messageRow) screen_.copyRow(asked, messageRow);
      return *item;
    }
    screen_ = asked;
    screen_.writeAt(messageRow, 1, kRedoFromStart);
    screen_.locate(asked.cursorRow(), asked.cursorColumn());
    redone = true;
  }
}

std::string Keyboard::readItem(std::string_view prompt, bool questionMark) {
  return readTyped(prompt, questionMark, Kind::kText, nullptr);
}

double Keyboard::readNumber(std::string_view prompt, bool questionMark) {
  double value = 0;
  readTyped(prompt, questionMark, Kind::kNumber, &value);
  return value;
}

int Keyboard::readInteger(std::string_view prompt, bool questionMark) {
  double value = 0;
  readTyped(prompt, questionMark, Kind::kInteger, &value);
  return static_cast<int>(value);
}

std::string Keyboard::readLine(std::string_view prompt) {
  screen_.write(prompt);
  return editLine();
}

}  // namespace quorvel
