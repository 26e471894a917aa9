// Test-only fixtures of the progress reports: a class with roster, grades,
// descriptions, attendance and the school information spelled out byte by
// byte (tests/record_bytes.h), and the report bytes as the printer gets them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/record_bytes.h"
#include "tests/test_support.h"

namespace quorvel::reports {

struct Heading {
  std::string date;
  char identifier = 'Q';
  float weight = 10;
  std::string description;  // none when empty
};

struct ReportPupil {
  std::string name;
  std::string homeroom = "214";
  std::string counselor = "B";
  std::vector<std::optional<int>> marks;  // by heading; nullopt: no entry
  std::optional<int> average;             // period average, none when blank
  std::string attendance;                 // marks of days 1 ...
};

struct ReportClass {
  int number = 3;
  int period = 1;
  std::vector<Heading> headings;
  std::vector<std::string> days;  // "M/D" as typed, school-year order
  std::vector<ReportPupil> pupils;
};

inline std::string twoCharacters(const std::string& text) {
  return text.size() == 1 ? " " + text : text;
}

// Writes CLASSc, GRADEc, NOTESc, attenc and the counters of the class;
// student i (from 0) has slot i + 2. Described headings get description
// records 2, 3, ... in heading order.
inline void writeReportClass(const ReportClass& c) {
  const std::string digit(1, static_cast<char>('0' + c.number));
  const size_t entries = c.period == 1 ? 0 : 306;
  const size_t result = c.period == 1 ? 300 : 606;

  std::string title = newTitleRecordBytes();
  std::string notes;
  int lastNote = 1;
  for (size_t h = 0; h < c.headings.size(); ++h) {
    const Heading& heading = c.headings[h];
    std::optional<int> number;
    if (!heading.description.empty()) {
      number = ++lastNote;
      notes += padded(heading.description, 57) + std::string(3, '\0');
    }
    title.replace(entries + 12 * h, 12,
                  gradeEntryBytes(heading.date, heading.identifier, number, heading.weight));
  }
  title.replace(result, 2, int16Bytes(static_cast<int>(c.headings.size())));
  notes = int16Bytes(lastNote) + std::string(58, '\0') + notes;

  std::string roster;
  std::string grades = title;
  for (size_t i = 0; i < c.pupils.size(); ++i) {
    const ReportPupil& p = c.pupils[i];
    std::string g = newStudentGradeRecordBytes();
    int count = 0;
    for (size_t h = 0; h < p.marks.size() && h < c.headings.size(); ++h) {
      if (!p.marks[h]) continue;
      const Heading& heading = c.headings[h];
      g.replace(entries + 12 * static_cast<size_t>(count++), 12,
                gradeEntryBytes(heading.date, heading.identifier, *p.marks[h], heading.weight));
    }
    if (p.average) g.replace(result, 2, int16Bytes(*p.average));
    grades += g;
    Pupil pupil{"", p.name, p.homeroom, p.counselor, "10", static_cast<int>(i) + 2};
    (c.period == 1 ? pupil.entries1 : pupil.entries2) = count;
    roster += rosterRecord(pupil);
  }

  std::vector<std::string> header(4, std::string(100, ' '));
  for (size_t d = 0; d < c.days.size(); ++d) {
    const size_t slash = c.days[d].find('/');
    const std::string month = twoCharacters(c.days[d].substr(0, slash));
    const std::string day = twoCharacters(c.days[d].substr(slash + 1));
    header[0][d] = month[0];
    header[1][d] = month[1];
    header[2][d] = day[0];
    header[3][d] = day[1];
  }
  std::string attendance = attendanceRecordBytes(static_cast<int>(c.days.size()), 0, header[0]);
  for (size_t k = 1; k < 4; ++k) attendance += attendanceRecordBytes(0, 0, header[k]);
  attendance += attendanceRecordBytes(0, 0, "");  // slot 1: nobody's
  for (const ReportPupil& p : c.pupils) attendance += attendanceRecordBytes(0, 0, p.attendance);

  writeFileBytes("CLASS" + digit + ".GDS", roster);
  writeFileBytes("GRADE" + digit + ".GDS", grades);
  writeFileBytes("NOTES" + digit + ".GDS", notes);
  writeFileBytes("atten" + digit + ".GDS", attendance);
  writeCounts(c.number, static_cast<int>(c.pupils.size()), static_cast<int>(c.pupils.size()) + 1);
}

// INFO.GDS holding the five texts.
inline void writeSchoolInfo(const std::string& school, const std::string& street,
                            const std::string& city, const std::string& phone,
                            const std::string& teacher) {
  writeFileBytes("INFO.GDS", padded(school, 40) + padded(street, 40) + padded(city, 40) +
                                 padded(phone, 12) + padded(teacher, 20) + std::string(3, '\0'));
}

// Printer bytes from a readable spelling: {ESC} 27, {SI} 15, {DC2} 18, {FF}
// 12, {HT} 9, {0} and {1} the bytes 0 and 1, {141} the byte 141; each line
// break of `text` is a carriage return and a line feed.
inline std::string printerBytes(const std::string& text) {
  static const std::pair<const char*, char> kNames[] = {
      {"{ESC}", 27}, {"{SI}", 15}, {"{DC2}", 18}, {"{FF}", 12},
      {"{HT}", 9},   {"{0}", 0},   {"{1}", 1},    {"{141}", static_cast<char>(141)},
  };
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool named = false;
    for (const auto& [name, byte] : kNames) {
      const std::string n(name);
      if (text.compare(i, n.size(), n) == 0) {
        out += byte;
        i += n.size();
        named = true;
        break;
      }
    }
    if (named) continue;
    if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
    ++i;
  }
  return out;
}

