#include "roru/student_entry.h"

#include <string>

#include "base/upper_case.h"
#include "records/attendance_record.h"
#include "records/backups.h"
#include "records/grade_record.h"
#include "records/record_file.h"
#include "records/student_record.h"
#include "roru/class_prompt.h"

namespace quorvel {
namespace {

// One answer of the entry screen: the prompt in colour 3 at `row`, column 10,
// the typing in colour 7.
std::string askField(Console& con, int row, std::string_view prompt) {
  con.screen.setColor(3);
  con.screen.writeAt(row, 10, prompt);
  con.screen.setColor(7);
  return con.keyboard.readItem("", false);
}

// A student number of 1 to 4 characters gets leading zeros to 5 characters.
std::string paddedStudentNumber(const std::string& typed) {
  if (typed.empty() || typed.size() >= 5) return typed;
  return std::string(5 - typed.size(), '0') + typed;
}

// LAST,FIRST: the first 13 characters of the last name and as much of the
// first name as keeps the whole within 15 characters.
std::string storedName(const std::string& lastName, const std::string& firstName) {
  std::string last = lastName.substr(0, 13);
  return upperCase(last + "," + firstName.substr(0, 14 - last.size()));
}

void playGreeting(Console& con) {
  for (int hz : {100, 200, 300, 400}) con.tone(hz, 1.5);
  con.screen.clear();
  for (int hz : {400, 300, 200, 100}) con.tone(hz, 1.5);
  con.tone(32767, 18.2);
  con.tone(32767, 1);
}

void drawEntryHeading(Console& con, int studentLine) {
  Screen& screen = con.screen;
  screen.writeAt(6, 29, "ENTER DATA FOR STUDENT ");
  screen.writeNumber(studentLine);
  screen.writeLine();
  screen.writeAt(7, 25, "enter \"");
  screen.setColor(7);
  screen.write(" * ");
  screen.setColor(3);
  screen.write("\" for student # to exit");
  screen.writeLine();
}

}  // namespace

StudentRecord enteredStudent(const StudentAnswers& answers, int slot) {
  StudentRecord student;
  student.setStudentNumber(paddedStudentNumber(answers.number));
  student.setStudentName(storedName(answers.lastName, answers.firstName));
  student.setHomeroom(answers.homeroom);
  student.setCounselorCode(upperCase(answers.counselor));
  student.setGradeLevel(answers.gradeLevel);
  student.setRecordSlot(slot);
  student.setEntries(1, 0);
  student.setEntries(2, 0);
  student.setReserved();
  return student;
}

void startNewClass(Console& con, char key) {
  con.screen.writeLine(std::string(1, key));
  if (key != 'Y') return;
  const std::optional<ClassChoice> chosen =
      beginClassOperation(con, "OPEN A NEW CLASS (this will erase an existing class)", 12);
  con.screen.clear();
  if (!chosen) return;
  const ClassChoice choice = *chosen;

  // The counters of the new class go first, so that a stop while the old
  // files are deleted leaves an empty class, never old counters over
  // missing records; a roster rewrite a stop left behind goes too.
  backupClass(choice.digit, "new-class");
  writeClassCounts(choice.number, 0, 1);
  discardReplacement(classFileName(choice.digit));
  deleteClassFiles(choice.digit);
  {
    RecordFile attendance(attendanceFileName(choice.digit), kAttendanceRecordLength);
    const AttendanceRecord header = blankAttendanceRecord();
    for (int record = 1; record <= 4; ++record) attendance.write(record, header.bytes);
  }
  {
    RecordFile grades(gradeFileName(choice.digit), kGradeRecordLength);
    grades.write(1, newTitleRecord().bytes);
  }
  enterStudents(con, choice.digit, classFileName(choice.digit), 0, 1);
}

void addStudents(Console& con) {
  const std::optional<OpenedClass> opened = openClass(con, "ADD NEW STUDENTS TO THE CLASS LIST", 3);
  if (!opened) return;
  enterStudents(con, opened->choice.digit, classFileName(opened->choice.digit),
                opened->counts.studentCount, opened->counts.lastSlot);
}

void enterStudents(Console& con, char digit, const std::string& rosterName, int count,
                   int lastSlot) {
  const int classNumber = digit - '0';
  RecordFile roster(rosterName, kClassRecordLength);
  RecordFile attendance(attendanceFileName(digit), kAttendanceRecordLength);
  RecordFile grades(gradeFileName(digit), kGradeRecordLength);
  Screen& screen = con.screen;

  playGreeting(con);
  for (;;) {
    con.keyboard.flush();
    screen.clear();
    screen.setColor(3, 0, 0);
    con.tone(523, 4.6);
    if (count >= kMaxStudents) {
      screen.writeAt(10, 10, "CLASS IS FULL");
      con.pause(2);
      break;
    }
    drawEntryHeading(con, count + 1);
    std::string number = askField(con, 10, "STUDENT # ? ");
    if (number == "*") break;
    ++count;
    ++lastSlot;
    StudentAnswers answers;
    answers.number = number;
    answers.lastName = askField(con, 11, "LAST NAME ? ");
    answers.firstName = askField(con, 12, "FIRST NAME ? ");
    answers.homeroom = askField(con, 13, "HOMEROOM ? ");
    answers.counselor = askField(con, 14, "COUNSELOR CODE ? ");
    answers.gradeLevel = askField(con, 15, "GRADE LEVEL ? ");

    const StudentRecord student = enteredStudent(answers, lastSlot);
    roster.write(count, student.bytes);
    attendance.write(AttendanceRecord::forSlot(lastSlot), blankAttendanceRecord().bytes);
    grades.write(lastSlot, newStudentGradeRecord().bytes);
    // His records reach the disk before the counters that count him.
    for (RecordFile* file : {&roster, &attendance, &grades}) file->sync();
    // Every stored student is counted at once, so that a stop in the middle
    // of the dialogue loses nothing that was typed.
    writeClassCounts(classNumber, count, lastSlot);
  }
  writeClassCounts(classNumber, count, lastSlot);
}

}  // namespace quorvel
