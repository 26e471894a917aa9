#include "seatc2/seating_chart.h"

namespace quorvel {

// Not built yet: the menu key returns straight to the menu.
void runSeatingChart(Console&) {}

}  // namespace quorvel
