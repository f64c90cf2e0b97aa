#include "console/logic/xlsx_export.h"

#include "platform/atomic_file.h"
#include "platform/cp1250.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <system_error>

namespace vorpanel {

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

// Characters of UTF-8 text on its longest line.
std::size_t widestLine(std::string_view utf8) {
    std::size_t widest = 0;
    std::size_t current = 0;
    for (const char c : utf8) {
        if (c == '\n') {
            current = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            widest = std::max(widest, ++current);
        }
    }
    return widest;
}

// Column widths in the spreadsheet's character units: the widest text of each column, the
// bold header a little wider and with room for the filter button.
std::vector<double> columnWidths(const TableRows& rows) {
    std::vector<double> widths;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (widths.size() < rows[r].size()) {
            widths.resize(rows[r].size(), 0.0);
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto chars = static_cast<double>(widestLine(xlsxCellText(rows[r][c])));
            const double width = r == 0 ? chars * 1.15 + 4.0 : chars * 1.1 + 2.0;
            widths[c] = std::max(widths[c], std::min(width, 255.0));
        }
    }
    return widths;
}

SheetValue valueAt(const SheetValues& values, std::size_t row, std::size_t column) {
    if (row < values.size() && column < values[row].size()) {
        return values[row][column];
    }
    return {};
}

void check(lxw_error error, std::size_t row, std::size_t column) {
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        throw WorkbookError(WorkbookError::Reason::CellTooLong,
                            std::to_string(row + 1) + "/" + std::to_string(column + 1));
    }
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(WorkbookError::Reason::Library, lxw_strerror(error));
    }
}

void writeWorkbook(const std::filesystem::path& file, const TableRows& rows,
                   const SheetValues& values, const SheetDateFormats& dateFormats) {
    if (rows.size() > LXW_ROW_MAX) {
        throw WorkbookError(WorkbookError::Reason::TooManyRows, std::to_string(rows.size()));
    }
    std::size_t columns = 0;
    for (const TableRow& row : rows) {
        columns = std::max(columns, row.size());
    }
    if (columns > LXW_COL_MAX) {
        throw WorkbookError(WorkbookError::Reason::TooManyColumns, std::to_string(columns));
    }
    // Rows go out in order, so the worksheet can stream them instead of holding all cells.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(file.c_str(), &options));
    if (!workbook) {
        throw WorkbookError(WorkbookError::Reason::Library, "workbook_new");
    }
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
    lxw_format* wrapped = workbook_add_format(workbook.get());
    lxw_format* header = workbook_add_format(workbook.get());
    lxw_format* headerWrapped = workbook_add_format(workbook.get());
    lxw_format* integer = workbook_add_format(workbook.get());
    lxw_format* decimal3 = workbook_add_format(workbook.get());
    lxw_format* dateTime = workbook_add_format(workbook.get());
    lxw_format* date = workbook_add_format(workbook.get());
    if (!sheet || !wrapped || !header || !headerWrapped || !integer || !decimal3 || !dateTime ||
        !date) {
        throw WorkbookError(WorkbookError::Reason::Library, "workbook_add_format");
    }
    // Line feeds only show as breaks in a cell that wraps.
    format_set_text_wrap(wrapped);
    format_set_bold(header);
    format_set_bold(headerWrapped);
    format_set_text_wrap(headerWrapped);
    format_set_num_format(integer, "0");
    format_set_num_format(decimal3, "0.000");
    format_set_num_format(dateTime, dateFormats.dateTime.c_str());
    format_set_num_format(date, dateFormats.date.c_str());

    // Streaming writes every cell of a row at once, so the sheet's layout comes first.
    const std::vector<double> widths = columnWidths(rows);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        check(worksheet_set_column(sheet, col, col, widths[c], nullptr), 0, c);
    }
    if (!rows.empty()) {
        worksheet_freeze_panes(sheet, 1, 0);
        if (columns > 0) {
            check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(rows.size() - 1),
                                       static_cast<lxw_col_t>(columns - 1)),
                  0, 0);
        }
    }

    // The cell format of a number; none for text, which is written as a string.
    const auto numberFormatOf = [&](SheetValue::Kind kind) -> lxw_format* {
        switch (kind) {
        case SheetValue::Kind::Integer:
            return integer;
        case SheetValue::Kind::Decimal3:
            return decimal3;
        case SheetValue::Kind::DateTime:
            return dateTime;
        case SheetValue::Kind::Date:
            return date;
        case SheetValue::Kind::Text:
            break;
        }
        return nullptr;
    };
    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const auto row = static_cast<lxw_row_t>(r);
            const auto col = static_cast<lxw_col_t>(c);
            const SheetValue value = valueAt(values, r, c);
            if (lxw_format* number = numberFormatOf(value.kind)) {
                check(worksheet_write_number(sheet, row, col, value.number, number), r, c);
                continue;
            }
            if (rows[r][c].empty()) {
                continue;
            }
            text = xlsxCellText(rows[r][c]);
            const bool breaks = text.find('\n') != std::string::npos;
            lxw_format* format =
                r == 0 ? (breaks ? headerWrapped : header) : (breaks ? wrapped : nullptr);
            check(worksheet_write_string(sheet, row, col, text.c_str(), format), r, c);
        }
    }
    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(WorkbookError::Reason::Library, lxw_strerror(error));
    }
}

