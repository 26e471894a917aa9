#include "printout/pdf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "console/cp437.h"
#include "console/headless.h"
#include "printout/ports.h"
#include "tests/fault_file_system.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

const std::string kSamples = std::string(QUORVEL_SOURCE_DIR) + "/printout/samples/";

// The output of a shell command ("" when it fails).
std::string run(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

bool havePoppler() { return std::system("command -v pdftotext pdffonts pdfinfo >/dev/null") == 0; }

// The words of a text, in order.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// What the printout prints, line by line in the order of the page, as UTF-8:
// the text a PDF made of it must hold.
std::string printedText(const PrintedPrintout& printout) {
  std::string text;
  for (const PrintedPage& page : printout.pages) {
    std::map<int32_t, std::map<int32_t, const PrintedGlyph*>> lines;
    for (const PrintedGlyph& g : page.glyphs) lines[g.y][g.x] = &g;
    for (const auto& [y, line] : lines) {
      int32_t end = 0;
      for (const auto& [x, g] : line) {
        if (x > end + g->width / 2 && end > 0) text += ' ';
        text += cp437ToUtf8(std::string(1, static_cast<char>(g->byte)));
        end = x + g->width;
      }
      text += '\n';
    }
  }
  return text;
}

// A page rendered by pdftoppm as grey levels, one byte a pixel.
struct GreyPage {
  int width = 0, height = 0;
  std::string pixels;
  bool dark(int x, int y) const { return static_cast<uint8_t>(pixels[y * width + x]) < 128; }
};

GreyPage renderGrey(const std::string& pdf, int dpi) {
  GreyPage page;
  const std::string command =
      "pdftoppm -gray -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile " + pdf + " grey";
  if (std::system(command.c_str()) != 0) return page;
  const std::string pgm = fileBytes("grey.pgm");
  int depth = 0, header = 0;
  if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &page.width, &page.height, &depth, &header) != 3 ||
      pgm.size() != static_cast<size_t>(header) + 1 +
                        static_cast<size_t>(page.width) * static_cast<size_t>(page.height)) {
    return GreyPage{};
  }
  page.pixels = pgm.substr(header + 1);
  return page;
}

class PdfTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdffonts) are not installed";
  }
};

TEST_F(PdfTest, EveryKindOfPrintoutKeepsItsTextItsPagesAndItsFont) {
  int kinds = 0;
  for (const auto& entry : fs::directory_iterator(kSamples)) {
    if (entry.path().extension() != ".prn") continue;
    ++kinds;
    const std::string name = entry.path().stem().string();
    const std::string bytes = fileBytes(entry.path().string());
    const PrintedPrintout printout = interpretPrintout(bytes);
    ASSERT_FALSE(printout.pages.empty()) << name;
    writeFileBytes(name + ".pdf", renderPdf(printout, PaperSize{}, "QUORVEL " + name));
    EXPECT_EQ(words(run("pdftotext -layout " + name + ".pdf -")), words(printedText(printout)))
        << name;
    const std::string fonts = run("pdffonts " + name + ".pdf");
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find(" no "), std::string::npos) << name << ": a font not embedded\n" << fonts;
    const std::string info = run("pdfinfo " + name + ".pdf");
    EXPECT_EQ(words(info.substr(info.find("Pages:"), 20))[1], std::to_string(printout.pages.size()))
        << info;
    EXPECT_EQ(words(info.substr(info.find("Title:"))).at(2), name) << info;
    EXPECT_NE(info.find("612 x 792 pts"), std::string::npos) << info;
  }
  EXPECT_EQ(kinds, 15);
}

// The glyphs of the page's line at `y`, from the left.
std::vector<PrintedGlyph> lineAt(const PrintedPage& page, int32_t y) {
  std::vector<PrintedGlyph> line;
  for (const PrintedGlyph& g : page.glyphs)
    if (g.y == y) line.push_back(g);
  std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  return line;
}

