// The calendar printout (main-menu key C): one page with the twelve months
// of a year from 1899 to 2099.
#pragma once

#include "console/console.h"

namespace quorvel {

struct MonthStart {
  int weekday = 0;  // of the first day: 0 Sunday .. 6 Saturday
  int length = 0;   // days in that year
};

// True for years divisible by 4 and not by 100, or divisible by 400.
bool isLeapYear(int year);

// REQUIRES: 1899 <= year, 1 <= month <= 12.
MonthStart firstWeekday(int year, int month);

// The year prompt: a year from 1899 to 2099 (anything else outside is asked
// again), or 0 when the teacher leaves. After a year it waits for the
// printer to be set.
int askCalendarYear(Console& con);

// The calendar dialogue, one printed page per year, until the year 0 or an
// answer other than Y to "ANOTHER YEAR? ".
void runCalendar(Console& con);

}  // namespace quorvel
