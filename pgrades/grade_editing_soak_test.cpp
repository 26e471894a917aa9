// A soak of the grade editors: a few hundred edits chosen at random (a fixed
// seed), each typed through the grade menus as a teacher would, answering
// what the screen asks: marks moved to another date, identifier or weight,
// marks changed and deleted in the student editor, headings changed and
// columns deleted in the title-line editor, new columns entered. After every
// edit the files are read byte by byte, by this test's own reading of the
// layouts, and must hold: every mark has its heading in the title line, no
// student holds a column twice, the headings stand in date order and no two
// are alike, every average is the weighted mean of the marks held, and no
// mark went missing but by a deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pgrades/grade_menus.h"
#include "pgrades/grade_test_fixture.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

constexpr int kStudents = 8;

int int16Of(const std::string& b, size_t at) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8));
}

float real32Of(const std::string& b, size_t at) {
  float f = 0;
  std::memcpy(&f, b.data() + at, 4);  // little-endian on every machine this runs on
  return f;
}

bool twoBlanks(const std::string& b, size_t at) { return b[at] == ' ' && b[at + 1] == ' '; }

// Date, identifier and weight bytes equal: the same column.
bool sameColumnBytes(const std::string& a, const std::string& b) {
  return a.compare(0, 6, b, 0, 6) == 0 && a.compare(8, 4, b, 8, 4) == 0;
}

// The school-year order of an item's "m/d" date: August first, July last.
int dateOrderOf(const std::string& item) {
  const std::string date = item.substr(0, 5);
  const size_t slash = date.find('/');
  const int month = std::stoi(date.substr(0, slash));
  const int day = std::stoi(date.substr(slash + 1));
  return (month <= 7 ? month + 12 : month) * 100 + day;
}

std::string named(const std::string& item) {
  return item.substr(0, 6) + " weight " + std::to_string(real32Of(item, 8));
}

// One marking period of class 3 as its files hold it.
struct Sheet {
  std::vector<std::string> headings;
  std::vector<std::vector<std::string>> items;  // by line - 1
  std::vector<std::optional<int>> averages;
  std::vector<bool> blankAfterCount;  // the slot after the counted ones is empty

  bool operator==(const Sheet&) const = default;

  int total() const {
    int n = 0;
    for (const auto& list : items) n += static_cast<int>(list.size());
    return n;
  }
  // The lines holding a mark of heading `k` (0-based).
  int holders(size_t k) const {
    int n = 0;
    for (const auto& list : items) {
      for (const std::string& item : list) {
        if (sameColumnBytes(item, headings[k])) {
          ++n;
          break;
        }
      }
    }
    return n;
  }
};

Sheet readSheet(int period) {
  const std::string grades = fileBytes("GRADE3.GDS");
  const std::string roster = fileBytes("CLASS3.GDS");
  auto record = [&](int n) { return grades.substr(static_cast<size_t>(n - 1) * 640, 640); };
  const size_t area = period == 1 ? 0 : 306;
  const size_t result = period == 1 ? 300 : 606;
  Sheet sheet;
  const std::string title = record(1);
  const int columns = twoBlanks(title, result) ? 0 : int16Of(title, result);
  for (int k = 0; k < columns; ++k) sheet.headings.push_back(title.substr(area + 12 * k, 12));
  for (int line = 1; line <= kStudents; ++line) {
    const std::string r = roster.substr(static_cast<size_t>(line - 1) * 50, 50);
    const std::string g = record(int16Of(r, 33));
    // Held within 0 to 25, so that a wrong count cannot read past the area.
    const int count = std::clamp(int16Of(r, period == 1 ? 36 : 39), 0, 25);
    std::vector<std::string> list(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) list[static_cast<size_t>(k)] = g.substr(area + 12 * k, 12);
    sheet.items.push_back(list);
    sheet.averages.push_back(twoBlanks(g, result) ? std::nullopt
                                                  : std::optional<int>(int16Of(g, result)));
    const std::string next = count == 25 ? std::string(5, ' ') : g.substr(area + 12 * count, 5);
    sheet.blankAfterCount.push_back(next == std::string(5, ' ') || next == std::string(5, '\0'));
  }
  return sheet;
}

