/*
 * Turns the bytes of a CSV file into a table description and then, row by row, into student
 * answers. readClassList decodes the text, has findHeader rate candidate rows through headerScore,
 * and keeps the column of each field in ClassList::at. rowKind and studentOfRow reach a record's
 * fields through those indexes, so they need the list that readClassList returned and records
 * split by the same separator. parseColumnsOption runs before all of them, as findColumns relies
 * on the keys it has checked. A file that cannot be used ends in failFile, while trouble within a
 * row is collected in RowStudent::problems.
 */
#include "exchange/class_list.h"

#include <cstdint>
#include <optional>

#include "base/failure.h"
#include "base/upper_case.h"
#include "console/cp437.h"
#include "exchange/csv.h"
#include "exchange/transliteration.h"

namespace quorvel {

std::string cleanField(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    // In UTF-8 the no-break space U+00A0 is the byte pair C2 A0, so both bytes must match and both
    // are consumed. C2 alone also begins other characters and is copied unchanged.
    if (utf8[i] == '\xC2' && i + 1 < utf8.size() && utf8[i + 1] == '\xA0') {
      text += ' ';
      ++i;
    } else {
      text += utf8[i];
    }
  }
  const size_t begin = text.find_first_not_of(" \t");
  // A field of nothing but blanks and tabs becomes empty; past this point a last character to keep
  // surely exists.
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// A row shorter than the header and a field without a column (a negative index) both read as
// empty. The sign is tested before the cast, which would turn -1 into a huge index. The view
// points into `record` and must not outlive it.
std::string_view fieldAt(const CsvRecord& record, int column) {
  return column >= 0 && static_cast<size_t>(column) < record.size()
             ? std::string_view(record[static_cast<size_t>(column)])
             : std::string_view();
}

namespace {

// Indexed by RosterField, so the order must follow the enum, as that of kFieldKeys and kSpellings
// must. These texts appear in the layout and in the problems reported for a row.
constexpr std::array<const char*, kFields> kColumnNames = {
    "student number", "last name", "first name", "homeroom", "counselor", "grade level", "name"};

// Header spellings, reduced to lower-case letters, digits and "#", the most
// telling first: a school's own student number before a learning-management
// system's internal "ID".
const std::vector<std::vector<std::string_view>> kSpellings = {
    {"sisuserid", "sisid", "studentnumber", "studentno", "studentnum", "student#", "stunum",
     "studentid", "studentidnumber", "pupilnumber", "pupilid", "localid", "idnumber", "number",
     "no", "#", "id"},
    {"lastname", "last", "surname", "familyname", "lname", "studentlastname"},
    {"firstname", "first", "givenname", "forename", "fname", "studentfirstname", "given"},
    {"homeroom", "homeroomnumber", "room", "hr", "homeform", "form"},
    {"counselor", "counsellor", "counselorcode", "counsellorcode", "counselorid", "advisor",
     "adviser"},
    {"gradelevel", "grade", "level", "gr", "year", "yearlevel", "yeargroup"},
    {"name", "studentname", "fullname", "student", "lastfirst", "sortablename"},
};

// Dropping blanks and punctuation lets one spelling cover many: "Last Name", "last_name" and
// "LAST-NAME" all give "lastname". "#" is kept so that "Student #" gives "student#" and not
// "student", which is a spelling of the name column.
std::string headerKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '#') key += c;
  }
  return key;
}

std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower;
}

