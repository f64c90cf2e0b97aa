#pragma once
// The CSV form of the FST table: one line per grid row (header first), cells separated
// by commas, every line ended by CR LF, Windows-1250 bytes, no byte order mark.

#include "console/logic/table_rows.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vorpanel {

// One cell as written to the file: quotes doubled; enclosed in quotes when the text
// holds a quote, a comma or a line break; CR LF inside a text with a comma becomes
// 0x0B; an empty cell is "".
std::string csvCell(std::string_view text);

// The whole file content.
std::string tableToCsv(const TableRows& rows);

// Writes the file, replacing an existing one only once the new content is complete.
// Throws std::runtime_error with the reason (UTF-8) when the file cannot be written.
void writeCsvFile(const std::filesystem::path& path, const TableRows& rows);

} // namespace vorpanel
