// The school information of the progress reports: the letterhead texts and
// the teacher's name, kept in record 1 of INFO.GDS for every class.
#pragma once

#include <string>

#include "console/console.h"

namespace quorvel {

// The five texts in the order of the record.
struct SchoolTexts {
  std::string schoolName;
  std::string streetAddress;
  std::string cityStateZip;
  std::string phoneNumber;
  std::string teacherName;
};

// Reads record 1 of INFO.GDS. When it is empty (a new file, or one shorter
// than a record) the entry dialogue runs at once; otherwise row 10, column 10
// asks "DO YOU NEED TO ENTER NEW INFORMATION IN THE DATA FILE? " and an
// answer beginning with Y or y runs it. New texts are stored cut to their
// fields but returned whole, as typed; kept texts are the stored fields.
// Either way the texts come back without trailing blanks. The file is closed
// before returning.
SchoolTexts loadSchoolInfo(Console& con);

// The entry dialogue on the current screen colours: five questions on rows 5
// to 9 from column 1. Returns the answers exactly as typed; none is checked.
SchoolTexts enterSchoolInfo(Console& con);

}  // namespace quorvel