TEST_F(PdfTest, TheProgressReportsLetterheadUnderlinesAndTabbedDates) {
  constexpr int32_t kPica = kUnitsPerInch / 10, kLine = kUnitsPerInch / 6;
  const PrintedPrintout report = interpretPrintout(fileBytes(kSamples + "progress_report.prn"));
  ASSERT_EQ(report.pages.size(), 1u);
  // "PROGRESS REPORT" in double width and double strike, centred on the
  // 80 columns; the school's lines under it bold at the normal pitch.
  const std::vector<PrintedGlyph> title = lineAt(report.pages[0], 0);
  ASSERT_EQ(title.size(), 14u);
  EXPECT_EQ(title.front().x, 25 * kPica);
  EXPECT_EQ(title.back().x + title.back().width, 55 * kPica);
  for (const PrintedGlyph& g : title) {
    EXPECT_EQ(g.width, 2 * kPica);
    EXPECT_EQ(g.style, kBold);
  }
  const std::vector<PrintedGlyph> school = lineAt(report.pages[0], kLine);
  EXPECT_EQ(school.front().x, 30 * kPica);
  EXPECT_EQ(school.front().width, kPica);
  EXPECT_EQ(school.front().style, kBold);
  // The student's name and the date on one underline from column 3 to 72
  // (the escape codes are not printed), blanks included, and not bold.
  const std::vector<PrintedGlyph> name = lineAt(report.pages[0], 5 * kLine);
  ASSERT_FALSE(name.empty());
  EXPECT_EQ(name.front().x, 3 * kPica);
  EXPECT_EQ(name.back().x + name.back().width, 72 * kPica);
  EXPECT_EQ(name.size(), 69u);
  for (const PrintedGlyph& g : name) EXPECT_EQ(g.style, kUnderline);

  // On the page: the title is 3 inches of bold letters, and the underline one
  // unbroken line of 6.9 inches between the name and "STUDENT NAME".
  const double scale = (792 - 36) / 792.0;
  writeFileBytes("report.pdf", renderPdf(report, PaperSize{}, "report"));
  const GreyPage page = renderGrey("report.pdf", 100);
  ASSERT_GT(page.width, 0);
  auto dotsPerInch = [&](double inches) { return inches * 100 * scale; };
  const int top = static_cast<int>((page.height - dotsPerInch(11)) / 2);
  int titleLeft = page.width, titleRight = 0;
  for (int y = top; y < top + dotsPerInch(1.0 / 6); ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.dark(x, y)) titleLeft = std::min(titleLeft, x), titleRight = std::max(titleRight, x);
    }
  }
  EXPECT_NEAR(titleRight - titleLeft, dotsPerInch(3), dotsPerInch(0.15));
  int longest = 0, longestY = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0, run = 0; x < page.width; ++x) {
      run = page.dark(x, y) ? run + 1 : 0;
      if (run > longest) longest = run, longestY = y;
    }
  }
  EXPECT_NEAR(longest, dotsPerInch(6.9), 3);
  EXPECT_GT(longestY, top + dotsPerInch(5.5 / 6));
  EXPECT_LT(longestY, top + dotsPerInch(6.0 / 6));

  // A long absence list goes on after a tab: 8 columns of 1/10 inch in, at
  // the condensed pitch, underlined from its first date (the tab's blank is
  // not).
  const PrintedPrintout absences =
      interpretPrintout(fileBytes(kSamples + "progress_report_absences.prn"));
  ASSERT_EQ(absences.pages.size(), 1u);
  const std::vector<PrintedGlyph> more = lineAt(absences.pages[0], 21 * kLine);
  ASSERT_FALSE(more.empty());
  EXPECT_EQ(more.front().byte, '1');
  EXPECT_EQ(more.front().x, 8 * kPica);
  EXPECT_EQ(more.front().width, 63);
  EXPECT_EQ(more.front().style, kUnderline);
  // The 30 dates of late arrivals go on after a tab alike, and nothing is
  // printed beyond the carriage.
  std::map<int32_t, std::vector<PrintedGlyph>> lines;
  for (const PrintedGlyph& g : absences.pages[0].glyphs) {
    lines[g.y].push_back(g);
    EXPECT_LE(g.x + g.width, kCarriageWidth) << g.byte;
  }
  std::vector<int32_t> tabbed;
  for (auto& [y, line] : lines) {
    std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    if (line.front().x == 8 * kPica && line.front().byte == '1') tabbed.push_back(y);
  }
  ASSERT_EQ(tabbed.size(), 2u);
  EXPECT_EQ(lines[tabbed[1]].size(), 13u * 6);  // "11/27 ... 12/19 ", underlined blanks
  // The weight 12.75 printed whole, its last digit under that of 100.
  auto text = [](const std::vector<PrintedGlyph>& line) {
    std::string s;
    for (const PrintedGlyph& g : line) s += static_cast<char>(g.byte);
    return s;
  };
  const std::vector<PrintedGlyph>* lab = nullptr;
  const std::vector<PrintedGlyph>* test = nullptr;
  for (const auto& [y, line] : lines) {
    if (text(line).starts_with("(1)LAB")) lab = &line;  // blanks not underlined print nothing
    if (text(line).starts_with("(2)UNIT")) test = &line;
  }
  ASSERT_TRUE(lab && test);
  EXPECT_TRUE(text(*lab).ends_with(".12.75")) << text(*lab);
  EXPECT_EQ(lab->back().x, test->back().x);
}

