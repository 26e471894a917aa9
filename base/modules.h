// The parts of the program that need large libraries (cairo for PDFs,
// libcups for printers, libxlsxwriter for workbooks) are modules of their
// own, loaded the first time a run needs them: starting the program, the
// menus, --check and a raw printer map only what a plain curses program maps.
// A module is the file libquorvel-NAME.so beside the program (or, for a
// program moved away from its build, in the folder it was built in); it
// exports one table of functions, `quorvel_NAME_module`.
#pragma once

// Marks a module's table, the one name it exports.
#define QUORVEL_MODULE_EXPORT __attribute__((visibility("default")))

namespace quorvel {

// The table `quorvel_<name>_module` of module `name`, loading the module the
// first time it is asked for; it stays loaded for the rest of the run. Throws
// Failure "cannot load <what> (<file>): <reason>" when the module, or a
// library it needs, cannot be loaded.
const void* moduleTable(const char* name, const char* what);

}  // namespace quorvel
