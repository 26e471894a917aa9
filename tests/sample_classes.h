// Classes built by the program's own operations on a headless console, for
// tests that need real files of every kind, and the folder's files as a
// whole.
#pragma once

#include <map>
#include <string>

namespace quorvel {

// Every file of the current directory by name.
using Files = std::map<std::string, std::string>;
Files snapshot();
// Makes the current directory hold exactly `files`.
void restore(const Files& files);

// Keys of one student at the entry dialogue: number, last name, ANN, A1, C,
// 10.
std::string studentKeys(const std::string& number, const std::string& last);

// Builds, in the current directory: class 3 with DOYLE, BAKER, CRUZ and
// ADAMS (numbers 4, 2, 3, 1; slots 2 to 5), two columns of period 1 (9/21 T
// weight 10 and 9/28 Q weight 5, with descriptions), two school days (9/10
// and 9/26) with marks; class 5 with one student. Returns the files.
Files buildSampleClasses();

}  // namespace quorvel
