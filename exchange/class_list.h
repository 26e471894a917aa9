// The students of a CSV file from a school's systems: a class list, a
// gradebook or a quiz export. The header row and the columns that name
// students (student number, last and first name or one name column,
// homeroom, counselor, grade level) are found, and each row is read as the
// entry dialogue's answers for its student.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/csv_table.h"
#include "exchange/text_encoding.h"
#include "roru/student_entry.h"

namespace quorvel {

// How to read the file, from the command line.
struct RosterOptions {
  std::string encoding;  // --encoding NAME; "" to tell it from the bytes
  // --columns FIELD=HEADER,...: the header of each field named (FIELD one of
  // number, last, first, name, homeroom, counselor, grade).
  std::vector<std::pair<std::string, std::string>> columns;
  bool firstLast = false;        // a single name column holds "First Last"
  bool transliterate = false;    // letters code page 437 lacks as the nearest
  bool allowDuplicates = false;  // add students the class or file holds twice
};

enum RosterField { kNumber, kLast, kFirst, kHomeroom, kCounselor, kGradeLevel, kFullName, kFields };

// The field names of --columns, in RosterField order.
inline constexpr std::array<const char*, kFields> kFieldKeys = {
    "number", "last", "first", "homeroom", "counselor", "grade", "name"};

// A file read as a table of students.
struct ClassList {
  DecodedText text;
  CsvHeader header;
  std::array<int, kFields> at{};  // the column of each field, -1 when none
  int extraColumn = -1;           // the column of the further header asked for
  // How the file was read: its encoding, its header row and separator, the
  // header that went to each field.
  std::vector<std::string> layout;
  // For a file not read as UTF-8: the encoding and how it was chosen.
  std::string encodingNote;
};

// Reads the encoding, header and columns of `bytes`. The header is the
// first of the first rows that names a last-name column or a name column
// (the usual spellings in any case, or the headers `options` names) and,
// when `extraHeader` is given, a column of that header (in any case), a
// student-number column then naming students as well; a
// title row, blank rows and a "sep=" line above it are skipped, and the
// separator is the one that splits the header into the most known columns.
// Throws Failure naming `fileName` for a file that is empty, no text, of an
// encoding that cannot be told, or without such a header.
ClassList readClassList(std::string_view bytes, const std::string& fileName,
                        const RosterOptions& options, const std::string& extraHeader = "");

// Reads the value of --columns ("number=ID,last=Nachname") into
// `options.columns`; returns what is wrong with it, or "".
std::string parseColumnsOption(const std::string& spec, RosterOptions& options);

// What a row of the list is: nothing in the columns used, a gradebook's
// "Points Possible" row or its test student, or a student.
enum class RowKind { kBlank, kPointsPossible, kTestStudent, kStudent };
RowKind rowKind(const ClassList& list, const CsvRecord& record);

// A student row as the entry dialogue's answers (code page 437, upper
// case), what stops its fields being stored (one text each: "last name:
// ..."; a missing last name is the caller's to judge), and
// the fields transliterated ("first name "Łukasz" written as "LUKASZ"").
// A name column holds "Last, First" ("Last, First, Jr": the suffix stays
// with the last name), or "First Last" with `options.firstLast`.
struct RowStudent {
  StudentAnswers answers;
  std::vector<std::string> problems;
  std::vector<std::string> transliterations;
};
RowStudent studentOfRow(const ClassList& list, const CsvRecord& record,
                        const RosterOptions& options);

// A field with the no-break spaces in it made blanks and the blanks and
// tabs around it dropped.
std::string cleanField(std::string_view utf8);

// The field of `record` at `column`; empty when there is none.
std::string_view fieldAt(const CsvRecord& record, int column);

}  // namespace quorvel
