// Start-up and the main menu: the program's only long-lived loop.
#pragma once

#include "console/console.h"

namespace quorvel {

// The whole program: arms the main-module printer-fault dialogue, shows the
// title screen and runs the main menu. Returns the exit status (0).
int runProgram(Console& con);

// The title screen; any key leaves it.
void showTitleScreen(Console& con);

// Runs the main menu until a key that is no menu key; then clears the screen
// (white on black) and returns.
void runMainMenu(Console& con);

}  // namespace quorvel