TEST_F(PdfTest, BoxCharactersAreFoundAsTextAndDrawnAsShapes) {
  const std::string box =
      "\xc9\xcd\xbb\r\n"
      "\xba"
      "A\xba\r\n"
      "\xc8\xcd\xbc\r\n";
  writeFileBytes("box.pdf", printoutPdf(box, "box"));
  EXPECT_EQ(words(run("pdftotext -layout box.pdf -")),
            (std::vector<std::string>{"╔═╗", "║A║", "╚═╝"}));
  // The left border is one unbroken line from the top corner's middle to the
  // bottom corner's: two lines of 1/6 inch, scaled to the paper (a glyph from
  // a font would leave a gap between lines).
  const GreyPage page = renderGrey("box.pdf", 144);
  ASSERT_GT(page.width, 0);
  int longest = 0;
  for (int x = 0; x < page.width; ++x) {
    for (int y = 0, run = 0; y < page.height; ++y) {
      run = page.dark(x, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  const double lines = 2 * 144 / 6.0 * (792 - 36) / 792;
  EXPECT_GE(longest, lines - 2);
  EXPECT_LE(longest, lines + 6);  // and the corners' line widths
}

TEST_F(PdfTest, ThePaperIsTheSystemsLetterOrA4) {
  const char* before = std::getenv("PAPERSIZE");
  const std::string saved = before ? before : "";
  ::setenv("PAPERSIZE", "a4", 1);
  PaperSize a4 = systemPaperSize();
  EXPECT_NEAR(a4.width, 595, 1);
  EXPECT_NEAR(a4.height, 842, 1);
  ::setenv("PAPERSIZE", "letter", 1);
  PaperSize letter = systemPaperSize();
  EXPECT_EQ(letter.width, 612);
  EXPECT_EQ(letter.height, 792);
  writeFileBytes("a4.pdf", renderPdf(interpretPrintout("A"), a4, "a4"));
  EXPECT_NE(run("pdfinfo a4.pdf").find("(A4)"), std::string::npos);
  if (before) {
    ::setenv("PAPERSIZE", saved.c_str(), 1);
  } else {
    ::unsetenv("PAPERSIZE");
  }
}

TEST_F(PdfTest, AFullLineOf80Or132ColumnsFitsInsideTheMargins) {
  // What is printed stays a quarter inch inside the paper, and the line is
  // not squeezed to get there.
  for (const PaperSize paper : {PaperSize{612, 792}, PaperSize{595.276, 841.89}}) {
    for (const std::string& line :
         {std::string(80, 'W'), "\x0f" + std::string(132, 'W'), std::string(66 * 3, 'W')}) {
      std::string bytes = line + "\r\n";
      for (int i = 0; i < 65; ++i) bytes += "W\r\n";
      writeFileBytes("wide.pdf", renderPdf(interpretPrintout(bytes), paper, "wide"));
      const GreyPage page = renderGrey("wide.pdf", 72);
      ASSERT_NEAR(page.width, paper.width, 1);
      int minX = page.width, maxX = 0, minY = page.height, maxY = 0;
      for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
          if (!page.dark(x, y)) continue;
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
      }
      EXPECT_GE(minX, 18);
      EXPECT_LT(maxX, page.width - 18);
      EXPECT_GE(minY, 17);  // the first line's tops on the margin, the pixel above shaded
      EXPECT_LT(maxY, page.height - 18);
      EXPECT_GT(maxX - minX, 500) << line.size();
      EXPECT_GT(maxY - minY, 700);
    }
  }
}

// The print head prints a line where the paper stands, whatever the line
// spacing: the text of the second line is drawn one spacing below the first,
// at 1/6 inch as at 1/3 inch (ESC 3 72).
TEST_F(PdfTest, TextStandsWhereTheHeadPrintsItUnderAnyLineSpacing) {
  auto topOfSecondLine = [](const std::string& spacing) {
    writeFileBytes("lines.pdf",
                   renderPdf(interpretPrintout(spacing + "\r\nW\r\n"), PaperSize{}, ""));
    const GreyPage page = renderGrey("lines.pdf", 144);
    for (int y = 0; y < page.height; ++y) {
      for (int x = 0; x < page.width; ++x) {
        if (page.dark(x, y)) return y;
      }
    }
    return -1;
  };
  const double scale = 144 * (792 - 36) / 792.0 / 72;  // pixels a point
  const int sixth = topOfSecondLine(""), third = topOfSecondLine(
                                             "\x1b"
                                             "3H");
  ASSERT_GT(sixth, 0);
  EXPECT_NEAR(third - sixth, 12 * scale, 1.5);  // 1/3 - 1/6 inch: 12 points
}

TEST_F(PdfTest, EachSavedPrintoutGetsItsPdfBeside) {
  PdfFolderPort port(realFileSystem(), "printouts", true);
  HeadlessTerminal terminal;
  Console con(terminal, port, realFileSystem());
  con.printer.writeLine("CLASS SHEET");
  con.printer.endJob();
  con.printer.write(
      "\x1b"
      "E");
  con.printer.writeLine("SECOND");
  con.printer.endJob();
  EXPECT_EQ(fileBytes("printouts/printout-000001.prn"), "CLASS SHEET\r\n");
  EXPECT_EQ(fileBytes("printouts/printout-000002.prn"),
            "\x1b"
            "ESECOND\r\n");
  for (const char* pdf : {"printouts/printout-000001.pdf", "printouts/printout-000002.pdf"}) {
    struct stat st;
    ASSERT_EQ(::stat(pdf, &st), 0) << pdf;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  EXPECT_EQ(words(run("pdftotext printouts/printout-000001.pdf -")),
            (std::vector<std::string>{"CLASS", "SHEET"}));
  EXPECT_NE(run("pdffonts printouts/printout-000002.pdf").find("Bold"), std::string::npos);
  // Titled after their first line.
  const std::string info = run("pdfinfo printouts/printout-000001.pdf");
  EXPECT_NE(info.find("QUORVEL CLASS SHEET\n"), std::string::npos) << info;
  // Or named by the program.
  con.printer.nameJob("class 3 class sheet");
  con.printer.writeLine("CLASS SHEET");
  con.printer.endJob();
  EXPECT_EQ(fileBytes("printouts/printout-000003.prn"), "CLASS SHEET\r\n");
  EXPECT_NE(run("pdfinfo printouts/printout-000003.pdf").find("QUORVEL class 3 class sheet\n"),
            std::string::npos);
  EXPECT_FALSE(fileExists("printouts/printout-000004.pdf"));
  // A raw file destination stays raw.
  PdfFolderPort raw(realFileSystem(), "out.prn", false);
  Console con2(terminal, raw, realFileSystem());
  con2.printer.writeLine("RAW");
  con2.printer.endJob();
  EXPECT_EQ(fileBytes("out.prn"), "RAW\r\n");
  EXPECT_FALSE(fileExists("out.pdf"));
}

const char* const kNotReady = "                 CHECK PRINTER....... STRIKE ANY KEY WHEN READY";

// A PDF that cannot be written is a printer not ready: the dialogue, where S
// goes without it (the raw printout is kept) and a key after the cause is
// mended writes it.
TEST_F(PdfTest, APdfThatCannotBeWrittenRaisesThePrinterDialogue) {
  FaultFileSystem faults;
  faults.failPath("printouts/printout-000001.pdf.new", EACCES);
  PdfFolderPort port(faults, "printouts", true);
  HeadlessTerminal terminal;
  Console con(terminal, port, faults);
  terminal.then([&] { EXPECT_EQ(con.screen.rowText(10), kNotReady); }).type("s");
  con.printer.writeLine("CLASS SHEET");
  con.printer.endJob();
  EXPECT_TRUE(terminal.scriptDone());
  EXPECT_EQ(fileBytes("printouts/printout-000001.prn"), "CLASS SHEET\r\n");
  EXPECT_FALSE(fileExists("printouts/printout-000001.pdf"));
  EXPECT_EQ(port.pdfFailure(), "printouts/printout-000001.pdf: cannot create: Permission denied");

  faults.failPath("printouts/printout-000002.pdf.new", EACCES);
  terminal
      .then([&] {
        EXPECT_EQ(con.screen.rowText(10), kNotReady);
        faults.failPath("", 0);
      })
      .type("r");
  con.printer.writeLine("SECOND");
  con.printer.endJob();
  EXPECT_TRUE(terminal.scriptDone());
  EXPECT_EQ(words(run("pdftotext printouts/printout-000002.pdf -")),
            (std::vector<std::string>{"SECOND"}));
  EXPECT_EQ(filesOfFolder("printouts"),
            (std::vector<std::string>{"printout-000001.prn", "printout-000002.pdf",
                                      "printout-000002.prn"}));
}

// The PDF port stopped or failed at each of its file-system calls: the raw
// printout and its PDF are each absent or whole, and the dialogue's S (or a
// key after the fault) leaves the program going.
TEST_F(PdfTest, AStopOrAFaultAtAnyCallOfThePdfPortLeavesEachFileAbsentOrWhole) {
  const auto printOne = [](FileSystem& fs) {
    PdfFolderPort port(fs, "printouts", true);
    HeadlessTerminal terminal;
    Console con(terminal, port, fs);
    terminal.type("s");  // S, should the dialogue come
    con.printer.writeLine("CLASS SHEET");
    con.printer.endJob();
  };
  long calls = 0;
  {
    FaultFileSystem counting;
    printOne(counting);
    calls = counting.calls();
  }
  ASSERT_GT(calls, 5);
  for (long n = 1; n <= calls; ++n) {
    for (int error : {0, ENOSPC, EIO}) {
      std::filesystem::remove_all("printouts");
      FaultFileSystem faults;
      if (error == 0) {
        faults.crashAt(n);
      } else {
        faults.failAt(n, error);
      }
      printOne(faults);
      const std::string where = "call " + std::to_string(n) + " (" + faults.faultedCall() + ")";
      if (fileExists("printouts/printout-000001.prn")) {
        const std::string raw = fileBytes("printouts/printout-000001.prn");
        EXPECT_TRUE(raw.empty() || raw == "CLASS SHEET\r\n") << where << ": " << raw;
      }
      if (fileExists("printouts/printout-000001.pdf")) {
        const std::string pdf = fileBytes("printouts/printout-000001.pdf");
        EXPECT_TRUE(pdf.starts_with("%PDF") && pdf.find("%%EOF") != std::string::npos) << where;
      }
    }
  }
}

}  // namespace
}  // namespace quorvel
