/*
 * Checks rendering at two levels. The command-line tests start the built binary through a shell
 * and judge its exit status, its messages and the files it leaves. The robustness test calls the
 * emulator and the renderer directly on cut and altered sample printouts. The pseudo-random bytes
 * come from fixed seeds, so the noise is the same on every run.
 */
#include "printout/render_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "printout/escp.h"
#include "printout/pdf.h"
#include "tests/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// The status stays -1 when the program could not be started through popen or did not exit
// normally, which no expected status of 0, 1 or 2 matches.
struct Outcome {
  int status = -1;
  std::string out;  // stdout and stderr together
};

// Runs the program with `arguments` (shell words).
Outcome program(const std::string& arguments) {
  Outcome o;
  // The arguments go to the shell unquoted, so a file name with a space would become two words.
  const std::string command = std::string(QUORVEL_BINARY) + " " + arguments + " 2>&1";
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
    // pclose returns a wait status, not an exit code. A shell ended by a signal gives -1 here.
    const int status = ::pclose(pipe);
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return o;
}

// The tests use relative file names, which the started program resolves in the same current
// directory as the test.
class CommandLineTest : public DataDirTest {};

TEST_F(CommandLineTest, HelpVersionAndUnknownOptions) {
  Outcome help = program("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("quorvel --render IN.prn OUT.pdf"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("QUORVEL_PRINTER"), std::string::npos);
  Outcome version = program("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quorvel ") + QUORVEL_VERSION + "\n");
  // Wrong usage exits with 2 and prints the usage text, which sets it apart from a failed render,
  // which exits with 1. The list covers unknown options, a bare word, a missing output name and a
  // surplus argument.
  for (const char* wrong : {"--bogus", "-x", "render", "--render only-one", "--help extra"}) {
    Outcome o = program(wrong);
    EXPECT_EQ(o.status, 2) << wrong;
    EXPECT_NE(o.out.find("usage: quorvel"), std::string::npos) << wrong << ": " << o.out;
  }
}

TEST_F(CommandLineTest, RenderTurnsASavedPrintoutIntoAPdf) {
  // The literal is split after \x1b because a hex escape takes in every hex digit that follows:
  // unsplit, the E and the F would become part of the escape.
  writeFileBytes("sheet.prn",
                 "\x1b"
                 "EGRADES\x1b"
                 "F\r\n\x0f\xc9\xcd\xbb\r\n\x0c");
  Outcome o = program("--render sheet.prn sheet.pdf");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(fileBytes("sheet.pdf").substr(0, 5), "%PDF-");
  // The last 6 characters are the end marker and its newline, so a PDF that was cut short fails
  // here.
  EXPECT_EQ(fileBytes("sheet.pdf").substr(fileBytes("sheet.pdf").size() - 6), "%%EOF\n");
  // Errors name the file; nothing is left half written.
  o = program("--render missing.prn out.pdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("missing.prn"), std::string::npos) << o.out;
  EXPECT_FALSE(fileExists("out.pdf"));
  o = program("--render sheet.prn no/such/folder/out.pdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("no/such/folder/out.pdf"), std::string::npos) << o.out;
}

// A printout that prints nothing (nothing at all, only form feeds, only line
// feeds) is a message, and no PDF.
TEST_F(CommandLineTest, APrintoutThatPrintsNothingIsAnError) {
  // The 100,000 form feeds are far beyond the limit of 10,000 pages, yet the expected message is
  // the one for an empty printout: renderCommand tests for an empty PDF before it looks at
  // pageLimitReached.
  for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"empty", ""},
                                    {"feeds", std::string(100000, '\f')},
                                    {"lines", std::string(5000000, '\n')},
                                    {"blanks",
                                     "   \r\n\x1b"
                                     "E\x0c"}}) {
    writeFileBytes(name + ".prn", bytes);
    const Outcome o = program("--render " + name + ".prn " + name + ".pdf");
    EXPECT_EQ(o.status, 1) << name;
    EXPECT_EQ(o.out, "quorvel: " + name + ".prn: prints nothing; no PDF made\n");
    EXPECT_FALSE(fileExists(name + ".pdf")) << name;
  }
}

