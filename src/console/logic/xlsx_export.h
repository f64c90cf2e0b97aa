#pragma once
// The FST table as an Excel workbook (.xlsx): one worksheet holding the whole grid,
// header row included, from cell A1 (grid row r, column c at worksheet row r + 1,
// column c + 1). Each cell gets the cell's text with CR bytes removed; line feeds stay.

#include "console/logic/table_rows.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vorpanel {

// The text a cell receives: Windows-1250 bytes as UTF-8, CR removed.
std::string xlsxCellText(std::string_view cp1250);

// Writes the workbook, replacing an existing file only once the new one is complete;
// nothing is left under `path` when writing fails. Throws std::runtime_error with the
// reason in UTF-8 (file not writable, table too large for a worksheet, cell text too long).
void writeXlsxFile(const std::filesystem::path& path, const TableRows& rows);

} // namespace vorpanel
