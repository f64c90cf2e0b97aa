#include "console/logic/xlsx_export.h"

#include "platform/atomic_file.h"
#include "platform/cp1250.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace vorpanel {

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

std::runtime_error failure(const std::filesystem::path& path, const std::string& why) {
    return std::runtime_error("Nie można zapisać pliku " + path.string() + ": " + why);
}

void writeWorkbook(const std::filesystem::path& file, const std::filesystem::path& shownName,
                   const TableRows& rows) {
    if (rows.size() > LXW_ROW_MAX)
        throw failure(shownName, "tabela ma więcej wierszy, niż mieści arkusz");
    // Rows go out in order, so the worksheet can stream them instead of holding all cells.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(
        workbook_new_opt(file.c_str(), &options));
    if (!workbook)
        throw failure(shownName, "nie można utworzyć skoroszytu");
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
    lxw_format* wrapped = workbook_add_format(workbook.get());
    if (!sheet || !wrapped)
        throw failure(shownName, "nie można utworzyć arkusza");
    format_set_text_wrap(wrapped);

    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].empty())
                continue;
            if (c >= LXW_COL_MAX)
                throw failure(shownName, "tabela ma więcej kolumn, niż mieści arkusz");
            text = xlsxCellText(rows[r][c]);
            // Line feeds only show as breaks in a cell that wraps.
            lxw_format* format = text.find('\n') != std::string::npos ? wrapped : nullptr;
            const lxw_error error = worksheet_write_string(
                sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), text.c_str(), format);
            if (error != LXW_NO_ERROR)
                throw failure(shownName, "komórka " + std::to_string(r + 1) + "/" +
                                             std::to_string(c + 1) + ": " + lxw_strerror(error));
        }
    }
    const lxw_error error = workbook_close(workbook.release());
    if (error != LXW_NO_ERROR)
        throw failure(shownName, lxw_strerror(error));
}

// A folder of its own under the system's temporary folder, removed with its content.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorpanel-xlsx-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw FileError(errno, "cannot create a temporary folder", pattern);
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

} // namespace

std::string xlsxCellText(std::string_view cp1250) {
    std::string withoutCr;
    withoutCr.reserve(cp1250.size());
    for (char c : cp1250)
        if (c != '\r')
            withoutCr += c;
    return cp1250ToUtf8(withoutCr);
}

void writeXlsxFile(const std::filesystem::path& path, const TableRows& rows) {
    // The library writes only to a named file of its own making; the workbook is made in a
    // private folder and then goes to its target through the one file writer, which keeps
    // links, permissions, pipes and devices as they are.
    const ScratchFolder scratch;
    const std::filesystem::path workbook = scratch.path() / "workbook.xlsx";
    writeWorkbook(workbook, path, rows);
    writeFileAtomically(path, readFileBytes(workbook));
}

} // namespace vorpanel
