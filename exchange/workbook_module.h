// What the workbook module (workbook_module.cpp: libxlsxwriter) does for the
// class export.
#pragma once

#include <string>
#include <vector>

#include "base/modules.h"
#include "exchange/class_export.h"

namespace quorvel {

struct WorkbookModule {
  // Writes `tables` as the workbook file `path` (writeWorkbook's layout);
  // returns what failed, empty when it is written.
  std::string (*write)(const std::vector<const Table*>& tables, const std::string& path);
};

}  // namespace quorvel

extern "C" QUORVEL_MODULE_EXPORT const quorvel::WorkbookModule quorvel_workbook_module;
