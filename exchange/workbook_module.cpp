// The workbook module: a class's tables written with libxlsxwriter.
#include "exchange/workbook_module.h"

#include <xlsxwriter.h>

namespace quorvel {
namespace {

// Makes one sheet per table, in the order given, and reports failure as text, so an empty result
// means success. The file is complete only after workbook_close.
std::string writeTables(const std::vector<const Table*>& tables, const std::string& path) {
  lxw_workbook* workbook = workbook_new(path.c_str());
  if (workbook == nullptr) return "cannot create the workbook";
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  for (const Table* table : tables) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table->title.c_str());
    for (size_t r = 0; r < table->rows.size(); ++r) {
      const std::vector<SheetCell>& row = table->rows[r];
      for (size_t c = 0; c < row.size(); ++c) {
        const SheetCell& cell = row[c];
        const auto rowAt = static_cast<lxw_row_t>(r);
        const auto colAt = static_cast<lxw_col_t>(c);
        // A text cell is a string, never a formula, whatever it begins with.
        if (cell.kind == SheetCell::Kind::kText) {
          // Row 0 holds the headings, hence the bold. A cell that is neither text nor number is
          // skipped and stays blank.
          worksheet_write_string(sheet, rowAt, colAt, cell.text.c_str(), r == 0 ? bold : nullptr);
        } else if (cell.kind == SheetCell::Kind::kNumber) {
          worksheet_write_number(sheet, rowAt, colAt, cell.number, r == 0 ? bold : nullptr);
        }
      }
    }
    // Keeps the heading row in view while the rest scrolls.
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_set_column(sheet, 1, 2, 16, nullptr);
  }
  // Closing writes the file and also frees the workbook with its sheets and formats, so none of
  // them may be used afterwards.
  const lxw_error error = workbook_close(workbook);
  if (error != LXW_NO_ERROR)
    return std::string("cannot write the workbook: ") + lxw_strerror(error);
  return {};
}

}  // namespace
}  // namespace quorvel

// C linkage leaves the symbol name unmangled, so it can be looked up by exactly this name.
extern "C" QUORVEL_MODULE_EXPORT const quorvel::WorkbookModule quorvel_workbook_module = {
    quorvel::writeTables};
