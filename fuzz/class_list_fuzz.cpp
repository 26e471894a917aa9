// A CSV class list of any bytes: the encoding guess, the header search, the
// rows read as students, and transliteration never crash, and what they
// give is text the data files can hold.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "exchange/roster_import.h"
#include "exchange/text_encoding.h"
#include "exchange/transliteration.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool transliterate : {false, true}) {
    quorvel::RosterOptions options;
    options.transliterate = transliterate;
    options.firstLast = size % 2 == 1;
    try {
      const quorvel::RosterImport import =
          quorvel::readRosterCsv(bytes, "f.csv", options, quorvel::ImportTarget{});
      quorvel::fuzz::require(import.students.size() <= quorvel::kMaxStudents, "room");
      for (const quorvel::ImportedStudent& s : import.students) {
        quorvel::fuzz::require(!s.answers.lastName.empty(), "a student without a last name");
        quorvel::fuzz::require(s.answers.number != "*", "the end-of-entry mark as a number");
      }
    } catch (const quorvel::Failure&) {  // a file refused: what must not crash is done
    }
  }
  try {
    const quorvel::DecodedText text = quorvel::decodeText(bytes, "f.csv");
    const std::string latin = quorvel::transliterated(text.utf8);
    quorvel::fuzz::require(quorvel::decodeUtf8(latin).size() <= 4 * text.utf8.size() + 4,
                           "transliteration length");
  } catch (const quorvel::Failure&) {
  }
  return 0;
}
