/*
 * Finds the files of a class by the shape of their names in a directory listing and deletes them,
 * so names in another letter case are found too.
 */
#include "records/data_files.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/file_system.h"
#include "base/upper_case.h"

namespace quorvel {
namespace {

bool hasGdsExtension(const std::string& name) {
  if (name.size() < 4) return false;
  return upperCase(name.substr(name.size() - 4)) == ".GDS";
}

std::vector<std::string> classFiles(FileSystem& fs, char digit, size_t baseLength) {
  std::vector<std::string> names;
  if (fs.listFolder(".", names) != 0) failFileErrno(".", "cannot list the data directory");
  std::vector<std::string> found;
  for (const std::string& name : names) {
    // For length 6 and digit 3, "atten3.gds" has 10 characters and '3' at index 5. COUNT.GDS is
    // spared in the pass for length 5, as its base ends in T.
    if (name.size() == baseLength + 4 && hasGdsExtension(name) && name[baseLength - 1] == digit) {
      found.push_back(name);
    }
  }
  return found;
}

}  // namespace

void deleteClassFiles(FileSystem& fs, char digit) {
  for (size_t baseLength : {6u, 5u}) {
    std::vector<std::string> names = classFiles(fs, digit, baseLength);
    // The grade file first: its column headings name records of the
    // description file, so a stop never leaves headings without them.
    std::stable_partition(names.begin(), names.end(), [](const std::string& n) {
      return upperCase(n.substr(0, 5)) == "GRADE";
    });
    for (const std::string& name : names) {
      // A file already gone counts as deleted; another error stops here and leaves the remaining
      // files.
      if (fs.unlink(name.c_str()) != 0 && errno != ENOENT) failFileErrno(name, "cannot delete");
    }
  }
}

}  // namespace quorvel
