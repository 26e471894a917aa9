#include "calendar/calendar.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void runCalendar(Console&) {}

}  // namespace quorvel
