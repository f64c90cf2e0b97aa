#include "console/logic/csv_export.h"

#include "platform/atomic_file.h"

namespace vorpanel {

namespace {

void appendCsvCell(std::string& cell, std::string_view text) {
    if (text.empty()) {
        cell += "\"\"";
        return;
    }
    const bool hasComma = text.find(',') != std::string_view::npos;
    // A line break written bare would split the row in two for every reader, so such a
    // cell is quoted as well; the breaks themselves stay.
    const bool quoted = hasComma || text.find_first_of("\"\r\n") != std::string_view::npos;
    if (quoted)
        cell += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            cell += "\"\"";
        } else if (hasComma && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            cell += '\x0B';
            ++i;
        } else {
            cell += c;
        }
    }
    if (quoted)
        cell += '"';
}

} // namespace

std::string csvCell(std::string_view text) {
    std::string cell;
    appendCsvCell(cell, text);
    return cell;
}

std::string tableToCsv(const TableRows& rows) {
    std::string out;
    for (const TableRow& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                out += ',';
            appendCsvCell(out, row[c]);
        }
        out += "\r\n";
    }
    return out;
}

void writeCsvFile(const std::filesystem::path& path, const TableRows& rows) {
    writeFileAtomically(path, tableToCsv(rows));
}

} // namespace vorpanel