// The printer probe and the vertical tab stop before the first report.
inline const char* const kRunStart = " \b{ESC}B\x1e{0}";

// The report of ADAMS,JOHN of algebraClass() below, with the comments
// OUTSTANDING WORK and DOING VERY WELL, as the printer gets it.
inline const char* const kAdamsReport =
    R"({ESC}G                         {ESC}W{1}PROGRESS REPORT{ESC}W{0}
                              CENTRAL HIGH SCHOOL
                                100 MAIN STREET
                                  ANYTOWN, ST
                                    555-0100
{ESC}H   {ESC}-{1}   ADAMS,JOHN                                             10/9/90    {ESC}-{0}
       STUDENT NAME                                            DATE

       {ESC}-{1}   214    {ESC}-{0}                    {ESC}-{1}  B  {ESC}-{0}        {ESC}-{1}      ALGEBRA I      {ESC}-{0}
        HOMEROOM                   COUNSELOR             SUBJECT

    Listed below is the record of each item required this marking period.
    Blank grades do not count at all.  The point value indicates how
    heavily each grade weighs upon the final average.  If you would
    like a conference, please call for an appointment.

    GRADES: {ESC}{SI}( 1) 85%  ( 2) 92%  ( 3)    ( 4) 70%  {DC2}

    MARKING PERIOD AVERAGE: {ESC}-{1} 82 %{ESC}-{0}

    ABSENCES:{ESC}-{1}{ESC}{SI}9/12 10/3 {DC2}

{ESC}{141}{ESC}-{0}    TARDINESS:{ESC}-{1}{ESC}{SI}9/20 {DC2}

{ESC}{141}{ESC}-{0}
                THE GRADES FOR CLASS 3 DURING MARKING PERIOD 1 
                      ARE FOR THE FOLLOWING REQUIREMENTS:
                                                                   POINTS
                                                                  POSSIBLE
    ( 1)  QUIZ 1   . . . . . . . . . . . . . . . . . . . . . . . . .  10
    ( 2)  CHAPTER 3 TEST   . . . . . . . . . . . . . . . . . . . . . 100
    ( 4)  HOMEWORK PACKET    . . . . . . . . . . . . . . . . . . . .  25
{ESC}{141}{ESC}-{0}
    COMMENTS: OUTSTANDING WORK
              DOING VERY WELL
              
              

                                                  {ESC}-{1}      MR. SMITH      {ESC}-{0}
                                                       INSTRUCTOR
{FF})";

// Class 3: four headings of period 1, the third without a description;
// ADAMS,JOHN has marks in columns 1, 2 and 4, is absent on 9/12 and 10/3 and
// late on 9/20; BAKER,MARY has 90.
inline ReportClass algebraClass() {
  ReportClass c;
  c.headings = {{"9/10", 'Q', 10, "QUIZ 1"},
                {"9/24", 'T', 100, "CHAPTER 3 TEST"},
                {"10/1", 'Q', 10, ""},
                {"10/5", 'H', 25, "HOMEWORK PACKET"}};
  c.days = {"9/12", "9/20", "10/3"};
  c.pupils = {{"ADAMS,JOHN", "214", "B", {85, 92, std::nullopt, 70}, 82, "ATA"},
              {"BAKER,MARY", "101", "C", {95, 88, 90, 87}, 90, "   "}};
  return c;
}

inline void writeCentralHigh() {
  writeSchoolInfo("CENTRAL HIGH SCHOOL", "100 MAIN STREET", "ANYTOWN, ST", "555-0100", "MR. SMITH");
}

}  // namespace quorvel::reports