// What is wrong with `sheet`, a line each.
std::vector<std::string> brokenInvariants(const Sheet& sheet, int period) {
  std::vector<std::string> broken;
  const std::string where = "period " + std::to_string(period) + ": ";
  for (size_t k = 1; k < sheet.headings.size(); ++k) {
    if (dateOrderOf(sheet.headings[k - 1]) > dateOrderOf(sheet.headings[k])) {
      broken.push_back(where + "heading " + std::to_string(k + 1) + " out of date order");
    }
    for (size_t j = 0; j < k; ++j) {
      if (sameColumnBytes(sheet.headings[j], sheet.headings[k])) {
        broken.push_back(where + "headings " + std::to_string(j + 1) + " and " +
                         std::to_string(k + 1) + " alike");
      }
    }
  }
  for (size_t i = 0; i < sheet.items.size(); ++i) {
    const std::string who = where + "line " + std::to_string(i + 1) + ": ";
    const auto& list = sheet.items[i];
    double weighted = 0;
    double weights = 0;
    for (size_t k = 0; k < list.size(); ++k) {
      bool headed = false;
      for (const std::string& heading : sheet.headings) headed |= sameColumnBytes(list[k], heading);
      if (!headed) broken.push_back(who + named(list[k]) + " has no heading");
      for (size_t j = 0; j < k; ++j) {
        if (sameColumnBytes(list[j], list[k])) broken.push_back(who + named(list[k]) + " twice");
      }
      weighted += int16Of(list[k], 6) * static_cast<double>(real32Of(list[k], 8));
      weights += real32Of(list[k], 8);
    }
    if (!sheet.blankAfterCount[i]) broken.push_back(who + "holds more items than counted");
    if (list.empty()) {
      if (sheet.averages[i]) broken.push_back(who + "an average without marks");
    } else if (!sheet.averages[i] || std::fabs(*sheet.averages[i] - weighted / weights) > 0.5001) {
      broken.push_back(who + "average " +
                       (sheet.averages[i] ? std::to_string(*sheet.averages[i]) : "none") +
                       ", the marks held give " + std::to_string(weighted / weights));
    }
  }
  return broken;
}

class GradeEditingSoak : public ScenarioTest {
 protected:
  // Class 3 of eight students; five columns in period 1 and three in period
  // 2, each with a description; most students have most marks.
  void SetUp() override {
    ScenarioTest::SetUp();
    fixture::writeClass(3, fixture::generatedNames(kStudents));
    const std::vector<std::string> first = {
        fixture::entry("9/21", 'T', 2, 1), fixture::entry("9/28", 'Q', 3, 2),
        fixture::entry("10/3", 'P', 4, 3), fixture::entry("10/12", 'T', 5, 1),
        fixture::entry("11/2", 'Q', 6, 2)};
    const std::vector<std::string> second = {fixture::entry("1/10", 'T', 7, 1),
                                             fixture::entry("1/20", 'Q', 8, 2),
                                             fixture::entry("2/2", 'P', 9, 1)};
    std::string notes = int16Bytes(9) + std::string(58, '\0');
    for (int n = 2; n <= 9; ++n) notes += padded("NOTE " + std::to_string(n), 57) + "   ";
    writeFileBytes("NOTES3.GDS", notes);
    int period = 1;
    for (const auto* headings : {&first, &second}) {
      fixture::setHeadings(3, period, *headings);
      for (int line = 1; line <= kStudents; ++line) {
        std::vector<std::string> items;
        double weighted = 0;
        double weights = 0;
        for (const std::string& heading : *headings) {
          if (below(5) == 0) continue;
          const int mark = 50 + below(51);
          std::string item = heading;
          item.replace(6, 2, int16Bytes(mark));
          items.push_back(item);
          weighted += mark * static_cast<double>(real32Of(item, 8));
          weights += real32Of(item, 8);
        }
        std::optional<int> average;
        if (!items.empty()) average = static_cast<int>(std::floor(weighted / weights + 0.5));
        fixture::setEntries(3, line, period, items, average);
      }
      ++period;
    }
  }