// A PAPERSIZE that names no paper is said so, and the system's paper (here
// PAPERCONF's A4) is used.
TEST_F(CommandLineTest, AnUnknownPaperSizeIsNamedAndTheSystemsPaperUsed) {
  writeFileBytes("papersize", "# the office's paper\na4\n");
  writeFileBytes("sheet.prn", "GRADES\r\n");
  ::setenv("PAPERCONF", (dataDir() + "/papersize").c_str(), 1);
  // The started program inherits the environment. A PAPERSIZE that is set but empty is reported
  // like an unknown name; only a4 gives no message. All three end with the same paper.
  for (const char* setting : {"", "bogus", "a4"}) {
    ::setenv("PAPERSIZE", setting, 1);
    const Outcome o = program("--render sheet.prn sheet.pdf");
    EXPECT_EQ(o.status, 0) << setting;
    EXPECT_EQ(o.out, *setting && std::string(setting) == "a4"
                         ? ""
                         : "quorvel: PAPERSIZE=\"" + std::string(setting) +
                               "\" names no paper; the system's paper is used\n");
    // A4 is 210 mm wide, and 210 / 25.4 * 72 = 595.2756 points; the text compared stops before the
    // digits where rounding could matter.
    EXPECT_NE(fileBytes("sheet.pdf").find("/MediaBox [ 0 0 595.27"), std::string::npos) << setting;
  }
  ::unsetenv("PAPERSIZE");
  ::unsetenv("PAPERCONF");
}

TEST_F(CommandLineTest, HostilePrintoutsGiveAPdfOrAClearError) {
  // Thousands of form feeds between characters: the first 10,000 pages and a
  // message.
  std::string feeds;
  // Every pair is one page with a character on it, so 10,050 pages are asked for, 50 over the
  // limit.
  for (int i = 0; i < 10050; ++i) feeds += "x\f";
  writeFileBytes("feeds.prn", feeds);
  Outcome o = program("--render feeds.prn feeds.pdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "quorvel: feeds.prn: more than 10000 pages; feeds.pdf holds the first 10000\n");
  EXPECT_EQ(fileBytes("feeds.pdf").substr(0, 5), "%PDF-");
  // Noise, cut-off sequences, huge spacing: a PDF.
  std::string noise =
      "\x1b"
      "A\xff\x1b"
      "3\xff";
  uint32_t state = 7;
  for (int i = 0; i < 300000; ++i) {
    // Unsigned 32-bit arithmetic wraps by definition, so the sequence is the same on every
    // platform. The top byte is taken because the low bits of such a generator repeat after short
    // periods.
    state = state * 1664525 + 1013904223;
    noise += static_cast<char>(state >> 24);
  }
  // ESC K announces 255 + 255 * 256 = 65535 columns of graphics, and the input ends before the
  // first of them.
  noise += "\x1bK\xff\xff";
  writeFileBytes("noise.prn", noise);
  o = program("--render noise.prn noise.pdf");
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(fileBytes("noise.pdf").substr(0, 5), "%PDF-");
  // Not a printout at all: too large.
  {
    std::FILE* big = std::fopen("big.prn", "wb");
    ASSERT_NE(big, nullptr);
    // One byte written at offset 65 MiB - 1 makes a file of exactly 65 MiB, just over the 64 MiB
    // limit, without writing the rest.
    ASSERT_EQ(std::fseek(big, (65 << 20) - 1, SEEK_SET), 0);
    std::fputc('x', big);
    std::fclose(big);
  }
  o = program("--render big.prn big.pdf");
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.out.find("larger than 64 MB"), std::string::npos) << o.out;
  EXPECT_FALSE(fileExists("big.pdf"));
}

// Every cut of every kind of printout, and each with bytes flipped, goes
// through the emulator and the renderer without a fault (the sanitizer build
// checks the memory).
TEST(PrintoutRobustnessTest, TruncatedAndGarbledPrintoutsRender) {
  const std::string samples = std::string(QUORVEL_SOURCE_DIR) + "/printout/samples/";
  uint32_t state = 99;
  for (const auto& entry : fs::directory_iterator(samples)) {
    const std::string bytes = fileBytes(entry.path().string());
    // Each proper prefix is interpreted, the empty one included. A byte can end at most one page,
    // hence the bound of one page more than there are bytes.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      PrintedPrintout p = interpretPrintout(std::string_view(bytes).substr(0, cut));
      ASSERT_LE(p.pages.size(), 1 + bytes.size());
    }
    // Only two cuts are also rendered: for a sample of 300 bytes, those after 100 and after 151
    // bytes.
    for (size_t cut : {bytes.size() / 3, bytes.size() / 2 + 1}) {
      EXPECT_EQ(renderPdf(interpretPrintout(bytes.substr(0, cut)), PaperSize{}, "cut").substr(0, 5),
                "%PDF-");
    }
    std::string garbled = bytes;
    // Up to 40 positions are overwritten, as one may be drawn twice. The state runs on from sample
    // to sample, so the changes made to one file depend on the order in which the directory lists
    // them.
    for (int i = 0; i < 40; ++i) {
      state = state * 1664525 + 1013904223;
      garbled[state % garbled.size()] = static_cast<char>(state >> 24);
    }
    EXPECT_EQ(renderPdf(interpretPrintout(garbled), PaperSize{}, "garbled").substr(0, 5), "%PDF-");
  }
}

}  // namespace
}  // namespace quorvel