// A folder of its own under the system's temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorpanel-xlsx-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw FileError(errno, "cannot create a temporary folder", pattern);
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

bool isQtPatternLetter(char c) {
    return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' ||
           c == 'z' || c == 'a' || c == 'A' || c == 't';
}

// Every literal escaped, so no spreadsheet takes it for a separator of its locale; the time
// separator stays bare, as spreadsheets tell minutes from months by it.
void appendLiteral(std::string& out, char c) {
    if (c != ':') {
        out += '\\';
    }
    out += c;
}

} // namespace

SheetValue sheetDateTime(std::int64_t secondsFrom1899) {
    // The spreadsheet's date serial: days since 1899-12-30.
    return {SheetValue::Kind::DateTime, static_cast<double>(secondsFrom1899) / 86400.0};
}

SheetValue sheetTestDate(std::int64_t secondsFrom1899) {
    SheetValue value = sheetDateTime(secondsFrom1899);
    if (secondsFrom1899 % 86400 == 0) {
        value.kind = SheetValue::Kind::Date;
    }
    return value;
}

WorkbookError::WorkbookError(Reason reason, const std::string& detail)
    : std::runtime_error("workbook: " + detail), reason_(reason), detail_(detail) {}

std::string sheetFormatOfQtPattern(std::string_view p) {
    const bool twelveHour =
        p.find("AP") != std::string_view::npos || p.find("ap") != std::string_view::npos ||
        p.find('A') != std::string_view::npos || p.find('a') != std::string_view::npos;
    std::string out;
    for (std::size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\'') {
            // Quoted text; two quotes stand for one quote.
            std::size_t j = i + 1;
            if (j < p.size() && p[j] == '\'') {
                appendLiteral(out, '\'');
                i = j + 1;
                continue;
            }
            while (j < p.size()) {
                if (p[j] == '\'' && j + 1 < p.size() && p[j + 1] == '\'') {
                    appendLiteral(out, '\'');
                    j += 2;
                } else if (p[j] == '\'') {
                    break;
                } else {
                    appendLiteral(out, p[j]);
                    ++j;
                }
            }
            i = j + 1;
            continue;
        }
        if (!isQtPatternLetter(c)) {
            appendLiteral(out, c);
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < p.size() && p[i + run] == c) {
            ++run;
        }
        const std::size_t count = run;
        switch (c) {
        case 'd':
            out += std::string(std::min<std::size_t>(count, 4), 'd');
            break;
        case 'M':
            out += std::string(std::min<std::size_t>(count, 4), 'm');
            break;
        case 'y':
            out += "yyyy";
            break;
        case 'h':
        case 'H':
            out += count >= 2 ? "hh" : "h";
            break;
        case 'm':
            out += count >= 2 ? "mm" : "m";
            break;
        case 's':
            out += count >= 2 ? "ss" : "s";
            break;
        case 'a':
            out += twelveHour ? "am/pm" : "";
            if (i + 1 < p.size() && p[i + 1] == 'p') {
                ++run;
            }
            break;
        case 'A':
            out += twelveHour ? "AM/PM" : "";
            if (i + 1 < p.size() && p[i + 1] == 'P') {
                ++run;
            }
            break;
        default: // milliseconds and the time zone have no place in a table's date
            break;
        }
        i += run;
    }
    // A dropped time zone leaves the blank before it.
    while (out.size() >= 2 && out[out.size() - 2] == '\\' && out.back() == ' ') {
        out.resize(out.size() - 2);
    }
    return out;
}

std::string xlsxCellText(std::string_view cp1250) {
    std::string withoutCr;
    withoutCr.reserve(cp1250.size());
    for (char c : cp1250) {
        if (c != '\r') {
            withoutCr += c;
        }
    }
    return cp1250ToUtf8(withoutCr);
}

void writeXlsxFile(const std::filesystem::path& path, const TableRows& rows,
                   const SheetValues& values, const SheetDateFormats& formats) {
    // The library writes only to a named file of its own making; the workbook is made in a
    // private folder and then goes to its target through the one file writer, which keeps
    // links, permissions, pipes and devices as they are.
    const ScratchFolder scratch;
    const std::filesystem::path workbook = scratch.path() / "workbook.xlsx";
    writeWorkbook(workbook, rows, values, formats);
    writeFileAtomically(path, readFileBytes(workbook));
}

} // namespace vorpanel
