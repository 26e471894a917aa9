#include "roru/test_statistics.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "base/upper_case.h"
#include "console/epson.h"
#include "console/numbers.h"

namespace quorvel {
namespace {

// Every statistic of the section is single precision and rounded by
// floorRound; the T-score bounds add 50 with the rounding constant (the float
// nearest 50.50001).
constexpr float kFiftyHalf = 50.0f + kHalfUpSingle;
constexpr int kIntervals = 21;
constexpr float kWidestInterval = 1005;
const char* const kRule =
    "--------------------------------------------------------------------------";  // 74
const char* const kBar = " \xDB\xDB";  // a blank and two full blocks

// A printed value; empty where the data gives none (a division by zero, or a
// value beyond single precision), which prints as blanks.
using Value = std::optional<float>;

Value finite(float v) { return std::isfinite(v) ? Value(v) : std::nullopt; }

// A code above that of "9" ends the data: every letter and ":;<=>?@" etc.
bool aboveNine(char c) { return static_cast<unsigned char>(c) > '9'; }

struct RankedScore {
  float value = 0;
  int entry = 0;
  float rank = 0;
};

struct Analysis {
  float n = 0;
  float mean = 0;  // rounded to 1 decimal
  float sd = 0;    // rounded to 2 decimals
  float high = 0;
  float low = 0;
  float median = 0;
  std::vector<RankedScore> ranked;      // highest first; ties in typed order
  std::vector<RankedScore> entryOrder;  // the same, by entry number
};

// The opening screen. False when the teacher leaves with ENTER.
bool askOpeningQuestion(Console& con) {
  Screen& s = con.screen;
  s.setColor(7, 0, 0);
  s.clear();
  s.writeAt(2, 32, "QUORVEL");
  s.writeAt(4, 30, "TEST STATISTICS ANALYSIS");
  s.setColor(3);
  s.writeAt(20, 32, "PRESS ENTER TO ABORT");
  s.writeAt(14, 8, "DO YOU NEED INSTRUCTIONS ? ");
  s.setColor(7);
  con.tone(200, 4.5);
  std::string answer = con.keyboard.readItem("", false);
  if (answer.empty()) return false;
  answer = upperCase(answer);
  if (answer == "Y") {
    s.clear();
    s.setColor(3, 0);
    for (const char* line : {
             "TYPE IN YOUR DATA WHEN REQUESTED AS FOLLOWS:",
             "",
             "      N1 N2 N3 ... <RETURN>",
             "      N21/N22 ... X<RETURN>             ( UP TO A MAXIMUM OF 200 SCORES )",
             "",
             "WHERE N1 IS THE NUMBER OF RIGHT ANSWERS GIVEN A STUDENT.",
             "PLACE A SPACE (or slash) BETWEEN EACH SCORE AND ANY LETTER AT THE VERY END",
             "OF YOUR DATA.",
             "",
             "HIGHER VALUES FOR THE KR-21 RELIABILITY ARE ACHIEVED BY HAVING LARGER NUMBERS",
             "OF STUDENTS AND LARGER NUMBERS OF QUESTIONS OF MEDIUM DIFFICULTY.",
             "A PERFECTLY RELIABLE KR-21 SCORE IS 1. IN SMALL SAMPLES YOU MAY GET STATISTICAL",
             "ABERRATIONS ABOVE 1 AND BELOW 0.",
             "",
             "T-SCORES INDICATE THE DISTANCE A STUDENT IS FROM THE MEAN IN TERMS OF",
             "STANDARD DEVIATION. THEY PROVIDE AN EXCELLENT REFERENCE FOR GRADING ON",
             "THE CURVE. A T-SCORE OF 50 IMPLIES A SCORE IS AT THE MEAN. 60 WOULD",
             "BE ONE STANDARD DEVIATION ABOVE THE MEAN...ETC.",
             "",
             "          [TYPE ANY KEY WHEN READY]",
         }) {
      s.writeLine(line);
    }
    con.keyboard.flush();
    con.keyboard.waitAnyKey();
  }
  return true;
}

// The output order question, below the data. True for rank order.
bool askRankOrder(Console& con) {
  Screen& s = con.screen;
  s.setColor(3, 0);
  s.writeLine();
  s.writeLine("DO YOU WANT THE OUTPUT IN ORDER  OF:");
  s.writeLine("    1. ENTRY");
  s.writeLine("    2. RANK");
  s.writeLine();
  for (;;) {
    s.write("ENTER 1  OR  2  ? ");
    s.setColor(7, 0);
    const auto choice = static_cast<float>(con.keyboard.readNumber("", false));
    if (choice >= 1 && choice <= 2) return choice != 1;
    con.beep();
  }
}

// Mean and standard deviation, the ranking, HIGH, LOW and the median.
// REQUIRES: at least one score.
Analysis analyse(Console& con, const ScoreData& data) {
  Analysis a;
  a.n = static_cast<float>(data.scores.size());
  a.mean = floorRound(data.sum / a.n * 10.0f) / 10.0f;
  con.screen.setColor(7, 0);
  con.screen.clear();
  con.screen.writeAt(10, 12, "SORTING PLEASE WAIT");
  con.show();
  // Rounding can leave the variance of equal scores a hair below zero.
  const float variance = (data.sumOfSquares - data.sum * data.sum / a.n) / a.n;
  a.sd = floorRound(std::sqrt(std::max(variance, 0.0f)) * 100.0f) / 100.0f;

  for (const TypedScore& s : data.scores) a.ranked.push_back({s.value, s.entry, 0});
  std::stable_sort(a.ranked.begin(), a.ranked.end(),
                   [](const RankedScore& x, const RankedScore& y) { return x.value > y.value; });
  const size_t n = a.ranked.size();
  for (size_t b = 0; b < n;) {
    size_t e = b + 1;
    while (e < n && a.ranked[e].value == a.ranked[b].value) ++e;
    // A run of equal scores at positions b+1 .. e shares the mean position.
    const float shared = static_cast<float>(b + 1) + static_cast<float>(e - b - 1) / 2.0f;
    for (size_t i = b; i < e; ++i) a.ranked[i].rank = floorRound(shared * 10.0f) / 10.0f;
    b = e;
  }
  a.entryOrder = a.ranked;
  std::sort(a.entryOrder.begin(), a.entryOrder.end(),
            [](const RankedScore& x, const RankedScore& y) { return x.entry < y.entry; });

  a.high = a.ranked.front().value;
  a.low = a.ranked.back().value;
  a.median = n % 2 == 1 ? a.ranked[n / 2].value
                        : (a.ranked[n / 2 - 1].value + a.ranked[n / 2].value) / 2.0f;
  return a;
}

// The number of possible right answers: the highest score unless the teacher
// answers N and types another.
float askPossibleAnswers(Console& con, float high) {
  Screen& s = con.screen;
  s.setColor(7, 0);
  s.clear();
  s.locate(10, 1);
  s.setColor(3, 0);
  s.write("      THE HIGHEST SCORE IS ");
  s.writeNumber(high);
  s.writeLine();
  s.writeLine();
  s.writeLine("SHOULD I USE THE HIGHEST STUDENT SCORE");
  s.writeLine("AS THE MAXIMUM NUMBER OF CORRECT ANSWERS");
  s.writeLine();
  s.write("              ? ");
  s.setColor(7, 0);
  std::string answer = con.keyboard.readItem("", false);
  if (answer.empty() || upperCase(answer[0]) != 'N') return high;
  s.setColor(3, 0);
  s.writeLine();
  s.writeLine();
  s.writeLine("HOW MANY RIGHT ANSWERS WERE POSSIBLE?");
  s.writeLine();
  s.writeLine();
  s.write("? ");
  s.setColor(7, 0);
  const auto k = static_cast<float>(con.keyboard.readNumber("", false));
  s.writeLine();
  s.writeLine();
  return k;
}

// The printer prompt. False when the teacher leaves with ENTER.
bool askPrinterReady(Console& con) {
  Screen& s = con.screen;
  s.setColor(7, 0);
  s.clear();
  s.setColor(3, 0);
  s.writeAt(10, 1,
            "PLACE PAPER TO TOP OF PRINT HEAD & TYPE ANY KEY WHEN READY (or enter to ABORT)");
  con.keyboard.flush();
  if (con.keyboard.waitAnyKey() == "\r") return false;
  s.clear();
  s.writeAt(10, 10, "ONE MOMENT PLEASE");
  return true;
}

// The score as a percentage of k, rounded to 1 decimal.
Value percentage(float score, float k) {
  if (k == 0) return std::nullopt;
  return finite(floorRound(score / k * 1000.0f) / 10.0f);
}

Value tScore(float score, const Analysis& a) {
  if (a.sd == 0) return std::nullopt;
  return finite(floorRound((50.0f + 10.0f * (score - a.mean) / a.sd) * 10.0f) / 10.0f);
}

// Kuder-Richardson formula 21 with k items, rounded to 2 decimals.
Value kr21(const Analysis& a, float k) {
  if (a.sd == 0 || k == 0 || k == 1) return std::nullopt;
  const float r = k / (k - 1.0f) * (1.0f - a.mean * (1.0f - a.mean / k) / (a.sd * a.sd));
  return finite(floorRound(r * 100.0f) / 100.0f);
}

// The whole-number labels of the chart.
Value percentLabel(float bound, float k) {
  if (k == 0) return std::nullopt;
  return finite(floorRound(bound / k * 100.0f));
}

Value tLabel(float bound, const Analysis& a) {
  if (a.sd == 0) return std::nullopt;
  return finite(std::floor((bound - a.mean) / a.sd * 10.0f + kFiftyHalf));
}

void writeValue(Printer& p, Value v) {
  if (v) p.writeNumber(*v);
}

// A label of the chart in its 3 columns: the digits right-aligned, without
// the sign position of a positive number. A negative label keeps its minus
// sign; a label wider than 3 columns takes what it needs.
void appendLabel(std::string& line, Value v) {
  if (!v) {
    line += "   ";
    return;
  }
  std::string text = numberText(*v);
  if (text[0] == ' ') text.erase(0, 1);
  if (text.size() < 3) line.append(3 - text.size(), ' ');
  line += text;
}

void printTable(Printer& p, const Analysis& a, float k, bool rankOrder) {
  p.write("ENTRY");
  p.tab(12);
  p.write("RANK");
  p.tab(24);
  p.writeLine("STUDENT");
  p.write("ORDER");
  p.tab(12);
  p.write("ORDER");
  p.tab(24);
  p.write("SCORE");
  p.tab(39);
  p.write("%");
  p.tab(50);
  p.write("T-SCORE");
  p.tab(66);
  p.writeLine("GRADE");
  p.writeLine(kRule);
  for (const RankedScore& s : rankOrder ? a.ranked : a.entryOrder) {
    p.writeNumber(s.entry);
    p.tab(12);
    p.writeNumber(s.rank);
    p.tab(24);
    p.writeNumber(s.value);
    if (Value pct = percentage(s.value, k)) {
      p.tab(37);
      p.writeNumber(*pct);
    }
    if (Value t = tScore(s.value, a)) {
      p.tab(50);
      p.writeNumber(*t);
    }
    p.writeLine();
  }
}

void printSummary(Printer& p, const Analysis& a, float k) {
  p.writeLine(kRule);
  p.writeLine();
  p.write("    NUMBER OF SCORES = ");
  p.writeNumber(a.n);
  p.writeLine();
  p.write("    AVERAGE = ");
  writeValue(p, finite(a.mean));
  if (Value pct = percentage(a.mean, k)) {
    p.write("   ");
    p.writeNumber(*pct);
    p.write("%");
  }
  p.writeLine();
  p.write("    MEDIAN = ");
  writeValue(p, finite(a.median));
  p.writeLine();
  p.write("    RANGE = ");
  writeValue(p, finite(a.high - a.low));
  p.writeLine();
  p.write("    STANDARD DEVIATION = ");
  writeValue(p, finite(a.sd));
  p.writeLine();
  p.write("    KR-21 RELIABILITY ");
  writeValue(p, kr21(a, k));
  p.writeLine();
}

// The bar chart of the distribution in 21 intervals, with its labels.
void printChart(Printer& p, const Analysis& a, float k, const std::vector<TypedScore>& scores) {
  const float w0 = floorRound((a.high - a.low) / 2.0f) / 10.0f;
  float w = 0.5f;  // the smallest multiple of 0.5 up to 1005 not below w0
  while (w < w0 && w < kWidestInterval) w += 0.5f;

  std::array<float, kIntervals> bound{};
  std::array<int, kIntervals> count{};
  for (int j = 0; j < kIntervals; ++j) bound[j] = a.low + static_cast<float>(j) * w;
  for (const TypedScore& s : scores) {
    // Scores above the last bound fall into no interval.
    for (int j = 0; j < kIntervals; ++j) {
      if (bound[j] >= s.value) {
        ++count[j];
        break;
      }
    }
  }

  const int height = *std::max_element(count.begin(), count.end());
  for (int h = height; h >= 1; --h) {
    int last = kIntervals - 1;
    while (count[last] < h) --last;
    std::string line = "   ";
    for (int j = 0; j <= last; ++j) line += count[j] >= h ? kBar : "   ";
    p.writeLine(line);
  }

  std::string axis = "---";
  for (int j = 0; j < kIntervals; ++j)
    if (bound[j] <= a.high) axis += "---";
  axis += "---";
  p.writeLine(axis);

  // The interval that holds HIGH is labelled with HIGH's values. When no
  // interval reaches HIGH, all 21 are labelled with their bounds.
  int e = 0;
  while (e < kIntervals && bound[e] < a.high) ++e;
  const bool holdsHigh = e < kIntervals;
  if (!holdsHigh) e = kIntervals - 1;
  std::string n = " N ", pct = " % ", t = " T ";
  for (int j = 0; j <= e; ++j) {
    const float value = j == e && holdsHigh ? a.high : bound[j];
    if (!std::isfinite(value) || value != std::floor(value)) {
      for (std::string* line : {&n, &pct, &t}) *line += "   ";
      continue;
    }
    appendLabel(n, value);
    appendLabel(pct, percentLabel(value, k));
    appendLabel(t, tLabel(value, a));
  }
  p.writeLine(n);
  p.writeLine(pct);
  p.writeLine(t);
}

void printSheet(Console& con, const Analysis& a, float k, bool rankOrder,
                const std::vector<TypedScore>& scores) {
  PrintJob job(con.printer);
  con.printer.nameJob("test statistics");
  Printer& p = con.printer;
  p.writeLine();
  // The only stop point: later an S abandons just the write that failed.
  if (con.abortKey == 'S') return;
  printTable(p, a, k, rankOrder);
  printSummary(p, a, k);
  printChart(p, a, k, scores);
  p.writeLine(epson::kFormFeed);
}

// The scores of one typed line, up to the first character above "9".
struct LineScores {
  std::vector<float> values;
  bool endsData = false;
  bool fits = true;  // every score within single precision
};

LineScores scoresOfLine(const std::string& line) {
  LineScores result;
  std::string item;
  auto take = [&] {
    if (item.empty()) return;
    // Checked before the conversion: a value beyond single precision has no
    // float to become.
    const double v = numericValue(item);
    if (std::fabs(v) > FLT_MAX) {
      result.fits = false;
    } else {
      result.values.push_back(static_cast<float>(v));
    }
    item.clear();
  };
  for (char c : line) {
    if (aboveNine(c)) {
      result.endsData = true;
      break;
    }
    if (c == ' ' || c == '/') {
      take();
    } else {
      item += c;
    }
  }
  take();
  return result;
}

}  // namespace

ScoreData readScores(Console& con) {
  Screen& s = con.screen;
  for (;;) {
    ScoreData data;
    s.setColor(7, 0, 0);
    s.clear();
    s.setColor(3, 0);
    s.locate(10, 18);
    s.writeLine("ENTER YOUR DATA NOW");
    s.writeLine();
    s.writeLine();
    for (;;) {
      s.setColor(7);
      const std::string line = con.keyboard.readItem("", false);
      if (line.empty()) return data;  // kEmptyLine, whatever the count
      if (aboveNine(line[0])) {
        data.ending = DataEnd::kLetterAtStart;
        break;
      }
      const LineScores typed = scoresOfLine(line);
      if (!typed.fits) {
        s.writeLine(Keyboard::kRedoFromStart);
        continue;
      }
      for (float v : typed.values) {
        if (data.scores.size() == static_cast<size_t>(kMaxScores)) {
          con.beep();
          s.writeLine("MAXIMUM OF 200 SCORES");
          data.ending = DataEnd::kScoreLimit;
          return data;
        }
        data.scores.push_back({v, static_cast<int>(data.scores.size()) + 1});
        data.sum += v;
        data.sumOfSquares += v * v;
      }
      if (typed.endsData) {
        data.ending = DataEnd::kLetterInLine;
        break;
      }
    }
    if (data.scores.size() >= 2) return data;
    con.beep();  // too few scores before the letter: start again
  }
}

void runTestStatistics(Console& con) {
  if (!askOpeningQuestion(con)) return;
  const ScoreData data = readScores(con);
  if (data.scores.size() < 2 || data.sum == 0) return;
  const bool rankOrder = askRankOrder(con);
  const Analysis a = analyse(con, data);
  const float k = askPossibleAnswers(con, a.high);
  if (!askPrinterReady(con)) return;
  printSheet(con, a, k, rankOrder, data.scores);
}

}  // namespace quorvel
