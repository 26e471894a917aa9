/*
 * Turns fixed byte positions of grade and note records into typed values and back, leaving the
 * bytes in strings so that unused ones survive a rewrite. Entry functions work either on a whole
 * record or on a 300-byte area copied out of it; changes to a copied area reach the record only
 * through setEntryArea. Periods and slots count from 1, and nothing here checks their range, so
 * callers must. Blanks mean "no value", which is why integer fields are tested for blanks before
 * their number is used.
 */
#include "records/grade_record.h"

namespace quorvel {
namespace {

// 12 bytes times 25 slots gives 300, the distance from the start of an area to its result field.
constexpr size_t kAreaSize = GradeRecord::kEntrySize * GradeRecord::kEntriesPerPeriod;

}  // namespace

GradeEntry makeEntry(std::string_view date, std::string_view identifier, std::optional<int> value,
                     float weight) {
  GradeEntry entry;
  setText(entry.bytes, GradeEntry::kDate, GradeEntry::kDateWidth, date);
  setText(entry.bytes, GradeEntry::kIdentifier, 1, identifier);
  setEntryValue(entry, value);
  putReal32(entry.bytes, GradeEntry::kWeight, 4, weight);
  return entry;
}

ParsedEntry parseEntry(const GradeEntry& entry) {
  const std::string& b = entry.bytes;
  ParsedEntry parsed;
  // "1/15 " has its slash at index 1, so the month is "1", the day starts at index 2 and index 3
  // is not blank: day "15". "10/3 " has a two-character month, so the day starts at index 3 and
  // the blank at index 4 leaves "3".
  const bool oneDigitMonth = b[1] == '/';
  parsed.month = b.substr(0, oneDigitMonth ? 1 : 2);
  const size_t dayStart = oneDigitMonth ? 2 : 3;
  const bool twoDigitDay = dayStart + 1 < GradeEntry::kDateWidth && b[dayStart + 1] != ' ';
  parsed.day = b.substr(dayStart, twoDigitDay ? 2 : 1);
  parsed.identifier = b.substr(GradeEntry::kIdentifier, 1);
  // A blank field gives 8224 here, so valueBlank has to be looked at before value.
  parsed.value = int16At(b, GradeEntry::kValue);
  parsed.valueBlank = isBlankInt16(b, GradeEntry::kValue);
  parsed.weight = real32At(b, GradeEntry::kWeight);
  return parsed;
}

ParsedEntry parseEntry(std::string_view area, int slot) {
  return parseEntry(entryInArea(area, slot));
}

GradeEntry entryInArea(std::string_view area, int slot) {
  GradeEntry entry;
  // Slot 3 covers bytes 24 to 35 of the area.
  entry.bytes = std::string(area.substr(static_cast<size_t>(slot - 1) * GradeRecord::kEntrySize,
                                        GradeRecord::kEntrySize));
  return entry;
}

int slotOfColumnIn(std::string_view area, int count, const GradeEntry& heading) {
  for (int slot = 1; slot <= count; ++slot) {
    if (sameColumn(entryInArea(area, slot), heading)) return slot;
  }
  return 0;
}

// NaN fails both comparisons and infinity the second, so neither needs a test of its own.
bool isWeight(float weight) { return weight > 0 && weight < 1000; }

bool sameColumn(const GradeEntry& a, const GradeEntry& b) {
  // Skips bytes 6 and 7, the grade. Weights are compared as stored bytes, not as numbers, so no
  // rounding tolerance applies.
  return a.bytes.compare(0, 6, b.bytes, 0, 6) == 0 && a.bytes.compare(8, 4, b.bytes, 8, 4) == 0;
}

std::string entryDate(const GradeEntry& entry) {
  return entry.bytes.substr(GradeEntry::kDate, GradeEntry::kDateWidth);
}

void setEntryValue(GradeEntry& entry, std::optional<int> value) {
  if (value) {
    putInt16(entry.bytes, GradeEntry::kValue, 2, *value);
  } else {
    setBlank(entry.bytes, GradeEntry::kValue, 2);
  }
}

void copyEntryValue(GradeEntry& to, const GradeEntry& from) {
  to.bytes.replace(GradeEntry::kValue, 2, from.bytes, GradeEntry::kValue, 2);
}

int noteCounter(const NoteRecord& counter) { return int16At(counter.bytes, NoteRecord::kCounter); }

void setNoteCounter(NoteRecord& counter, int last) {
  // The counter lies over the first two text characters, so this may be used on record 1 only.
  putInt16(counter.bytes, NoteRecord::kCounter, 2, last);
}

void setNoteText(NoteRecord& note, std::string_view text) {
  setText(note.bytes, NoteRecord::kText, NoteRecord::kTextWidth, text);
}

std::string noteText(const NoteRecord& note) {
  return textAt(note.bytes, NoteRecord::kText, NoteRecord::kTextWidth);
}

std::string entryArea(const GradeRecord& record, int period) {
  return record.bytes.substr(GradeRecord::entriesOffset(period), kAreaSize);
}

void setEntryArea(GradeRecord& record, int period, std::string_view area) {
  // An area shorter than 300 bytes would shrink the record and shift every field after it; only a
  // longer one is cut.
  record.bytes.replace(GradeRecord::entriesOffset(period), kAreaSize, area.substr(0, kAreaSize));
}

GradeEntry entryAt(const GradeRecord& record, int period, int slot) {
  GradeEntry entry;
  entry.bytes =
      record.bytes.substr(GradeRecord::entryOffset(period, slot), GradeRecord::kEntrySize);
  return entry;
}

void setEntryAt(GradeRecord& record, int period, int slot, const GradeEntry& entry) {
  record.bytes.replace(GradeRecord::entryOffset(period, slot), GradeRecord::kEntrySize,
                       entry.bytes);
}

void insertEntryAt(GradeRecord& record, int period, int count, int slot, const GradeEntry& entry) {
  // Goes from the last entry back so that each is copied before its slot is overwritten: with
  // count 3 and slot 2, 3 moves to 4, then 2 to 3. A count of 25 would write slot 26, which in
  // period 1 is offset 300, the result field.
  for (int s = count; s >= slot; --s) setEntryAt(record, period, s + 1, entryAt(record, period, s));
  setEntryAt(record, period, slot, entry);
}

void removeEntryAt(GradeRecord& record, int period, int count, int slot) {
  for (int s = slot; s < count; ++s) setEntryAt(record, period, s, entryAt(record, period, s + 1));
  // The blank date left here is what makes heldEntries stop at the new end.
  setEntryAt(record, period, count, GradeEntry{});
}

int heldEntries(const GradeRecord& record, int period) {
  for (int slot = 1; slot <= GradeRecord::kEntriesPerPeriod; ++slot) {
    const std::string date = entryDate(entryAt(record, period, slot));
    // Both forms of empty occur: removal leaves blanks, while a new record's entry areas are zero
    // bytes. Entries after a gap are not counted.
    if (date.find_first_not_of(' ') == std::string::npos ||
        date.find_first_not_of('\0') == std::string::npos) {
      return slot - 1;
    }
  }
  return GradeRecord::kEntriesPerPeriod;
}

bool hasMark(const GradeRecord& record, int period) {
  return !isBlankInt16(record.bytes, GradeRecord::resultOffset(period));
}

int markOf(const GradeRecord& record, int period) {
  return int16At(record.bytes, GradeRecord::resultOffset(period));
}

void setMark(GradeRecord& record, int period, std::optional<int> mark) {
  const size_t offset = GradeRecord::resultOffset(period);
  if (mark) {
    putInt16(record.bytes, offset, 2, *mark);
  } else {
    setBlank(record.bytes, offset, 2);
  }
}

void setResult(GradeRecord& record, int period, std::optional<int> mark) {
  const size_t offset = GradeRecord::resultOffset(period);
  // Six bytes at offset 618 would run into the spare bytes from 620 on.
  const size_t width = period == 4 ? GradeRecord::kSemesterWidth : GradeRecord::kResultWidth;
  if (mark) {
    putInt16(record.bytes, offset, width, *mark);
  } else {
    setBlank(record.bytes, offset, width);
  }
}

void setResultWeight(GradeRecord& record, int period, float weight) {
  // For period 4 this offset would be 620, in the spare bytes, hence the limit to periods 1 to 3.
  putReal32(record.bytes, GradeRecord::resultOffset(period) + 2, 4, weight);
}

bool hasResultWeight(const GradeRecord& record, int period) {
  return textAt(record.bytes, GradeRecord::resultOffset(period) + 2, 4) != "    ";
}

bool semesterFieldZero(const GradeRecord& record) {
  // The length is given explicitly because a literal of zero bytes would compare as an empty
  // string.
  return textAt(record.bytes, GradeRecord::resultOffset(4), GradeRecord::kSemesterWidth) ==
         std::string(2, '\0');
}

std::optional<int> storedColumnCount(const GradeRecord& title, int period) {
  const size_t offset = GradeRecord::resultOffset(period);
  // Keeps a blank field apart from a stored count of 0.
  if (isBlankInt16(title.bytes, offset)) return std::nullopt;
  return int16At(title.bytes, offset);
}

void setColumnCount(GradeRecord& title, int period, int count) {
  putInt16(title.bytes, GradeRecord::resultOffset(period), GradeRecord::kResultWidth, count);
}

}  // namespace quorvel