// Where each column stands in the header (-1: not there): the headers
// `named` name exactly (in any case), the others by the most telling of
// their spellings, the first of equals.
std::array<int, kFields> findColumns(const CsvRecord& header, const RosterOptions& options) {
  std::array<int, kFields> at;
  at.fill(-1);
  // The position in kSpellings[c] of the best match so far; SIZE_MAX lets the first match win.
  // With the headers "ID" and "SIS User ID", "id" matches at position 16 and "sisuserid" then
  // replaces it at position 0. The strict comparison keeps the leftmost of two equal headers.
  std::array<size_t, kFields> rank;
  rank.fill(SIZE_MAX);
  for (size_t i = 0; i < header.size(); ++i) {
    const std::string key = headerKey(header[i]);
    for (size_t c = 0; c < kFields; ++c) {
      const std::vector<std::string_view>& spellings = kSpellings[c];
      for (size_t s = 0; s < spellings.size(); ++s) {
        if (key == spellings[s] && s < rank[c]) {
          rank[c] = s;
          at[c] = static_cast<int>(i);
        }
      }
    }
  }
  bool namedLast = false, namedName = false;
  for (const auto& [field, name] : options.columns) {
    size_t c = 0;
    while (c < kFields && field != kFieldKeys[c]) ++c;
    // Forgets what the spellings found: a header named by the user must not fall back to a guess
    // when this row lacks it.
    at[c] = -1;
    for (size_t i = 0; i < header.size(); ++i) {
      if (lowerAscii(cleanField(header[i])) == lowerAscii(name)) {
        at[c] = static_cast<int>(i);
        break;
      }
    }
    if (at[c] < 0) at[c] = -2;  // named, and not in this row
    namedLast = namedLast || c == kLast;
    namedName = namedName || c == kFullName;
  }
  // One way of naming students: the last-name column, or else the name column.
  if (namedName && !namedLast) at[kLast] = at[kFirst] = -1;
  // With a last-name column in place, a name column found merely by its spelling, such as
  // "Student", is dropped, so it neither adds to the score nor shows in the layout.
  if (at[kLast] >= 0 && !namedName) at[kFullName] = -1;
  return at;
}

// How many columns a record names when it is the header; 0 when it is none:
// no last-name or name column (nor a student-number column, when
// `numberNames` says that it names students well enough), or a column named
// on the command line missing.
int headerScore(const CsvRecord& record, const RosterOptions& options, bool numberNames) {
  // The score also tells separators apart. "Last Name;First Name" split at semicolons gives 2, but
  // split at commas it is a single field with the key "lastnamefirstname", which matches nothing
  // and gives 0.
  const std::array<int, kFields> at = findColumns(record, options);
  int found = 0;
  for (int i : at) {
    if (i == -2) return 0;
    found += i >= 0;
  }
  const bool names = at[kLast] >= 0 || at[kFullName] >= 0 || (numberNames && at[kNumber] >= 0);
  return names ? found : 0;
}

// A field of a row as the keyboard would deliver it, or the problem with it.
struct Answer {
  std::string text;
  std::string problem;
  std::string transliteratedFrom;  // the field as the file has it, when changed
};

Answer typedAnswer(std::string_view utf8, const char* column, bool transliterate) {
  Answer answer;
  // Cleaning comes first, so that an apostrophe guarding a formula is at the very front when
  // unguardedText looks for it.
  std::string text = unguardedText(cleanField(utf8));
  if (transliterate) {
    std::string latin = transliterated(text);
    if (latin != text) answer.transliteratedFrom = text;
    text = std::move(latin);
  }
  char32_t bad = 0;
  std::optional<std::string> pc = utf8ToCp437(text, &bad);
  if (!pc) {
    answer.problem = std::string(column) + ": the character " + describeCharacter(bad) +
                     " cannot be stored (it has no code-page-437 form";
    // Letters are taken to lie from U+00C0 up to U+2000, without the multiplication sign U+00D7
    // and the division sign U+00F7, which stand among them. The hint about --transliterate is
    // given for these alone, and not when the option is already on.
    const bool letter = bad >= 0xC0 && bad != 0xD7 && bad != 0xF7 && bad < 0x2000;
    answer.problem += letter && !transliterate
                          ? "; --transliterate writes such letters as the nearest it has)"
                          : ")";
    return answer;
  }
  // Upper case is made after the conversion, so upperCase works on code page 437 bytes, not on
  // UTF-8.
  answer.text = upperCase(*pc);
  return answer;
}

// Expects upper case, as typedAnswer delivers it. Full stops and blanks are ignored, so "JR." and
// "J R" both count as "JR".
bool isSuffix(const std::string& word) {
  std::string plain;
  for (char c : word) {
    if (c != '.' && c != ' ') plain += c;
  }
  for (const char* s : {"JR", "SR", "JNR", "SNR", "II", "III", "IV", "V"}) {
    if (plain == s) return true;
  }
  return false;
}

