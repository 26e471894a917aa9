/*
 * Supplies the letterhead texts for the reports, from the stored record or from a dialogue that
 * also updates it. Loading decides which: an empty record or a yes leads to the questions,
 * otherwise the stored fields are used. Both ways end in the same trimming of blanks.
 */
#include "roru/school_info.h"

#include <string>

#include "base/upper_case.h"
#include "records/data_files.h"
#include "records/record_file.h"
#include "records/school_info_record.h"

namespace quorvel {
namespace {

std::string withoutTrailingBlanks(const std::string& text) {
  return trimmedTextAt(text, 0, text.size());
}

// Record 1 as stored; a file too short to hold it reads as an empty record.
SchoolInfo readSchoolInfo(const RecordFile& file) {
  if (file.byteCount() < kInfoRecordLength) return SchoolInfo{};
  return SchoolInfo{file.read(1)};
}

}  // namespace

SchoolTexts enterSchoolInfo(Console& con) {
  Keyboard& keyboard = con.keyboard;
  con.screen.locate(5, 1);
  SchoolTexts texts;
  texts.schoolName = keyboard.readItem("SCHOOL NAME ", true);
  texts.streetAddress = keyboard.readItem("STREET ADDRESS ", true);
  // Read as a whole line because the answer normally holds a comma; this prompt brings its own
  // question mark.
  texts.cityStateZip = keyboard.readLine("CITY,  STATE    ZIP ?");
  texts.phoneNumber = keyboard.readItem("PHONE NUMBER ", true);
  texts.teacherName = keyboard.readItem("TEACHERS NAME, eg. MR. SMITH ", true);
  return texts;
}

SchoolTexts loadSchoolInfo(Console& con) {
  RecordFile file(con.files, kInfoFile, kInfoRecordLength);
  SchoolInfo info = readSchoolInfo(file);
  bool enter = info.empty();
  if (!enter) {
    con.screen.locate(10, 10);
    const std::string answer =
        con.keyboard.readItem("DO YOU NEED TO ENTER NEW INFORMATION IN THE DATA FILE", true);
    // A bare ENTER counts as no and keeps the stored texts.
    enter = !answer.empty() && upperCase(answer[0]) == 'Y';
  }
  SchoolTexts texts;
  if (enter) {
    con.screen.clear();
    texts = enterSchoolInfo(con);
    // The setters cut only the record's copy; texts keeps what was typed. A name of 45 characters
    // is stored as 40 but returned with all 45.
    info.setSchoolName(texts.schoolName);
    info.setStreetAddress(texts.streetAddress);
    info.setCityStateZip(texts.cityStateZip);
    info.setPhoneNumber(texts.phoneNumber);
    info.setTeacherName(texts.teacherName);
    file.write(1, info.bytes);
  } else {
    texts = {info.schoolName(), info.streetAddress(), info.cityStateZip(), info.phoneNumber(),
             info.teacherName()};
  }
  file.close();
  // Stored fields are padded to their length and typed answers may end in blanks, so both are
  // trimmed here.
  for (std::string* text : {&texts.schoolName, &texts.streetAddress, &texts.cityStateZip,
                            &texts.phoneNumber, &texts.teacherName}) {
    *text = withoutTrailingBlanks(*text);
  }
  return texts;
}

}  // namespace quorvel
