/*
 * Moves each test into a temporary directory of its own, so that bare file names in tests resolve
 * there, and handles files as raw bytes. SetUp remembers the old directory and TearDown returns to
 * it before deleting the new one. The scenario fixture saves its printouts before it hands over to
 * that TearDown.
 */
#include "tests/test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel {

void DataDirTest::SetUp() {
  previous_ = std::filesystem::current_path().string();
  std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so the pattern must be a mutable buffer.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
  std::filesystem::current_path(dir_);
}

void DataDirTest::TearDown() {
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(dir_);
}

void ScenarioTest::TearDown() {
  const char* keep = std::getenv("QUORVEL_KEEP_PRINTOUTS");
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  // A relative folder would resolve inside the data directory, which is deleted next, so the
  // variable needs an absolute path.
  for (size_t i = 0; keep && test && i < printed.jobs.size(); ++i) {
    writeFileBytes(std::string(keep) + "/" + test->test_suite_name() + "." + test->name() + "-" +
                       std::to_string(i + 1) + ".prn",
                   printed.jobs[i]);
  }
  DataDirTest::TearDown();
}

std::string fileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

void writeFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> filesOfFolder(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // An opening brace is escaped too, as {123}, so it cannot be mistaken for an escape. The bytes
    // 85 and 0 come out as U{0}.
    if (c >= 32 && c < 127 && c != '{') {
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "{10}\n";
    } else {
      out += "{" + std::to_string(c) + "}";
    }
  }
  return out;
}

}  // namespace quorvel
