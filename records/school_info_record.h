// SchoolInfo, record 1 of INFO.GDS (155 bytes): the letterhead of the
// progress reports and the teacher's name. Only record 1 is used. A thin view
// over the record bytes: a record read and written back keeps every byte no
// field covers. Offsets from 0:
//     0 40  schoolName     text, left-justified, blank-padded
//    40 40  streetAddress  text
//    80 40  cityStateZip   text: city, state and postal code as one line
//   120 12  phoneNumber    text
//   132 20  teacherName    text, as it stands above the signature line
//   152  3  not used: never set, kept as read (zero in a new file)
// Texts are stored as typed (code page 437), cut to the field width. The
// record is empty when the first byte of schoolName is 0.
#pragma once

#include <string>
#include <string_view>

#include "records/data_files.h"
#include "records/fields.h"

namespace quorvel {

struct SchoolInfo {
  static constexpr size_t kSchoolName = 0, kSchoolNameWidth = 40;
  static constexpr size_t kStreet = 40, kStreetWidth = 40;
  static constexpr size_t kCity = 80, kCityWidth = 40;
  static constexpr size_t kPhone = 120, kPhoneWidth = 12;
  static constexpr size_t kTeacher = 132, kTeacherWidth = 20;

  std::string bytes = std::string(kInfoRecordLength, '\0');

  bool empty() const { return bytes[kSchoolName] == '\0'; }

  // Field texts with their padding, exactly as stored.
  std::string schoolName() const { return textAt(bytes, kSchoolName, kSchoolNameWidth); }
  std::string streetAddress() const { return textAt(bytes, kStreet, kStreetWidth); }
  std::string cityStateZip() const { return textAt(bytes, kCity, kCityWidth); }
  std::string phoneNumber() const { return textAt(bytes, kPhone, kPhoneWidth); }
  std::string teacherName() const { return textAt(bytes, kTeacher, kTeacherWidth); }
  void setSchoolName(std::string_view t) { setText(bytes, kSchoolName, kSchoolNameWidth, t); }
  void setStreetAddress(std::string_view t) { setText(bytes, kStreet, kStreetWidth, t); }
  void setCityStateZip(std::string_view t) { setText(bytes, kCity, kCityWidth, t); }
  void setPhoneNumber(std::string_view t) { setText(bytes, kPhone, kPhoneWidth, t); }
  void setTeacherName(std::string_view t) { setText(bytes, kTeacher, kTeacherWidth, t); }
};

}  // namespace quorvel