std::string trimmedBlanks(const std::string& s) {
  const size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// The last and first names a single name column holds (in code page 437,
// upper case), or a problem.
struct SplitName {
  std::string last, first, problem;
};

SplitName splitName(const std::string& full, bool firstLast) {
  SplitName name;
  std::vector<std::string> parts;
  for (size_t from = 0;;) {
    const size_t comma = full.find(',', from);
    // After the last comma `comma` is npos, and the oversized length makes substr take the rest. A
    // trailing comma therefore yields one more, empty part.
    parts.push_back(trimmedBlanks(full.substr(from, comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  if (parts.size() == 1) {
    // Without a comma the last blank divides the name: "MARY ANN KING" gives the last name "KING"
    // and the first name "MARY ANN". A single word is a last name whatever the option says.
    const size_t blank = full.rfind(' ');
    if (blank == std::string::npos) {
      name.last = full;
    } else if (firstLast) {
      name.last = trimmedBlanks(full.substr(blank + 1));
      name.first = trimmedBlanks(full.substr(0, blank));
    } else {
      name.problem = "the name \"" + cp437ToUtf8(full) +
                     "\" has no comma; a name column holds \"Last, First\" (add --first-last "
                     "when it holds \"First Last\")";
    }
    return name;
  }
  // "Last, First", "Last, First, Jr", "Last, Jr, First": the last name up to
  // the first comma, as the seating chart reads a stored name, and a suffix
  // after it as the entry dialogue stores a last name typed "KING, JR".
  name.last = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    // A suffix is looked for only among three or more parts. "KING, JR, ANN" and "KING, ANN, JR"
    // both give "KING, JR" and "ANN", whereas in "KING, V" the "V" has to be the first name.
    const bool suffix = parts.size() > 2 && isSuffix(parts[i]);
    std::string& to = suffix ? name.last : name.first;
    if (!to.empty() && !parts[i].empty()) to += suffix ? ", " : " ";
    to += parts[i];
  }
  return name;
}

// The column whose header is `name` (blanks around either dropped, in any
// case); -1 when there is none.
int columnNamed(const CsvRecord& header, const std::string& name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (lowerAscii(cleanField(header[i])) == lowerAscii(cleanField(name))) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace

ClassList readClassList(std::string_view bytes, const std::string& fileName,
                        const RosterOptions& options, const std::string& extraHeader) {
  if (bytes.empty()) failFile(fileName, "is empty");
  ClassList list;
  list.text = decodeText(bytes, fileName, options.encoding);
  // A further header asked for is a condition, not a point: a row without it scores 0 however many
  // student columns it names. Asking for one also lets a student-number column alone identify the
  // students.
  const HeaderScore score = [&](const CsvRecord& r) {
    if (!extraHeader.empty() && columnNamed(r, extraHeader) < 0) return 0;
    return headerScore(r, options, !extraHeader.empty());
  };
  const std::optional<CsvHeader> header = findHeader(list.text.utf8, fileName, score);
  if (!header) {
    // No header was found, and what remains is to choose the message. The reader stops at the
    // first record with any content, so a file of blank lines and bare commas is reported as
    // empty, not as lacking columns.
    CsvReader any(list.text.utf8, ',', fileName);
    CsvRecord record;
    bool blank = true;
    while (blank && any.next(record)) {
      for (const std::string& f : record) blank = blank && cleanField(f).empty();
    }
    if (blank) failFile(fileName, "is empty");
    const std::string rows = std::to_string(kHeaderSearchRows);
    if (!extraHeader.empty()) {
      failFile(fileName, "has no row among its first " + rows + " with a column \"" + extraHeader +
                             "\" and a student-number or name column");
    }
    if (!options.columns.empty()) {
      failFile(fileName, "has no row among its first " + rows +
                             " with every header named by --columns and a last-name or name "
                             "column");
    }
    failFile(fileName, "has no last-name column (none of its first " + rows +
                           " rows names the columns: student number, last name, first name, "
                           "homeroom, counselor, grade level, or a name column holding \"Last, "
                           "First\"; --columns last=HEADER,first=HEADER,... names them)");
  }
  list.header = *header;
  // findHeader returns the row but not the columns its score was based on, so they are worked out
  // again with the same options.
  list.at = findColumns(header->names, options);
  if (!extraHeader.empty()) list.extraColumn = columnNamed(header->names, extraHeader);

  const std::string readAs = fileName + ": read as " + list.text.encoding;
  if (!list.text.how.empty()) {
    list.encodingNote = readAs + " (" + list.text.how + "; --encoding NAME reads it as another)";
  }
  list.layout.push_back(readAs + "; the header is row " + std::to_string(header->row) +
                        ", the fields separated by " + separatorName(header->separator));
  for (size_t c = 0; c < kFields; ++c) {
    const int i = list.at[c];
    if (i < 0) continue;
    std::string field = kColumnNames[c];
    if (c == kFullName) field += options.firstLast ? " (First Last)" : " (Last, First)";
    list.layout.push_back("  " + field + ": column " + columnLetter(static_cast<size_t>(i)) +
                          ", \"" + cleanField(header->names[static_cast<size_t>(i)]) + "\"");
  }
  return list;
}

std::string parseColumnsOption(const std::string& spec, RosterOptions& options) {
  for (size_t from = 0; from <= spec.size();) {
    size_t comma = spec.find(',', from);
    if (comma == std::string::npos) comma = spec.size();
    const std::string item = spec.substr(from, comma - from);
    const size_t equals = item.find('=');
    // Without "=" `equals` is npos and the key is the whole item, which the test below then
    // refuses. Only the first "=" divides, so a header may contain others, but it cannot contain a
    // comma.
    const std::string key = item.substr(0, equals);
    bool known = false;
    for (const char* k : kFieldKeys) known = known || key == k;
    if (equals == std::string::npos || !known || equals + 1 == item.size()) {
      return "--columns: \"" + item +
             "\" is not FIELD=HEADER with FIELD one of number, last, first, name, homeroom, "
             "counselor, grade";
    }
    // Items are stored as they are read, so those before a faulty one are already in `options`
    // when the message is returned.
    options.columns.emplace_back(key, item.substr(equals + 1));
    from = comma + 1;
  }
  return "";
}

RowKind rowKind(const ClassList& list, const CsvRecord& record) {
  const auto field = [&](RosterField c) { return cleanField(fieldAt(record, list.at[c])); };
  bool empty = true;
  // Only the columns in use count: a row with text solely in other columns is blank too.
  for (size_t c = 0; c < kFields; ++c) {
    if (!field(static_cast<RosterField>(c)).empty()) empty = false;
  }
  if (empty) return RowKind::kBlank;
  const bool lastColumn = list.at[kLast] >= 0;
  const std::string name = lowerAscii(field(lastColumn ? kLast : kFullName));
  if (name == "points possible") return RowKind::kPointsPossible;
  // The test student may fill one field as "Student, Test" or "Test Student", or be split over the
  // last-name and first-name columns.
  if (name == "student, test" || name == "test student" ||
      (lastColumn && name == "student" && lowerAscii(field(kFirst)) == "test")) {
    return RowKind::kTestStudent;
  }
  return RowKind::kStudent;
}

RowStudent studentOfRow(const ClassList& list, const CsvRecord& record,
                        const RosterOptions& options) {
  RowStudent student;
  std::array<std::string, kFields> answers;
  const auto take = [&](RosterField c) {
    Answer a = typedAnswer(fieldAt(record, list.at[c]), kColumnNames[c], options.transliterate);
    if (!a.problem.empty()) student.problems.push_back(a.problem);
    if (!a.transliteratedFrom.empty()) {
      student.transliterations.push_back(std::string(kColumnNames[c]) + " \"" +
                                         a.transliteratedFrom + "\" written as \"" +
                                         cp437ToUtf8(a.text) + "\"");
    }
    answers[c] = a.text;
  };
  // The order of this list is also the order in which a row's problems are reported.
  for (RosterField c : {kNumber, kLast, kFirst, kHomeroom, kCounselor, kGradeLevel}) take(c);
  if (list.at[kLast] < 0) {
    take(kFullName);
    if (!answers[kFullName].empty()) {
      SplitName name = splitName(answers[kFullName], options.firstLast);
      if (!name.problem.empty()) student.problems.push_back(name.problem);
      answers[kLast] = name.last;
      // A first-name column of its own takes precedence over the first name split from the full
      // name.
      if (answers[kFirst].empty()) answers[kFirst] = name.first;
    }
  }
  // The entry dialogue takes "*" in place of a student number as the end of the list, so no
  // student can have it as a number.
  if (answers[kNumber] == "*") {
    student.problems.push_back(
        "student number: \"*\" ends the entry of students and cannot be stored");
  }
  student.answers = StudentAnswers{answers[kNumber],   answers[kLast],      answers[kFirst],
                                   answers[kHomeroom], answers[kCounselor], answers[kGradeLevel]};
  return student;
}

}  // namespace quorvel