  // A number from 0 to n - 1.
  int below(size_t n) { return static_cast<int>(rng() % n); }

  template <size_t N>
  const char* pick(const char* const (&pool)[N]) {
    return pool[below(N)];
  }

  bool shown(std::string_view text) const {
    for (int row = 1; row <= Screen::kRows; ++row) {
      if (screen.text(row, 1, Screen::kColumns).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // From the student screen: back to the line prompt, to Menu B, out.
  void leaveStudentEditor() { keys.type("X").type("\r").type("X"); }

  // The student editor on `line`: one change or deletion of his mark in
  // column `column`.
  void editStudent(int period, int line, int column) {
    keys.type(std::to_string(period)).type("3\r").type("5").type("1\r");
    keys.type(std::to_string(line) + "\r");
    if (below(6) == 0) {
      keys.type("-1\r").type(std::to_string(column) + "\r");
      leaveStudentEditor();
      return;
    }
    static const char* const kDates[] = {"8/30", "9/21", "9/28", "10/3", "10/12",
                                         "11/2", "1/10", "1/20", "2/2"};
    static const char* const kIdentifiers[] = {"T", "Q", "P"};
    static const char* const kWeights[] = {"1", "2", "3", "2.5", "999.5"};
    const int selection = 1 + below(4);
    const std::string value = selection == 1   ? pick(kDates)
                              : selection == 2 ? pick(kIdentifiers)
                              : selection == 3 ? pick(kWeights)
                                               : std::to_string(below(101));
    keys.type(std::to_string(column) + "\r").type(std::to_string(selection) + "\r");
    keys.then([this, value] {
      if (!shown("change to ... ")) {  // refused: no free column
        leaveStudentEditor();
        return;
      }
      keys.type(value + "\r").then([this] {
        if (shown("Enter a note that will describe")) keys.type("A NEW COLUMN\r");
        leaveStudentEditor();
      });
    });
  }

  // From the title-line list (or Menu B when the last column went): out.
  void leaveTitleEditor() {
    keys.then([this] {
      if (shown("THE CURRENT DATA IS AS FOLLOWS")) keys.type("\r");
      keys.type("X");
    });
  }

  void changeHeading(int period, int k) {
    static const char* const kDates[] = {"8/30", "9/21", "9/28", "10/3", "11/2", "1/10", "2/2"};
    static const char* const kIdentifiers[] = {"T", "Q", "P"};
    static const char* const kWeights[] = {"1", "2", "3"};
    keys.type(std::to_string(period)).type("3\r").type("5").type("2\r");
    keys.type(std::to_string(k) + "\r");
    keys.type(std::string(pick(kDates)) + "\r")
        .type(std::string(pick(kIdentifiers)) + "\r")
        .type(std::string(pick(kWeights)) + "\r");
    leaveTitleEditor();
  }

  void deleteColumn(int period, int k) {
    keys.type(std::to_string(period)).type("3\r").type("5").type("2\r");
    keys.type("-1\r").type(std::to_string(k) + "\r");
    leaveTitleEditor();
  }

  // A new column on a date no heading has: a mark for most students.
  // Returns the marks given.
  int enterColumn(int period, const Sheet& sheet) {
    std::string date;
    for (;;) {
      date = std::to_string(8 + below(5)) + "/" + std::to_string(1 + below(28));
      bool taken = false;
      for (const std::string& heading : sheet.headings)
        taken |= heading.substr(0, 5) == padded(date, 5);
      if (!taken) break;
    }
    keys.type(std::to_string(period)).type("3\r").type("1");
    keys.type(date + "\r").type("T\r").type("2\r").type("ENTERED\r").type("1\r").type("N\r");
    int given = 0;
    for (int line = 1; line <= kStudents; ++line) {
      if (below(4) == 0) {
        keys.type("\r");
      } else {
        keys.type(std::to_string(40 + below(61)) + "\r");
        ++given;
      }
    }
    keys.type("X");
    return given;
  }

  std::mt19937 rng{20261225};
};

TEST_F(GradeEditingSoak, ThreeHundredRandomEditsKeepEveryMarkUnderItsOneHeading) {
  int studentEdits = 0;
  std::map<std::string, int> kinds;
  for (int edit = 1; edit <= 300; ++edit) {
    const int period = 1 + below(2);
    const Sheet before = readSheet(period);
    const Sheet otherBefore = readSheet(3 - period);
    const int columns = static_cast<int>(before.headings.size());
    int expectedTotal = before.total();
    const int kind = below(20);
    std::string what;
    if (columns < 3 || (kind < 2 && columns < 25)) {
      what = "a new column";
      expectedTotal += enterColumn(period, before);
    } else if (kind < 6) {
      const int k = 1 + below(static_cast<size_t>(columns));
      what = "heading " + std::to_string(k) + " changed";
      changeHeading(period, k);
    } else if (kind < 8 || (kind < 10 && columns > 12)) {
      const int k = 1 + below(static_cast<size_t>(columns));
      what = "column " + std::to_string(k) + " deleted";
      expectedTotal -= before.holders(static_cast<size_t>(k - 1));
      deleteColumn(period, k);
    } else {
      // A mark of a student who has one: the column it is shown in.
      const int line = 1 + below(kStudents);
      const auto& list = before.items[static_cast<size_t>(line - 1)];
      if (list.empty()) continue;
      const std::string& item = list[static_cast<size_t>(below(list.size()))];
      int column = 0;
      for (int k = 1; k <= columns && column == 0; ++k) {
        if (sameColumnBytes(before.headings[static_cast<size_t>(k - 1)], item)) column = k;
      }
      ASSERT_NE(column, 0) << "edit " << edit << ": a mark without its heading";
      what = "line " + std::to_string(line) + ", column " + std::to_string(column);
      editStudent(period, line, column);
      ++studentEdits;
    }
    kinds[what.substr(0, what.find(' '))] += 1;
    runGradeSection(con);
    ASSERT_TRUE(keys.scriptDone()) << "edit " << edit << " (" << what << ") asked other questions";
    const Sheet after = readSheet(period);
    const std::vector<std::string> broken = brokenInvariants(after, period);
    ASSERT_TRUE(broken.empty()) << "edit " << edit << " (" << what << "):\n"
                                << testing::PrintToString(broken);
    // A student editor's deletion takes at most his one mark.
    const int lost = expectedTotal - after.total();
    ASSERT_TRUE(lost == 0 || (lost == 1 && what.rfind("line ", 0) == 0))
        << "edit " << edit << " (" << what << "): " << lost << " marks gone";
    ASSERT_TRUE(readSheet(3 - period) == otherBefore) << "edit " << edit << ": the other period";
  }
  EXPECT_GT(studentEdits, 100);
  int duplicates = 0;
  for (const Shown& shown : keys.shown) {
    duplicates += shown.at == Shown::At::kPause &&
                  shown.screen.text(10, 10, 27) == "TITLE DUPLICATION TRY AGAIN";
  }
  EXPECT_GT(duplicates, 0);  // the soak tried headings equal to others
  std::printf("soak: %d beeps, %d duplicate titles refused;", keys.beeps, duplicates);
  for (const auto& [kind, n] : kinds) std::printf(" %s %d", kind.c_str(), n);
  std::printf("; columns at the end %zu and %zu\n", readSheet(1).headings.size(),
              readSheet(2).headings.size());
}

}  // namespace
}  // namespace quorvel
